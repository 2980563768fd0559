#pragma once

#include <cstdint>

// When the album dialog's button last turned from "Stop" back to "Get", on the
// clock of the input events (InputClock). A click on "Get" made shortly before
// that moment was meant for "Stop" (it waited in the queue while the window
// thread was busy) and starts nothing.
class StopMoment {
public:
    // The button turned back to "Get" at moment (0: unknown).
    void set(std::uint32_t moment) { m_moment = moment; }
    // Whether a click on "Get" stamped stamp starts a look-up. One that does
    // forgets the moment: that look-up's end gives the next one, and the last
    // no longer counts, even when the clock comes round to it again.
    bool startsLookUp(std::uint32_t stamp);

private:
    std::uint32_t m_moment = 0;
};
