#pragma once

// Runs a call that waits (a web request, a tool) inside an event loop of its
// own while a timer does something ms milliseconds into it, as the wait
// display's Stop button would from its event.

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/unix/evtloop.h>

#include <functional>

// Gives the milliseconds call took; onTimer runs once, ms into it.
inline long RunWithTimer(int ms, const std::function<void()>& onTimer, const std::function<void()>& call)
{
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { onTimer(); });
    timer.StartOnce(ms);
    wxStopWatch watch;
    call();
    return watch.Time();
}
