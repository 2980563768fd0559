#pragma once

// The program itself (build/mivolt) started as a user starts it, found on the
// display and driven through the X server: its window by name, the close
// button's message, keys and clicks through XTest.

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filefn.h>
#include <wx/gdicmn.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace program {

// The first window of the display whose name starts with prefix; 0 for none.
inline Window findWindow(Display* display, Window window, const char* prefix)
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
inline void sendClose(Display* display, Window window)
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

// A window's rectangle on the screen.
inline wxRect screenRect(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return wxRect(x, y, attributes.width, attributes.height);
}

// The program's end and its exit status. wx reports a child's end to the
// wxProcess given to wxExecute whenever the child ends, which on a loaded
// machine can be after the test that started it stopped waiting and went:
// the wxProcess therefore lives on the heap until that report and deletes
// itself there, and only what it saw is shared with this side.
class Ended {
public:
    Ended() = default;
    Ended(const Ended&) = delete;
    Ended& operator=(const Ended&) = delete;

    // What wxExecute is given for one start of the program; wx owns it from
    // then on.
    wxProcess* process() { return new Waiter(m_seen); }
    bool ended() const { return m_seen->ended; }
    int exitStatus() const { return m_seen->exitStatus; }

private:
    struct Seen {
        bool ended = false;
        int exitStatus = -1;
    };
    class Waiter : public wxProcess {
    public:
        explicit Waiter(std::shared_ptr<Seen> seen) : m_seen(std::move(seen)) {}
        void OnTerminate(int, int status) override
        {
            m_seen->ended = true;
            m_seen->exitStatus = status;
            delete this;
        }

    private:
        std::shared_ptr<Seen> m_seen;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
};

// Waits while the test's own events go on.
inline void waitEvents(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The program beside the test programs (build/mivolt).
inline wxString executable()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/../mivolt";
}

// The environment of a user whose home folder is home: the program's settings
// and data go there.
inline wxExecuteEnv userEnv(const std::string& home)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = wxString::FromUTF8(home);
    env.env.erase("XDG_CONFIG_HOME");
    env.env.erase("XDG_DATA_HOME");
    env.env.erase("XDG_STATE_HOME");
    return env;
}

// Starts the program at path asynchronously with home as its HOME, so that
// its settings lie below home; 0 when it could not be started.
inline long start(const wxString& path, const std::string& home, Ended& ended)
{
    wxExecuteEnv env = userEnv(home);
    return wxExecute(path, wxEXEC_ASYNC, ended.process(), &env);
}

// The first window named name that appears within ten seconds; 0 for none or
// when the program ended.
inline Window waitForWindow(Display* display, const char* name, const Ended& ended)
{
    Window window = 0;
    for (int i = 0; i < 200 && !window && !ended.ended(); ++i) {
        waitEvents(50);
        window = findWindow(display, DefaultRootWindow(display), name);
    }
    return window;
}

// Waits for the program's main window and then for its start to settle; 0
// when no window came before the program ended or ten seconds passed.
inline Window waitForMainWindow(Display* display, const Ended& ended)
{
    const Window window = waitForWindow(display, "Mivolt", ended);
    if (window)
        waitEvents(1500);
    return window;
}

// Types folder into the path box of the "Folders" pane, at the top left of a
// first start's layout of the main window at frame, and opens it with Enter.
inline void openFolder(wxUIActionSimulator& sim, const wxRect& frame, const std::string& folder)
{
    sim.MouseMove(wxPoint(frame.x + 90, frame.y + 103));
    waitEvents(200);
    sim.MouseClick();
    waitEvents(300);
    sim.Text(folder.c_str());
    sim.Char(WXK_RETURN);
    waitEvents(1500);
}

// Kills the program pid unless it ended, and waits up to five seconds for
// its end.
inline void killUnlessEnded(long pid, Ended& ended)
{
    if (pid <= 0 || ended.ended())
        return;
    wxKill(pid, wxSIGKILL);
    for (int i = 0; i < 100 && !ended.ended(); ++i)
        waitEvents(50);
}

// Whatever fails, the program does not outlive the test: killed at the end of
// the scope unless it ended.
struct KillAtEnd {
    long pid;
    Ended& ended;
    ~KillAtEnd() { killUnlessEnded(pid, ended); }
};

// Starts the program in env, waits for its main window and for its start to
// settle, then closes the window as its close button does. True when the
// program ended by itself (ended holds its status); it is killed otherwise.
inline bool startAndClose(const wxString& program, wxExecuteEnv& env, Ended& ended)
{
    const long pid = wxExecute(program, wxEXEC_ASYNC, ended.process(), &env);
    if (pid <= 0)
        return false;
    KillAtEnd kill{pid, ended};
    Display* display = XOpenDisplay(nullptr);
    const Window window = display ? waitForMainWindow(display, ended) : 0;
    if (window)
        sendClose(display, window);
    for (int i = 0; window && i < 200 && !ended.ended(); ++i)
        waitEvents(50);
    if (display)
        XCloseDisplay(display);
    return window && ended.ended();
}

// One run of the program with its home folder (and so its settings and data
// folders) in home. The destructor ends a program still running.
class Run {
public:
    ~Run()
    {
        if (m_display)
            XCloseDisplay(m_display);
        killUnlessEnded(m_pid, m_ended);
    }

    // Starts the program and waits for its main window; false when none came.
    bool start(const wxString& program, const std::string& home)
    {
        wxExecuteEnv env = userEnv(home);
        for (const char* name : {"http_proxy", "HTTP_PROXY"})
            env.env.erase(name);
        m_pid = wxExecute(program, wxEXEC_ASYNC, m_ended.process(), &env);
        m_display = m_pid > 0 ? XOpenDisplay(nullptr) : nullptr;
        if (!m_display)
            return false;
        m_window = waitForMainWindow(m_display, m_ended);
        if (!m_window)
            return false;
        m_rect = screenRect(m_display, m_window);
        return true;
    }

    // Types folder into the path box of the "Folders" pane, at the top left of
    // a first start's layout, and opens it with Enter.
    void openFolder(const std::string& folder)
    {
        wxUIActionSimulator sim;
        program::openFolder(sim, m_rect, folder);
    }

    // Presses the window's close button and waits; true when the program
    // ended by itself.
    bool close()
    {
        sendClose(m_display, m_window);
        for (int i = 0; i < 200 && !m_ended.ended(); ++i)
            waitEvents(50);
        return m_ended.ended();
    }

    // A point of the window, in screen coordinates.
    wxPoint at(int x, int y) const { return m_rect.GetPosition() + wxPoint(x, y); }
    const wxRect& rect() const { return m_rect; }
    int exitStatus() const { return m_ended.exitStatus(); }

private:
    Ended m_ended;
    long m_pid = 0;
    Display* m_display = nullptr;
    Window m_window = 0;
    wxRect m_rect;
};

// Waits while the test's own events go on, until done or ms have passed.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 50)
        waitEvents(50);
    return done();
}

// build/mivolt beside the test program; empty when it is not built.
inline wxString builtProgram()
{
    const wxString program = executable();
    return wxFileExists(program) ? program : wxString();
}

// An empty home and an empty music folder, "home" and "music" under base.
struct UserFolders {
    explicit UserFolders(const std::string& base) : home(base + "/home"), music(base + "/music")
    {
        wxMkdir(wxString::FromUTF8(home));
        wxMkdir(wxString::FromUTF8(music));
    }
    std::string home;
    std::string music;
};

// The program run by a user whose home holds the settings text given, with
// folder as the last folder of the path box; driven through keys and clicks.
class Session {
public:
    ~Session()
    {
        if (m_display)
            XCloseDisplay(m_display);
        killUnlessEnded(m_pid, m_ended);
    }

    // Starts it and waits for its main window; false when none came.
    bool start(const wxString& program, const std::string& home, const std::string& folder,
               const std::string& settings)
    {
        const wxString dir = wxString::FromUTF8(folder);
        wxFileName::Mkdir(wxString::FromUTF8(home + "/.config/Mivolt"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const std::string conf = wxString::Format("[Folders/history]\ndirs=%s\nlens=%zu\n", dir, dir.length())
                                     .ToStdString(wxConvUTF8) + settings;
        FILE* out = std::fopen((home + "/.config/Mivolt/Mivolt.conf").c_str(), "w");
        if (!out)
            return false;
        std::fwrite(conf.data(), 1, conf.size(), out);
        std::fclose(out);
        wxExecuteEnv env = userEnv(home);
        env.env["GSETTINGS_BACKEND"] = "memory";
        m_pid = wxExecute(program, wxEXEC_ASYNC, m_ended.process(), &env);
        m_display = m_pid > 0 ? XOpenDisplay(nullptr) : nullptr;
        if (!m_display)
            return false;
        waitUntil(
            [&] {
                return (m_window = findWindow(m_display, DefaultRootWindow(m_display), "Mivolt")) || m_ended.ended();
            },
            10000);
        if (!m_window)
            return false;
        waitEvents(1000);
        m_frame = screenRect(m_display, m_window);
        return true;
    }

    // Opens the path box's folder with Enter, then selects every file of the
    // table.
    void openFolderAndSelectAll()
    {
        click(60, 103);
        key(WXK_RETURN);
        waitEvents(1000);
        click(400, 130);
        key('A', wxMOD_CONTROL);
    }
    // A click at x, y of the main window.
    void click(int x, int y)
    {
        m_sim.MouseMove(m_frame.GetLeft() + x, m_frame.GetTop() + y);
        waitEvents(200);
        m_sim.MouseClick();
        waitEvents(300);
    }
    void key(int keycode, int modifiers = wxMOD_NONE)
    {
        m_sim.Char(keycode, modifiers);
        waitEvents(300);
    }
    const wxRect& frame() const { return m_frame; }
    // Whether the program has ended (by itself or by a crash).
    bool ended() const { return m_ended.ended(); }
    // Answers every other window the program shows (a message) with Enter,
    // the pointer over it; how many there were.
    int answerOtherWindows()
    {
        Window root = DefaultRootWindow(m_display), r = 0, p = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<wxRect> boxes;
        if (XQueryTree(m_display, root, &r, &p, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable || a.width < 50 ||
                    a.height < 30 || findWindow(m_display, children[i], "Mivolt") == m_window)
                    continue;
                boxes.push_back(screenRect(m_display, children[i]));
            }
            if (children)
                XFree(children);
        }
        for (const wxRect& box : boxes) {
            m_sim.MouseMove(box.GetLeft() + box.GetWidth() / 2, box.GetTop() + box.GetHeight() / 2);
            waitEvents(300);
            key(WXK_RETURN);
        }
        return int(boxes.size());
    }

    // Closes the main window as its close button does; the exit status, -1
    // when the program did not end by itself and was killed.
    int close()
    {
        sendClose(m_display, m_window);
        waitUntil([&] { return m_ended.ended(); }, 10000);
        if (m_ended.ended())
            return m_ended.exitStatus();
        killUnlessEnded(m_pid, m_ended);
        return -1;
    }

private:
    Ended m_ended;
    long m_pid = 0;
    Display* m_display = nullptr;
    Window m_window = 0;
    wxRect m_frame;
    wxUIActionSimulator m_sim;
};

} // namespace program
