/*
 * Keeps look-ups at least MinSpacingMs apart across the whole program. Wait sleeps in SleepStepMs
 * steps until that much time has passed since the previous Wait, then records the new time. Time
 * comes from a replaceable Clock, the steady system clock unless SetClock installs another. Reset
 * forgets the last time, so the next Wait returns at once.
 */
#include "web/LookupSlot.h"

#include <chrono>
#include <thread>

namespace {

class SystemClock : public LookupSlot::Clock {
public:
    std::uint32_t ticks() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // Milliseconds are cut to 32 bits, so the count wraps after about 49.7 days; Wait compares
        // unsigned differences only.
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock s_systemClock;
LookupSlot::Clock* s_clock = nullptr;
bool s_hasLast = false;
std::uint32_t s_last = 0;

LookupSlot::Clock& activeClock()
{
    return s_clock ? *s_clock : s_systemClock;
}

} // namespace

LookupSlot::Clock::~Clock() = default;

void LookupSlot::Wait()
{
    std::uint32_t now = activeClock().ticks();
    // The unsigned difference stays right when the counter wraps.
    while (s_hasLast && std::uint32_t(now - s_last) < MinSpacingMs) {
        activeClock().sleep(SleepStepMs);
        now = activeClock().ticks();
    }
    s_last = now;
    s_hasLast = true;
}

void LookupSlot::Reset()
{
    s_hasLast = false;
    s_last = 0;
}

// Returns the clock that was set before, so a caller can put it back; null stands for the system
// clock.
LookupSlot::Clock* LookupSlot::SetClock(Clock* clock)
{
    Clock* previous = s_clock;
    s_clock = clock;
    return previous;
}
