#pragma once

#include <cstdint>

// Spaces the requests to the fingerprint look-up service: two requests of the
// whole process start at least MinSpacingMs apart, as the service asks of its
// clients. The wait blocks the calling thread and dispatches no events.
class LookupSlot {
public:
    static constexpr std::uint32_t MinSpacingMs = 340;
    static constexpr std::uint32_t SleepStepMs = 100;

    // The tick counter and the sleep of the wait; tests put in their own.
    class Clock {
    public:
        virtual ~Clock();
        // Milliseconds of a monotonic counter (it may wrap).
        virtual std::uint32_t ticks() = 0;
        virtual void sleep(std::uint32_t ms) = 0;
    };

    // Waits until the spacing since the last request has passed, then notes
    // this request's start.
    static void Wait();
    // Forgets the last request: the next one starts at once.
    static void Reset();
    // Installs a clock (null: the system's); returns the previous one.
    static Clock* SetClock(Clock* clock);
};
