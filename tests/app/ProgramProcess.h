#pragma once

// The program itself (build/mivolt) started as a user starts it, found on the
// display and driven through the X server: its window by name, the close
// button's message, keys and clicks through XTest.

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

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

// The program's end and its exit status.
struct Ended : wxProcess {
    void OnTerminate(int, int status) override
    {
        ended = true;
        exitStatus = status;
    }
    bool ended = false;
    int exitStatus = -1;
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

// Starts the program in env, waits for its main window and for its start to
// settle, then closes the window as its close button does. True when the
// program ended by itself (ended holds its status); it is killed otherwise.
inline bool startAndClose(const wxString& program, wxExecuteEnv& env, Ended& ended)
{
    const long pid = wxExecute(program, wxEXEC_ASYNC, &ended, &env);
    if (pid <= 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    for (int i = 0; display && i < 200 && !window && !ended.ended; ++i) {
        waitEvents(50);
        window = findWindow(display, DefaultRootWindow(display), "Mivolt");
    }
    if (window) {
        waitEvents(1500);
        sendClose(display, window);
    }
    for (int i = 0; window && i < 200 && !ended.ended; ++i)
        waitEvents(50);
    if (display)
        XCloseDisplay(display);
    const bool endedByItself = ended.ended;
    if (!ended.ended) {
        wxKill(pid, wxSIGKILL);
        // The end is reported to ended: it must not go before.
        for (int i = 0; i < 100 && !ended.ended; ++i)
            waitEvents(50);
    }
    return window && endedByItself;
}

} // namespace program
