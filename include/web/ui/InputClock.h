#pragma once

#include <cstdint>

class wxWindow;

// The display server's clock, which stamps every key and button event. A
// window compares the stamp of the input it handles with the moment it changed
// what that input means, to tell input made before the change (queued while
// the window thread was busy) from input made after it. Only an X11 display
// has such a clock here; elsewhere every time reads 0, unknown.
class InputClock {
public:
    // The server's time now, after a round trip to it; 0 when unknown (no
    // X11 display, or window not shown).
    static std::uint32_t Now(wxWindow* window);
    // The stamp of the key or button event being handled; 0 when none is (an
    // event the program made itself).
    static std::uint32_t CurrentEvent();
    // How long before a moment input may have been made and still be
    // queued, unhandled, when the window changed: the window thread is held
    // for a moment, never for long.
    static constexpr std::uint32_t MaxQueuedMs = 5000;

    // Whether input stamped stamp was made no later than moment and at most
    // MaxQueuedMs before it; false when either is unknown. The clock counts
    // milliseconds and wraps after 49.7 days: input long after the moment is
    // never taken for input made before it, however far the clock went.
    static bool MadeBy(std::uint32_t stamp, std::uint32_t moment);
};
