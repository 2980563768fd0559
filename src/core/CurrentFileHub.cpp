#include "core/CurrentFileHub.h"

#include "core/FilesCollection.h"
#include "core/Launcher.h"

#include <wx/cmdline.h>

#include <algorithm>

CurrentFileHub* CurrentFileHub::m_instance = nullptr;

CurrentFileHub* CurrentFileHub::Instance()
{
    if (!m_instance)
        m_instance = new CurrentFileHub;
    return m_instance;
}

void CurrentFileHub::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

void CurrentFileHub::setCurrent(int fnum, MP3File* file)
{
    m_fnum = fnum;
    m_file = file;
}

namespace {

// A program's name without its folder and version: "/usr/bin/python3.11" is
// "python".
wxString programName(const wxString& program)
{
    wxString name = program.AfterLast('/');
    while (!name.empty() && (wxIsdigit(name.Last()) || name.Last() == '.'))
        name.RemoveLast();
    return name;
}

// Shells whose "-c" script takes positional parameters as sh does.
bool isShell(const wxString& program)
{
    const wxString name = programName(program);
    for (const char* shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash"})
        if (name == shell)
            return true;
    return false;
}

// Programs that run text of their arguments as code: the shells and the
// other interpreters a desktop may name.
bool isInterpreter(const wxString& program)
{
    if (isShell(program))
        return true;
    const wxString name = programName(program);
    for (const char* interpreter :
         {"awk",    "csh",  "deno", "expect", "fish", "gawk",   "guile",  "lua",     "luajit", "mawk",  "nawk", "node",
          "nodejs", "perl", "php",  "pwsh",   "pypy", "python", "racket", "Rscript", "ruby",   "tclsh", "tcsh", "wish"})
        if (name == interpreter)
            return true;
    return false;
}

// Whether arg is an option whose argument an interpreter runs as code
// ("-c", "-e", "-E", "-r", "--eval"), alone or closing a cluster ("-ne").
bool isCodeOption(const wxString& arg)
{
    if (arg.StartsWith("--"))
        return arg == "--eval" || arg == "--print" || arg == "--command" || arg == "--exec";
    return arg.length() >= 2 && arg[0] == '-' && wxString("ceEpr").Contains(wxString(arg.Last()));
}

// The index of the program that a command line runs: the programs that only
// start the next one (env with its options and settings, nohup, setsid,
// busybox) are looked past.
std::size_t programIndex(const wxArrayString& args)
{
    std::size_t p = 0;
    while (p < args.size()) {
        const wxString name = args[p].AfterLast('/');
        if (name == "env") {
            // Options end at "--" or at the first setting; the settings end at
            // the program.
            bool options = true;
            for (++p; p < args.size(); ++p) {
                const wxString& arg = args[p];
                if (options && arg == "--")
                    options = false;
                else if (options &&
                         (arg == "-u" || arg == "-C" || arg == "-S" || arg == "--unset" || arg == "--chdir" ||
                          arg == "--split-string"))
                    ++p;
                else if (options && arg.StartsWith("-"))
                    continue;
                else if (arg.Contains("="))
                    options = false;
                else
                    break;
            }
        } else if (name == "setsid" || name == "nohup") {
            for (++p; p < args.size() && args[p].StartsWith("-");)
                if (args[p++] == "--")
                    break;
        } else if (name == "busybox") {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// The index of the script of the shell at args[p] when its options hold -c
// ("sh -ec", "sh -c -- 'script'", "bash -o pipefail -c"); 0 without one.
std::size_t shellScript(const wxArrayString& args, std::size_t p)
{
    bool command = false;
    std::size_t i = p + 1;
    for (; i < args.size(); ++i) {
        const wxString& arg = args[i];
        if (arg == "--" || arg == "-") {
            ++i;
            break;
        }
        if (arg.length() < 2 || (arg[0] != '-' && arg[0] != '+'))
            break;
        if (arg.StartsWith("--")) {
            if (arg == "--rcfile" || arg == "--init-file")
                ++i;
            continue;
        }
        command = command || (arg[0] == '-' && arg.Contains("c"));
        // "-o name" and "-O name" take the option's name as the next argument.
        if (arg.find_first_of("oO") != wxString::npos)
            ++i;
    }
    return command && i < args.size() ? i : 0;
}

// A shell's script never gets the path written into it, where the shell
// would read it as code: the script names a positional parameter instead,
// and the path follows the script's $0 as an argument of its own.
wxArrayString withPositionalPath(wxArrayString args, std::size_t p, std::size_t script, const wxString& marker,
                                 const wxString& path)
{
    // The arguments after the script are $0, $1, ...: the path comes last.
    const std::size_t after = args.size() - (script + 1);
    if (after == 0)
        args.push_back(args[p]);
    const wxString parameter = wxString::Format("\"${%zu}\"", std::max<std::size_t>(after, 1));
    wxString& code = args[script];
    code.Replace("\"" + marker + "\"", parameter);
    code.Replace("'" + marker + "'", parameter);
    code.Replace(marker, parameter);
    for (std::size_t j = script + 1; j < args.size(); ++j)
        args[j].Replace(marker, path);
    args.push_back(path);
    return args;
}

// Whether a shell script starts another interpreter ("python3 -c", "bash
// -c", eval): the positional parameter that stands for the path would be
// spliced into that one's code. Every word of the script counts, quoted or
// not.
bool scriptNamesInterpreter(const wxString& script)
{
    wxString word;
    for (const wxUniChar ch : script + " ") {
        if (wxIsalnum(ch) || ch == '_' || ch == '.' || ch == '/' || ch == '-') {
            word += ch;
            continue;
        }
        if (!word.empty() && (isInterpreter(word) || word == "eval"))
            return true;
        word.clear();
    }
    return false;
}

// Whether the marker stands among the arguments of the programs that only
// start the one at p (env's settings and options among them).
bool starterTakesMarker(const wxArrayString& args, std::size_t p, const wxString& marker)
{
    for (std::size_t i = 1; i < p && i < args.size(); ++i)
        if (args[i].Contains(marker))
            return true;
    return false;
}

// Whether the marker stands where the program at p would run the path as
// code: after an interpreter as part of a longer argument or as the argument
// of an option that takes code.
bool runsMarkerAsCode(const wxArrayString& args, std::size_t p, const wxString& marker)
{
    std::size_t interpreter = p;
    while (interpreter < args.size() && !isInterpreter(args[interpreter]))
        ++interpreter;
    for (std::size_t i = interpreter + 1; i < args.size(); ++i) {
        if (args[i].Contains(marker) && (args[i] != marker || isCodeOption(args[i - 1])))
            return true;
    }
    return false;
}

} // namespace

wxArrayString CurrentFileHub::OpenArguments(const wxString& command, const wxString& marker, const wxString& path)
{
    wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    const std::size_t p = programIndex(args);
    if (starterTakesMarker(args, p, marker))
        return wxArrayString();
    if (p < args.size() && isShell(args[p])) {
        const std::size_t script = shellScript(args, p);
        if (script > 0 && args[script].Contains(marker)) {
            if (scriptNamesInterpreter(args[script]))
                return wxArrayString();
            return withPositionalPath(args, p, script, marker, path);
        }
    }
    if (runsMarkerAsCode(args, p, marker))
        return wxArrayString();
    for (wxString& arg : args)
        arg.Replace(marker, path);
    return args;
}

void CurrentFileHub::openCurrentFile() const
{
    if (!m_file)
        return;
    const wxString path = FilesCollection::Instance()->filePath(m_file);
    Launcher* launcher = Launcher::Instance();
    if (m_defaultOpener) {
        const Launcher::OpenCommand command = launcher->openCommand("mp3", path);
        if (command.argv.empty() && command.refused.empty()) {
            m_defaultOpener(path);
            return;
        }
    }
    launcher->openFile(path, "mp3");
}
