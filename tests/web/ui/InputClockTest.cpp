#include "web/ui/InputClock.h"
#include "web/ui/StopMoment.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const std::uint32_t Day = 24u * 60 * 60 * 1000;

// Input made shortly before the moment a window changed was queued while the
// window was busy; input made after it, however long after on a clock that
// wraps every 49.7 days, was not.
TEST(InputClockTest, OnlyInputMadeShortlyBeforeTheMomentWasMadeByIt)
{
    const std::uint32_t moment = 1000000;
    struct Case {
        const char* name;
        std::uint32_t stamp;
        std::uint32_t moment;
        bool madeBy;
    } cases[] = {
        {"at the moment", moment, moment, true},
        {"just before", moment - 300, moment, true},
        {"as long before as input stays queued", moment - InputClock::MaxQueuedMs, moment, true},
        {"longer before", moment - InputClock::MaxQueuedMs - 1, moment, false},
        {"just after", moment + 1, moment, false},
        {"a second after", moment + 1000, moment, false},
        {"25 days after", moment + 25 * Day, moment, false},
        {"40 days after", moment + 40 * Day, moment, false},
        // The clock wrapped between them.
        {"just before, the clock wrapped since", 0xFFFFFF00u, 200, true},
        {"40 days after, the clock wrapped since", 0xF0000000u + 40 * Day, 0xF0000000u, false},
        {"unknown stamp", 0, moment, false},
        {"unknown moment", moment, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputClock::MadeBy(c.stamp, c.moment), c.madeBy);
    }
}

// The album dialog's "Get": a click made shortly before the button turned back
// from "Stop" starts nothing; one made after it starts a look-up, and from then
// the old moment no longer counts, even for a click that the clock, come round
// again, stamps just before it.
TEST(InputClockTest, AClickThatStartsALookUpForgetsTheMomentOfTheLastStop)
{
    const std::uint32_t moment = 1000000;
    StopMoment stop;
    EXPECT_TRUE(stop.startsLookUp(moment)) << "no moment yet";
    stop.set(moment);
    EXPECT_FALSE(stop.startsLookUp(moment - 300)) << "queued while the button read Stop";
    EXPECT_TRUE(stop.startsLookUp(moment + 1000)) << "made after it";
    EXPECT_TRUE(stop.startsLookUp(moment - 300)) << "49.7 days later: the moment was forgotten";
    stop.set(0);
    EXPECT_TRUE(stop.startsLookUp(moment)) << "the end's moment unknown";
}

} // namespace
