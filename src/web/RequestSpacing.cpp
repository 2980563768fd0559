/*
 * Spaces requests at least m_interval milliseconds apart, measured on a replaceable tick clock
 * that defaults to one shared steady-clock instance.
 */
#include "web/RequestSpacing.h"

#include <wx/utils.h>

#include <chrono>

namespace {

class SystemClock : public TickClock {
public:
    std::uint32_t ticks() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void sleep(int milliseconds) override { wxMilliSleep(milliseconds); }
};

} // namespace

TickClock& TickClock::System()
{
    static SystemClock clock;
    return clock;
}

void RequestSpacing::waitForSlot()
{
    TickClock& clock = m_clock ? *m_clock : TickClock::System();
    std::uint32_t now = clock.ticks();
    if (m_recorded) {
        // Unsigned difference: right across the counter's wrap.
        while (static_cast<std::uint32_t>(now - m_last) < m_interval) {
            clock.sleep(SleepStep);
            now = clock.ticks();
        }
    }
    // The slot is stamped when it is granted, so the next wait counts from this moment.
    m_last = now;
    m_recorded = true;
}
