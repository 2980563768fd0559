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
#include <iterator>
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

// What is at path, enough to tell a change: its kind, owner and rights, and
// a link's target, a file's bytes or a folder's names and what they are.
std::string describe(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::string text = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
    if (S_ISLNK(st.st_mode))
        return text + " -> " + std::filesystem::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(path);
        return text + " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string() + ": " + describe(entry.path().string()));
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        text += " [" + name + "]";
    return text;
}

// A private folder that is a link, belongs to another user, or sits in a
// runtime folder others can enter is not used: the links go to the user's
// folder in the temporary folder. When the name of that one was taken first
// (by another user: a folder of theirs, a link, a file, or the user's folder
// opened to others), the run's links go to a fresh private folder of its own
// in the temporary folder, which goes with the run; the folders of such runs
// that crashed go when the next one makes its own. Nothing is made through a
// link, and what is not the user's stays as it was.
TEST(LaunchLinksTest, AFolderThatIsALinkOrNotTheUsersOwnIsNotUsed)
{
    fixture::TempDir dir;
    const std::string file = dir.path("a b.mp3");
    fixture::writeFile(file, fixture::Bytes{'1'});
    const std::string elsewhere = dir.path("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    const bool root = ::geteuid() == 0;
    const std::string user = std::to_string(::geteuid());
    const auto theirs = [](const std::string& path) { (void)!::lchown(path.c_str(), 65534, 65534); };
    const auto linkIn = [](const std::string& folder) { ::symlink("/nonexistent.mp3", (folder + "/a.mp3").c_str()); };
    struct Case {
        const char* name;
        std::function<void(const std::string& runtime, const std::string& named)> prepare;
        bool runtimeSet;
        bool fresh; // the run's folder is a fresh one in the temporary folder
        bool applies;
    } cases[] = {
        {"the private folder is a link",
         [&](const std::string& runtime, const std::string&) {
             ::mkdir(runtime.c_str(), 0700);
             ::symlink(elsewhere.c_str(), (runtime + "/mivolt").c_str());
         },
         true, false, true},
        {"the runtime folder is open to others",
         [](const std::string& runtime, const std::string&) { ::mkdir(runtime.c_str(), 0755); }, true, false, true},
        {"the private folder is another user's",
         [&](const std::string& runtime, const std::string&) {
             ::mkdir(runtime.c_str(), 0700);
             ::mkdir((runtime + "/mivolt").c_str(), 0700);
             theirs(runtime + "/mivolt");
         },
         true, false, root},
        {"no runtime folder", [](const std::string&, const std::string&) {}, false, false, true},
        {"the temporary folder's is another user's",
         [&](const std::string&, const std::string& named) {
             ::mkdir(named.c_str(), 0700);
             linkIn(named);
             theirs(named);
         },
         false, true, root},
        {"the temporary folder's is a link",
         [&](const std::string&, const std::string& named) { ::symlink(elsewhere.c_str(), named.c_str()); }, false,
         true, true},
        {"the temporary folder's is a file",
         [](const std::string&, const std::string& named) { fixture::writeFile(named, fixture::Bytes{'x'}); }, false,
         true, true},
        {"the temporary folder's is open to others",
         [&](const std::string&, const std::string& named) {
             ::mkdir(named.c_str(), 0700);
             ::chmod(named.c_str(), 0777);
             linkIn(named);
         },
         false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.applies)
            continue;
        const std::string runtime = dir.path("runtime" + std::to_string(n));
        const std::string temp = dir.path("tmp" + std::to_string(n++));
        ::mkdir(temp.c_str(), 0700);
        const std::string named = temp + "/mivolt-" + user;
        c.prepare(runtime, named);
        // Left by runs that crashed with a fresh folder, beside what others
        // made with such names: a link to a folder of the user, and a folder
        // of another user.
        const std::string crashed = named + "-crashed";
        ::mkdir(crashed.c_str(), 0700);
        linkIn(crashed);
        const std::string bait = dir.path("bait" + std::to_string(n));
        ::mkdir(bait.c_str(), 0700);
        linkIn(bait);
        ::symlink(bait.c_str(), (named + "-link").c_str());
        std::vector<std::string> others = {named + "-link", bait};
        if (c.fresh)
            others.push_back(named);
        if (root) {
            ::mkdir((named + "-theirs").c_str(), 0700);
            linkIn(named + "-theirs");
            theirs(named + "-theirs");
            others.push_back(named + "-theirs");
        }
        std::vector<std::string> before;
        for (const std::string& other : others)
            before.push_back(describe(other));

        ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", c.runtimeSet ? runtime.c_str() : nullptr);
        ScopedEnv tempFolder("TMPDIR", temp.c_str());
        FreshLinks links;
        FakeShell shell;
        CommandLauncher launcher;
        const std::string copy = dir.path("copy" + std::to_string(n));
        launcher.command = wxString::FromUTF8("cp %s " + copy);
        EXPECT_TRUE(launcher.openFile(wxString::FromUTF8(file), "mp3"));
        EXPECT_TRUE(shell.boxes.empty());
        ASSERT_EQ(launcher.started.size(), 1u);
        ASSERT_EQ(launcher.started[0].size(), 3u);
        const std::string link = launcher.started[0][1].utf8_string();
        EXPECT_EQ(readLines(copy), std::vector<std::string>{"1"});
        EXPECT_EQ(resolved(link), resolved(file));
        const std::string folder = LaunchLinks::Instance()->folder();
        EXPECT_EQ(link, folder + "/a_b.mp3");
        if (c.fresh) {
            EXPECT_EQ(folder.rfind(named + "-", 0), 0u) << folder;
            EXPECT_EQ(folder.find('/', named.size()), std::string::npos) << folder;
            EXPECT_EQ(describe(folder),
                      std::to_string(S_IFDIR | 0700) + " " + user + " [a_b.mp3: " + std::to_string(S_IFLNK | 0777) +
                          " " + user + " -> " + file + "]");
            EXPECT_EQ(describe(crashed), "nothing");
        } else {
            EXPECT_EQ(folder.rfind(named + "/run-", 0), 0u) << folder;
        }
        LaunchLinks::Destroy();
        EXPECT_EQ(describe(folder), "nothing");
        for (std::size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(describe(others[i]), before[i]) << others[i];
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
