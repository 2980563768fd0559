// The program itself (build/mivolt), started as a user starts it and closed
// through its window's close button: the process ends with status 0 and the
// settings are written.
#include "Mp3Builder.h"

#include "app/MainAuiManager.h"
#include "tags/MP3File.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// After the other headers: the X11 headers define names that they use.
#include "ProgramProcess.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using program::Ended;
using program::findWindow;
using program::sendClose;

wxString programPath()
{
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    return tests.GetPath() + "/../mivolt";
}

// Starts the program with HOME at home, closes its window as the user does and
// waits for its end; the exit status, -1 when it did not end.
int runAndClose(const std::string& home, const wxString& arguments)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = wxString::FromUTF8(home);
    env.env.erase("XDG_CONFIG_HOME");
    env.env.erase("XDG_DATA_HOME");

    Ended ended;
    const long pid = wxExecute(programPath() + arguments, wxEXEC_ASYNC, ended.process(), &env);
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return -1;

    Display* display = XOpenDisplay(nullptr);
    EXPECT_NE(display, nullptr);
    if (!display) {
        wxKill(pid, wxSIGKILL);
        return -1;
    }
    Window window = 0;
    for (int i = 0; i < 200 && !window && !ended.ended(); ++i) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = findWindow(display, DefaultRootWindow(display), "Mivolt");
    }
    EXPECT_NE(window, 0u) << "no window appeared";
    if (window) {
        // Let the program finish its start before the close arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sendClose(display, window);
    }
    for (int i = 0; i < 400 && !ended.ended(); ++i) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    if (!ended.ended())
        wxKill(pid, wxSIGKILL);
    EXPECT_TRUE(ended.ended()) << "the program did not end";
    return ended.ended() ? ended.exitStatus() : -1;
}

// wx reports a child's end whenever it comes, also after the test that
// started it stopped waiting and its waiter went out of scope.
TEST(ProgramProcess, AnEndReportedAfterItsWaiterWentIsHarmless)
{
    {
        Ended gone;
        ASSERT_GT(wxExecute("sleep 0.2", wxEXEC_ASYNC, gone.process()), 0);
    }
    Ended kept;
    ASSERT_GT(wxExecute("sleep 0.6", wxEXEC_ASYNC, kept.process()), 0);
    EXPECT_TRUE(program::waitUntil([&] { return kept.ended(); }, 10000));
    EXPECT_EQ(kept.exitStatus(), 0);
}

TEST(ProgramProcess, ClosingTheWindowEndsTheProgramWithStatusZeroAndItsSettingsWritten)
{
    if (!wxFileExists(programPath()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    // Arguments of any kind change nothing: the program opens no file from them.
    EXPECT_EQ(runAndClose(dir.path(""), " --unknown /no/such/folder"), 0);
    const std::string settings = dir.path(".config/Mivolt/Mivolt.conf");
    ASSERT_TRUE(wxFileExists(wxString::FromUTF8(settings)));
    const fixture::Bytes text = fixture::readFile(settings);
    const std::string content(text.begin(), text.end());
    EXPECT_NE(content.find("amPerspective="), std::string::npos) << content;
    EXPECT_NE(content.find("tagMode="), std::string::npos) << content;
}

// The program runs as the image it was started from: a debugger, valgrind or
// a crash report sees the program itself, not a second start of it. strace
// logs each execve of the process it starts ("PID execve(...) = result").
TEST(ProgramProcess, TheProgramStartsAsOneImage)
{
    if (!wxFileExists(programPath()))
        GTEST_SKIP() << "the program is not built";
    wxArrayString version, errors;
    if (wxExecute("strace -V", version, errors, wxEXEC_SYNC) != 0)
        GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    fixture::TempDir dir;
    const std::string log = dir.path("execve.log");
    wxExecuteEnv env = program::userEnv(dir.path(""));
    Ended ended;
    ASSERT_TRUE(program::startAndClose("strace -f -qq -e trace=execve -o " + log + " " + programPath(), env, ended));
    EXPECT_EQ(ended.exitStatus(), 0);
    const fixture::Bytes bytes = fixture::readFile(log);
    const std::string text(bytes.begin(), bytes.end());
    std::istringstream lines(text);
    std::string programPid;
    int images = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::string pid = line.substr(0, line.find(' '));
        if (programPid.empty())
            programPid = pid;
        if (pid == programPid && line.find(" execve(") != std::string::npos)
            ++images;
    }
    EXPECT_EQ(images, 1) << text;
    EXPECT_NE(text.find("mivolt\""), std::string::npos) << text;
}

// ---------------------------------------------------------------- used as a user uses it

// Every top-level window of the display whose name starts with prefix.
void findWindows(Display* display, Window window, const char* prefix, std::vector<Window>& found)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        if (std::string(name).rfind(prefix, 0) == 0)
            found.push_back(window);
        XFree(name);
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            findWindows(display, children[i], prefix, found);
        if (children)
            XFree(children);
    }
}

using program::screenRect;

// The program's process for the test: started with a settings folder of its
// own, its standard error kept in a file, stopped by its process id if the
// test leaves it running.
class ProgramUnderTest {
public:
    explicit ProgramUnderTest(const std::string& home) : m_errors(home + "/stderr.txt")
    {
        const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
        program = tests.GetPath() + "/../mivolt";
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["HOME"] = wxString::FromUTF8(home);
        env.env.erase("XDG_CONFIG_HOME");
        // The file dialog keeps its own settings through GSettings, which
        // needs a session bus that the test display lacks.
        env.env["GSETTINGS_BACKEND"] = "memory";
        // Through the shell only to send standard error to the file: exec
        // leaves the program with the shell's process id.
        const char* argv[] = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", nullptr, nullptr, nullptr};
        const wxCharBuffer path = program.utf8_str();
        argv[3] = path.data();
        argv[4] = m_errors.c_str();
        pid = wxExecute(argv, wxEXEC_ASYNC, ended.process(), &env);
    }
    ~ProgramUnderTest()
    {
        if (pid > 0 && !ended.ended())
            wxKill(pid, wxSIGKILL);
    }

    // Waits (yielding) until done() or the time is up.
    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        for (int waited = 0; waited < ms; waited += 50) {
            if (done())
                return true;
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    std::string errors() const
    {
        wxFFile file(m_errors, "rb");
        wxString text;
        if (file.IsOpened())
            file.ReadAll(&text, wxConvUTF8);
        return text.utf8_string();
    }

    wxString program;
    Ended ended;
    long pid = -1;

private:
    std::string m_errors;
};

// One step of the mouse wheel at the pointer, as the X server sends it
// (buttons 4 and 5), through the XTest extension.
void wheel(Display* display, bool down)
{
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    static void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    static auto fake = xtst ? reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    ASSERT_NE(fake, nullptr) << "libXtst";
    fake(display, down ? 5 : 4, 1, 0);
    fake(display, down ? 5 : 4, 0, 0);
    XFlush(display);
}

void pause(int ms)
{
    ProgramUnderTest::waitFor([] { return false; }, ms);
}

// With MIVOLT_SCREENSHOT_DIR set, the screen is saved there as name.png.
void shot(const char* name)
{
    const char* folder = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (folder)
        testutil::grabScreen(wxRect(0, 0, 1280, 1024)).SaveFile(wxString(folder) + "/" + name + ".png",
                                                                  wxBITMAP_TYPE_PNG);
}

// The program as a user meets it, through the X server only: a folder opened
// from the path box, the tag modes changed by their keys, a web command that
// finds nothing for these files saying so, the folder dialog
// opened and closed, a cell edited and the edit cancelled, the table scrolled
// with the wheel, a value typed and, with its editor still open, the window
// closed: the program asks to save, saves what was typed and ends with status
// 0. Meanwhile the program prints nothing: no GTK critical or warning.
TEST(ProgramProcess, UsedThroughTheScreenItAsksBeforeDroppingTypedTextAndPrintsNothing)
{
    fixture::TempDir dir;
    const std::string home = dir.path("home");
    const std::string folder = dir.path("music");
    wxMkdir(wxString::FromUTF8(home));
    wxMkdir(wxString::FromUTF8(folder));
    for (int i = 0; i < 40; ++i) {
        fixture::Id3v2Spec tag;
        tag.frames.push_back(fixture::textFrame("TIT2", "title " + std::to_string(i)));
        tag.padding = 64;
        fixture::writeFile(folder + "/" + std::to_string(100 + i) + ".mp3",
                           fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)}));
    }
    // The path box holds the folder, as the last run left it.
    wxMkdir(wxString::FromUTF8(home + "/.config"));
    wxMkdir(wxString::FromUTF8(home + "/.config/Mivolt"));
    {
        wxFFile conf(wxString::FromUTF8(home + "/.config/Mivolt/Mivolt.conf"), "w");
        conf.Write(wxString::Format("[Folders/history]\ndirs=%s\nlens=%zu\n", wxString::FromUTF8(folder),
                                    wxString::FromUTF8(folder).length()));
    }
    ProgramUnderTest run(home);
    if (!wxFileExists(run.program))
        GTEST_SKIP() << "the program is not built";
    ASSERT_GT(run.pid, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::vector<Window> windows;
    auto mivoltWindows = [&] {
        windows.clear();
        findWindows(display, DefaultRootWindow(display), "Mivolt", windows);
        return windows.size();
    };
    ASSERT_TRUE(run.waitFor([&] { return mivoltWindows() > 0 || run.ended.ended(); }, 10000)) << "no window";
    const Window main = windows[0];
    pause(1000);
    const wxRect frame = screenRect(display, main);
    wxUIActionSimulator sim;
    auto key = [&](int keycode, int modifiers = wxMOD_NONE) {
        sim.Char(keycode, modifiers);
        pause(300);
    };

    // Focus follows the pointer on a display without a window manager. A
    // click into the path box (below the menu bar, the toolbar and the
    // pane's caption), then Enter opens its folder.
    sim.MouseMove(frame.GetLeft() + 60, frame.GetTop() + 103);
    pause(200);
    sim.MouseClick();
    pause(300);
    key(WXK_RETURN);
    sim.MouseMove(frame.GetLeft() + 100, frame.GetTop() + 300);
    pause(1000);
    shot("program-loaded");
    for (int mode : {WXK_F10, WXK_F11, WXK_F9})
        key(mode);
    // "Get tag from Web": these few frames give the fingerprint tool nothing
    // to identify, and the program says so.
    key('G', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(run.waitFor([&] { return mivoltWindows() > 1 || run.ended.ended(); }, 5000))
        << "Get tag from Web did nothing visible";
    shot("program-not-available");
    for (Window w : windows)
        if (w != main) {
            const wxRect box = screenRect(display, w);
            sim.MouseMove(box.GetLeft() + box.GetWidth() / 2, box.GetTop() + box.GetHeight() / 2);
        }
    pause(300);
    key(WXK_RETURN);
    ASSERT_TRUE(run.waitFor([&] { return mivoltWindows() == 1; }, 5000)) << "the message stays";
    sim.MouseMove(frame.GetLeft() + 100, frame.GetTop() + 200);
    pause(200);
    key('O', wxMOD_CONTROL);
    pause(1500);
    shot("program-folder-dialog");
    key(WXK_ESCAPE);
    pause(500);

    // Into the table, right of the folders, below its column labels.
    const wxPoint table(frame.GetLeft() + MainAuiManager::FoldersWidth + 200, frame.GetTop() + frame.GetHeight() / 2);
    sim.MouseMove(table);
    sim.MouseClick();
    pause(300);
    key('x');
    key(WXK_ESCAPE);
    for (int step = 0; step < 6; ++step) {
        wheel(display, step < 3);
        pause(150);
    }
    sim.MouseClick();
    pause(300);
    key('y');
    shot("program-typing");
    // The editor is open: the close box commits it, then asks.
    sendClose(display, main);
    ASSERT_TRUE(run.waitFor([&] { return mivoltWindows() > 1 || run.ended.ended(); }, 5000))
        << "no question before the typed value was dropped";
    Window question = 0;
    for (Window w : windows)
        if (w != main)
            question = w;
    shot("program-question");
    const wxRect box = screenRect(display, question);
    sim.MouseMove(box.GetLeft() + box.GetWidth() / 2, box.GetTop() + box.GetHeight() / 2);
    pause(300);
    key(WXK_RETURN); // "Save", the default answer
    EXPECT_TRUE(run.waitFor([&] { return run.ended.ended(); }, 10000)) << "the program did not end";
    XCloseDisplay(display);
    EXPECT_EQ(run.ended.exitStatus(), 0);

    // The typed value was saved (the click put the cursor in some row's
    // Artist cell).
    wxArrayString names;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &names, "*.mp3", wxDIR_FILES);
    EXPECT_EQ(names.size(), 40u);
    int saved = 0;
    for (const wxString& name : names) {
        MP3File file;
        saved += file.load(name) && file.getField(MP3FieldCode::Artist) == "y";
    }
    EXPECT_EQ(saved, 1) << "the value typed into the cell was saved";

    const std::string errors = run.errors();
    for (const char* bad : {"CRITICAL", "WARNING", "Gtk-", "GLib", "pixman"})
        EXPECT_EQ(errors.find(bad), std::string::npos) << bad << " in:\n" << errors;
}

// The web answer caches are saved at exit; a cache that no look-up of the run
// loaded keeps its file as it was, run after run.
TEST(ProgramProcess, TheWebCachesOfEarlierRunsOutliveARunWithoutLookUps)
{
    if (!wxFileExists(programPath()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const std::string folder = dir.path(".local/share/Mivolt");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder), 0777, wxPATH_MKDIR_FULL));
    // "beatles-abbeyroad", "The Beatles", "Abbey Road", "-": a remembered miss.
    const std::string record = std::string("\x11\0\0\0beatles-abbeyroad\x0B\0\0\0The Beatles", 36) +
                               std::string("\x0A\0\0\0Abbey Road\x01\0\0\0-", 19);
    const fixture::Bytes bytes(record.begin(), record.end());
    for (const char* name : {"/afr.cache", "/dfr.cache", "/cvr.cache"})
        fixture::writeFile(folder + name, bytes);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(runAndClose(dir.path(""), ""), 0) << "run " << run;
    for (const char* name : {"/afr.cache", "/dfr.cache", "/cvr.cache"})
        EXPECT_EQ(fixture::readFile(folder + name), bytes) << name;
}

} // namespace

namespace {

// The Title row was selected on the Editor page when the program last ended.
// At the next start the grid is made before it has a size: the row comes back
// selected once the grid has room for its editor, the start prints nothing
// (an editor made in the grid's first, tiny size is given a negative width,
// which GTK reports as critical), and the selection is stored again at the
// end.
TEST(ProgramProcess, AStoredEditorSelectionComesBackAndTheStartPrintsNothing)
{
    if (!wxFileExists(programPath()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const std::string home = dir.path("home");
    const std::string settings = home + "/.config/Mivolt/Mivolt.conf";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(home + "/.config/Mivolt"), 0777, wxPATH_MKDIR_FULL));
    const std::string stored = "[TE/v2/st]\n(default)=selection=Title;expanded=;scrollpos=0,0;splitterpos=120\n";
    fixture::writeFile(settings, fixture::Bytes(stored.begin(), stored.end()));

    ProgramUnderTest run(home);
    ASSERT_GT(run.pid, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window main = 0;
    ASSERT_TRUE(ProgramUnderTest::waitFor(
        [&] { return (main = findWindow(display, DefaultRootWindow(display), "Mivolt")) != 0 || run.ended.ended(); },
        10000));
    ASSERT_NE(main, 0u) << "no window appeared";
    pause(1500);
    // The Editor page's tab, 284 pixels left of the window's right edge.
    const wxRect frame = screenRect(display, main);
    wxUIActionSimulator sim;
    sim.MouseMove(frame.GetRight() - 284, frame.GetTop() + 100);
    pause(250);
    sim.MouseClick();
    pause(800);
    shot("program-editor-selection");
    sendClose(display, main);
    EXPECT_TRUE(ProgramUnderTest::waitFor([&] { return run.ended.ended(); }, 10000)) << "the program did not end";
    XCloseDisplay(display);
    EXPECT_EQ(run.ended.exitStatus(), 0);

    const std::string errors = run.errors();
    for (const char* bad : {"CRITICAL", "WARNING", "Gtk-", "GLib"})
        EXPECT_EQ(errors.find(bad), std::string::npos) << bad << " in:\n" << errors;
    const fixture::Bytes after = fixture::readFile(settings);
    const std::string text(after.begin(), after.end());
    const std::size_t group = text.find("[TE/v2/st]\n");
    ASSERT_NE(group, std::string::npos) << text;
    EXPECT_NE(text.find("selection=Title;", group), std::string::npos) << text;
}

} // namespace
