#include "core/LaunchLinks.h"

#include "core/Launcher.h"
#include "tags/FileNameConv.h"

#include "FakeFileTable.h"
#include "Mp3Builder.h"
#include "QuietRun.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <wx/cmdline.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The links of a test go with it, whatever it asserted.
struct FreshLinks {
    FreshLinks() { LaunchLinks::Destroy(); }
    ~FreshLinks() { LaunchLinks::Destroy(); }
};

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The program of that name found through PATH; "" when there is none.
std::string programPath(const std::string& name)
{
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string writeScript(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Programs in bin that stand in for those of the open commands: players that
// record their name and arguments, one a line, in record; ssh and watch,
// which hand their arguments, joined by spaces, to a shell as they do; the
// shells that are not installed here, as dash or bash under their names.
// Gives the names of the stand-ins for programs of other kinds.
std::vector<std::string> writeStandIns(const std::string& bin, const std::string& record)
{
    const std::string recorder = "#!/bin/sh\n{ printf '%s\\n' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                 "done; } > '" + record + ".new' && mv '" + record + ".new' '" + record + "'\n";
    for (const char* program : {"vlc", "xdg-open", "audacious", "flatpak"})
        writeScript(bin + "/" + program, recorder);
    writeScript(bin + "/ssh", "#!/bin/sh\nshift\nexec /bin/sh -c \"$*\"\n");
    writeScript(bin + "/watch", "#!/bin/sh\nexec /bin/sh -c \"$*\"\n");
    std::vector<std::string> standIns = {"ssh", "watch"};
    for (const auto& [name, shell] : {std::pair<const char*, const char*>{"yash", "dash"},
                                      {"bash-static", "bash"},
                                      {"sh.distrib", "dash"}}) {
        const std::string found = programPath(shell);
        if (programPath(name).empty() && !found.empty()) {
            ::symlink(found.c_str(), (bin + "/" + name).c_str());
            standIns.push_back(name);
        }
    }
    return standIns;
}

// Opens files with one command line, as the desktop's file types would give
// it ("%s" for the file), and runs what it starts in a folder of the test.
class CommandLauncher : public Launcher {
public:
    wxString command;
    std::string folder;
    std::vector<wxArrayString> started;

    OpenCommand openCommand(const wxString&, const wxString& path) const override
    {
        wxString marked = command;
        marked.Replace("%s", "MivoltOpenFileMarker");
        return CommandFor(marked, "MivoltOpenFileMarker", path);
    }

    bool start(const wxArrayString& argv) override
    {
        started.push_back(argv);
        int status = 0;
        if (RunQuietly(argv, status, folder) != 0)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// Every way an open command can hand the name on to a shell gets a name the
// shell reads as itself: a file named "$(touch PWNED).mp3" makes nothing, and
// the player gets a name for the file. The ordinary commands still start
// their program with the file, a plain path as it is.
TEST(LaunchLinksTest, NoFormOfTheOpenCommandRunsTheFileName)
{
    fixture::TempDir dir;
    const std::string bin = dir.path("bin");
    const std::string work = dir.path("work");
    const std::string music = dir.path("music");
    const std::string runtime = dir.path("runtime");
    for (const std::string& folder : {bin, work, music, runtime})
        ::mkdir(folder.c_str(), 0700);
    const std::string record = dir.path("record");

    const std::vector<std::string> standIns = writeStandIns(bin, record);
    ScopedEnv path("PATH", (bin + ":" + std::getenv("PATH")).c_str());
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    FreshLinks links;
    FakeShell shell;

    const std::string hostile = music + "/$(touch PWNED).mp3";
    const std::string plain = music + "/song.mp3";
    fixture::writeFile(hostile, fixture::Bytes{'h', 'o', 's', 't', 'i', 'l', 'e'});
    fixture::writeFile(plain, fixture::Bytes{'p', 'l', 'a', 'i', 'n'});
    const std::string tmux = "mivolt-test-" + std::to_string(::getpid());

    struct Case {
        std::string command;
        const char* program; // the program it needs, found through PATH
        std::vector<std::string> expected; // "FILE" for the file
    };
    const std::vector<std::string> vlc = {"vlc", "FILE"};
    const std::vector<Case> cases = {
        {"rbash -c 'vlc %s'", "rbash", vlc},
        {"script -qc 'vlc %s' /dev/null", "script", vlc},
        {"flock " + dir.path("lock") + " -c 'vlc %s'", "flock", vlc},
        {"tmux -L " + tmux + " -f /dev/null new-session -d 'vlc %s'", "tmux", vlc},
        {"su -c 'vlc %s'", "su", vlc},
        {"yash -c 'vlc %s'", "yash", vlc},
        {"bash-static -c 'vlc %s'", "bash-static", vlc},
        {"sh.distrib -c 'vlc %s'", "sh.distrib", vlc},
        {"ssh HOST vlc %s", "ssh", vlc},
        {"watch vlc %s", "watch", vlc},
        {"vlc %s", "vlc", vlc},
        {"xdg-open %s", "xdg-open", {"xdg-open", "FILE"}},
        {"audacious -e %s", "audacious", {"audacious", "-e", "FILE"}},
        {"sh -c 'vlc \"$1\"' sh %s", "sh", vlc},
        {"env FOO=1 vlc %s", "env", vlc},
        {"flatpak run org.videolan.VLC %s", "flatpak", {"flatpak", "run", "org.videolan.VLC", "FILE"}},
    };
    std::vector<std::string> ran;
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // su asks for a password but of the superuser.
        if (programPath(c.program).empty() || (c.program == std::string("su") && ::geteuid() != 0)) {
            skipped.push_back(c.program);
            continue;
        }
        ran.push_back(c.program);
        for (const std::string& file : {hostile, plain}) {
            SCOPED_TRACE(file);
            for (const std::string& made : {record, work + "/PWNED"})
                std::remove(made.c_str());
            CommandLauncher launcher;
            launcher.command = wxString::FromUTF8(c.command);
            launcher.folder = work;
            EXPECT_TRUE(launcher.openFile(wxString::FromUTF8(file), "mp3"));
            // tmux runs the command in its own server: the record is waited for.
            std::vector<std::string> recorded;
            for (int i = 0; i < 100 && recorded.empty(); ++i) {
                recorded = readLines(record);
                if (recorded.empty())
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_FALSE(exists(work + "/PWNED"));
            ASSERT_EQ(recorded.size(), c.expected.size());
            for (std::size_t i = 0; i < recorded.size(); ++i) {
                if (c.expected[i] != "FILE") {
                    EXPECT_EQ(recorded[i], c.expected[i]);
                    continue;
                }
                if (file == plain) {
                    EXPECT_EQ(recorded[i], plain);
                    continue;
                }
                // A link with a plain name to the file, keeping its extension.
                EXPECT_TRUE(LaunchLinks::IsPlain(wxString::FromUTF8(recorded[i])));
                EXPECT_EQ(nameOf(recorded[i]), "touch_PWNED.mp3");
                EXPECT_EQ(recorded[i].rfind(runtime + "/mivolt/run-", 0), 0u);
                EXPECT_EQ(resolved(recorded[i]), resolved(hostile));
            }
        }
    }
    // The tmux server ends with its last session; this ends one left behind.
    if (!programPath("tmux").empty()) {
        CommandLauncher launcher;
        launcher.folder = work;
        launcher.start(wxCmdLineParser::ConvertStringToArgs("tmux -L " + tmux + " kill-server"));
    }
    std::string report = "ran:";
    for (const std::string& name : ran)
        report += " " + name;
    report += "; stand-ins for:";
    for (const std::string& name : standIns)
        report += " " + name;
    report += "; not installed:";
    for (const std::string& name : skipped)
        report += " " + name;
    std::cout << "[   INFO   ] " << report << std::endl;
    EXPECT_TRUE(shell.boxes.empty());
}

// A link's name keeps the plain characters of the file's name and its
// extension; a path passes as it is only when a shell reads it as itself.
TEST(LaunchLinksTest, LinkNamesArePlainAndKeepTheExtension)
{
    struct Case {
        wxString fileName;
        wxString link;
    } names[] = {
        {"$(touch PWNED).mp3", "touch_PWNED.mp3"},
        {"My Song.mp3", "My_Song.mp3"},
        {"a'b\"c;d|e&f`g`.MP3", "a_b_c_d_e_f_g.MP3"},
        {wxString::FromUTF8("Björk - Jóga.mp3"), wxString::FromUTF8("Björk_-_Jóga.mp3")},
        {"$$$.m3u8", "file.m3u8"},
        {"...mp3", "file.mp3"},
        {"song.mp3;rm -rf ~", "song.mp3_rm_-rf"},
        {"no extension (1)", "no_extension_1"},
        // A byte that is not UTF-8 is no text to hand on.
        {FileNameConv::Decode(std::string("caf\xE9 noir.mp3")), "caf_noir.mp3"},
        {wxString('a', 300) + " b.mp3", wxString('a', 128) + ".mp3"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.fileName.utf8_string());
        EXPECT_EQ(LaunchLinks::LinkName(c.fileName), c.link);
        EXPECT_TRUE(LaunchLinks::IsPlain(c.link));
    }

    struct Path {
        wxString path;
        bool plain;
    } paths[] = {
        {"/music/Song-1_a.b+c,d:e@f.mp3", true},
        {wxString::FromUTF8("/music/Björk/Jóga.mp3"), true},
        {"/music/a b.mp3", false},
        {"/music/a\tb.mp3", false},
        {"~/a.mp3", false},
        {"/music/a=b.mp3", false},
        {"/music/100%.mp3", false},
        {"/music/*.mp3", false},
        {"/music/a\\b.mp3", false},
        {FileNameConv::Decode(std::string("/music/caf\xE9.mp3")), false},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.path.utf8_string());
        EXPECT_EQ(LaunchLinks::IsPlain(p.path), p.plain);
    }
}

// The links of a run live in a folder of their own inside a private folder,
// the same file keeps its link, and the run's folder goes with the run. The
// folder of a run that ended without removing it goes when the next run makes
// its own; a running program's stays.
TEST(LaunchLinksTest, LinksLiveInAPrivateFolderOfTheRunAndGoWithIt)
{
    fixture::TempDir dir;
    const std::string runtime = dir.path("runtime");
    const std::string base = runtime + "/mivolt";
    ::mkdir(runtime.c_str(), 0700);
    ::mkdir(base.c_str(), 0755);
    for (const char* run : {"/run-crashed", "/run-running"}) {
        ::mkdir((base + run).c_str(), 0700);
        ::symlink("/nonexistent.mp3", (base + run + "/a.mp3").c_str());
    }
    const int running = ::open((base + "/run-running").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    FreshLinks links;

    const std::string first = dir.path("a b.mp3");
    const std::string second = dir.path("a;b.mp3");
    fixture::writeFile(first, fixture::Bytes{'1'});
    fixture::writeFile(second, fixture::Bytes{'2'});
    int error = 0;
    const std::string link = LaunchLinks::Instance()->plainPath(wxString::FromUTF8(first), error).utf8_string();
    const std::string again = LaunchLinks::Instance()->plainPath(wxString::FromUTF8(first), error).utf8_string();
    const std::string other = LaunchLinks::Instance()->plainPath(wxString::FromUTF8(second), error).utf8_string();
    const std::string plain = dir.path("plain.mp3");
    EXPECT_EQ(LaunchLinks::Instance()->plainPath(wxString::FromUTF8(plain), error), wxString::FromUTF8(plain));

    const std::string folder = LaunchLinks::Instance()->folder();
    EXPECT_EQ(folder.rfind(base + "/run-", 0), 0u);
    EXPECT_EQ(link, folder + "/a_b.mp3");
    EXPECT_EQ(again, link);
    EXPECT_EQ(other, folder + "/a_b-2.mp3");
    EXPECT_EQ(resolved(link), resolved(first));
    EXPECT_EQ(resolved(other), resolved(second));
    for (const std::string& made : {base, folder}) {
        SCOPED_TRACE(made);
        struct stat st;
        ASSERT_EQ(::lstat(made.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    EXPECT_FALSE(exists(base + "/run-crashed"));
    EXPECT_TRUE(exists(base + "/run-running/a.mp3"));

    LaunchLinks::Destroy();
    EXPECT_FALSE(exists(folder));
    EXPECT_TRUE(exists(first) && exists(second));
    EXPECT_TRUE(exists(base + "/run-running/a.mp3"));
    ::close(running);
}

// A private folder that is a link, belongs to another user, or sits in a
// runtime folder others can enter is not used: the links go to the user's
// folder in the temporary folder, and nothing is made through the link.
TEST(LaunchLinksTest, AFolderThatIsALinkOrNotTheUsersOwnIsNotUsed)
{
    fixture::TempDir dir;
    const std::string file = dir.path("a b.mp3");
    fixture::writeFile(file, fixture::Bytes{'1'});
    const std::string elsewhere = dir.path("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    struct Case {
        const char* name;
        std::function<void(const std::string& runtime)> prepare;
        bool runtimeSet;
    } cases[] = {
        {"the private folder is a link", [&](const std::string& runtime) {
             ::mkdir(runtime.c_str(), 0700);
             ::symlink(elsewhere.c_str(), (runtime + "/mivolt").c_str());
         }, true},
        {"the runtime folder is open to others", [](const std::string& runtime) { ::mkdir(runtime.c_str(), 0755); },
         true},
        {"the private folder is another user's", [](const std::string& runtime) {
             ::mkdir(runtime.c_str(), 0700);
             ::mkdir((runtime + "/mivolt").c_str(), 0700);
             if (::geteuid() == 0)
                 (void)!::chown((runtime + "/mivolt").c_str(), 65534, 65534);
         }, ::geteuid() == 0},
        {"no runtime folder", [](const std::string&) {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string runtime = dir.path("runtime" + std::to_string(n));
        const std::string temp = dir.path("tmp" + std::to_string(n++));
        ::mkdir(temp.c_str(), 0700);
        c.prepare(runtime);
        ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", c.runtimeSet ? runtime.c_str() : nullptr);
        ScopedEnv tempFolder("TMPDIR", temp.c_str());
        FreshLinks links;
        int error = 0;
        const std::string link = LaunchLinks::Instance()->plainPath(wxString::FromUTF8(file), error).utf8_string();
        EXPECT_EQ(link.rfind(temp + "/mivolt-" + std::to_string(::geteuid()) + "/run-", 0), 0u) << link;
        EXPECT_EQ(resolved(link), resolved(file));
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// A file for which no link can be made is not opened: nothing starts, and
// the user is told which file and why.
TEST(LaunchLinksTest, WithoutALinkNothingStartsAndTheUserIsTold)
{
    fixture::TempDir dir;
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", dir.path().c_str());
    FreshLinks links;
    FakeShell shell;
    CommandLauncher launcher;
    launcher.command = "vlc %s";
    // A surrogate that stands for no byte: no file has this name.
    const wxString path = wxString("/music/a b") + wxUniChar(0xD800) + ".mp3";
    EXPECT_FALSE(launcher.openFile(path, "mp3"));
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].first, "Error");
    EXPECT_EQ(shell.boxes[0].second, Launcher::UnlinkedText(path, EILSEQ));
    EXPECT_TRUE(shell.boxes[0].second.StartsWith("'a b"));
}

} // namespace
