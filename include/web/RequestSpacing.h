#pragma once

#include <cstdint>

// The millisecond tick counter and the sleep that request spacing uses; tests
// put a clock of their own in place of the system's.
class TickClock {
public:
    virtual ~TickClock() = default;
    // Milliseconds of a steady counter, wrapping at 2^32.
    virtual std::uint32_t ticks() = 0;
    // Sleeps the calling thread; no window event is dispatched meanwhile.
    virtual void sleep(int milliseconds) = 0;

    static TickClock& System();
};

// Keeps the requests to one service at least an interval apart. The last
// request's time is held by the object, so one process-wide object spaces
// every client of that service, one look-up after the other.
class RequestSpacing {
public:
    static constexpr int SleepStep = 100;

    explicit RequestSpacing(std::uint32_t intervalMs) : m_interval(intervalMs) {}

    // Waits, in sleeps of SleepStep ms, until the interval has passed since
    // the last request, then records the time as the new last request. The
    // first request does not wait.
    void waitForSlot();

    // The clock to use; null puts the system's back.
    void setClock(TickClock* clock) { m_clock = clock; }
    // Forgets the last request.
    void reset() { m_recorded = false; }
    std::uint32_t interval() const { return m_interval; }

private:
    std::uint32_t m_interval;
    TickClock* m_clock = nullptr;
    bool m_recorded = false;
    std::uint32_t m_last = 0;
};
