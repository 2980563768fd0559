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

bool isShell(const wxString& program)
{
    const wxString name = program.AfterLast('/');
    for (const char* shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash", "busybox"})
        if (name == shell)
            return true;
    return false;
}

// Whether arg is a shell option cluster that holds -c ("-c", "-ec").
bool isCommandOption(const wxString& arg)
{
    return arg.length() >= 2 && arg[0] == '-' && arg[1] != '-' && arg.Contains("c");
}

} // namespace

wxArrayString CurrentFileHub::OpenArguments(const wxString& command, const wxString& marker, const wxString& path)
{
    wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    // A shell's script ("sh -c 'player %s'") never gets the path written into
    // it, where the shell would read it as code: the script names a
    // positional parameter instead, and the path follows the script's $0 as
    // an argument of its own.
    if (!args.empty() && isShell(args[0])) {
        for (std::size_t i = 1; i + 1 < args.size(); ++i) {
            if (!isCommandOption(args[i]))
                continue;
            wxString& script = args[i + 1];
            if (script.Find(marker) == wxNOT_FOUND)
                break;
            // The arguments after the script are $0, $1, ...: the path comes last.
            const std::size_t after = args.size() - (i + 2);
            if (after == 0)
                args.push_back(args[0]);
            const wxString parameter = wxString::Format("\"${%zu}\"", std::max<std::size_t>(after, 1));
            script.Replace("\"" + marker + "\"", parameter);
            script.Replace("'" + marker + "'", parameter);
            script.Replace(marker, parameter);
            for (std::size_t j = i + 2; j < args.size(); ++j)
                args[j].Replace(marker, path);
            args.push_back(path);
            return args;
        }
    }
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
    if (m_defaultOpener && launcher->openCommand("mp3", path).empty()) {
        m_defaultOpener(path);
        return;
    }
    launcher->openFile(path, "mp3");
}
