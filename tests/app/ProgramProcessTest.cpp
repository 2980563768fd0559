// The program itself (build/mivolt), started as a user starts it and closed
// through its window's close button: the process ends with status 0 and the
// settings are written.
#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The first window of the display whose name starts with prefix.
Window findWindow(Display* display, Window window, const char* prefix)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::string(name).rfind(prefix, 0) == 0;
        XFree(name);
        if (match)
            return window;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findWindow(display, children[i], prefix);
        if (children)
            XFree(children);
    }
    return found;
}

// What the window manager sends when the user presses the close button.
void sendClose(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

struct Ended : wxProcess {
    void OnTerminate(int, int status) override
    {
        ended = true;
        exitStatus = status;
    }
    bool ended = false;
    int exitStatus = -1;
};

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
    const long pid = wxExecute(programPath() + arguments, wxEXEC_ASYNC, &ended, &env);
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
    for (int i = 0; i < 200 && !window && !ended.ended; ++i) {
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
    for (int i = 0; i < 400 && !ended.ended; ++i) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    if (!ended.ended)
        wxKill(pid, wxSIGKILL);
    EXPECT_TRUE(ended.ended) << "the program did not end";
    return ended.ended ? ended.exitStatus : -1;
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
