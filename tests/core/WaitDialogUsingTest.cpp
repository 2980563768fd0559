/*
 * Tests the guard that shows a wait dialog around a long loop: start, advance once per item,
 * finish, and the timer's Notify that can show the dialog later. Each test first creates a
 * FakeWaitProgress and then checks what the guard did through it: set-ups, reported counts,
 * yields, shown state, parent enabling and the stop functor. ClockedGuard overrides now(), so the
 * timing cases depend only on advanceClock. In these tests the second constructor argument shows
 * the dialog at start, the fourth is the reporting step, the fifth enables the timer, and an
 * optional sixth is the stop functor.
 */
#include "core/WaitDialogUsing.h"

#include "core/StopFunctor.h"

#include "AssertCapture.h"
#include "FakeWaitProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// A guard whose clock the test moves.
class ClockedGuard : public WaitDialogUsing {
public:
    using WaitDialogUsing::WaitDialogUsing;
    // This only moves m_now. The clock starts at the epoch and never moves on its own.
    void advanceClock(int ms) { m_now += std::chrono::milliseconds(ms); }

protected:
    Clock::time_point now() const override { return m_now; }

private:
    Clock::time_point m_now{};
};

// Counts calls, so a test can check that the functor runs exactly once.
struct CountingFunctor : StopFunctor {
    void operator()() override { ++calls; }
    int calls = 0;
};

// Runs the loop protocol over total items; elapsedAt(i) ms pass before item i.
template <class Guard, class Elapsed>
int runLoop(Guard& guard, int total, Elapsed elapsedBefore)
{
    // The loop follows the order the guard expects: start once, then advance with the running
    // count after each item, then finish, even when advance returns false. The return value counts
    // the item in hand when the stop came; a stop seen at item 3 returns 3.
    guard.start();
    int done = 0;
    while (done < total) {
        guard.advanceClock(elapsedBefore(done));
        ++done;
        if (!guard.advance(done))
            break;
    }
    guard.finish();
    return done;
}

TEST(WaitDialogUsingTest, ShownAtOnceReportsOnlyAtMultiplesOfTheStep)
{
    FakeWaitProgress fake;
    // With a step of 100 over 250 items, only 100 and 200 are reported, because 250 is not a
    // multiple of the step. There is one yield per report.
    ClockedGuard guard(WaitProcessing, true, 250, 100, true);
    guard.start();
    EXPECT_TRUE(fake.isShown());
    EXPECT_FALSE(fake.isParentEnabled());
    ASSERT_EQ(fake.setups.size(), 1u);
    EXPECT_EQ(fake.setups[0].kind, WaitProcessing);
    EXPECT_EQ(fake.setups[0].total, 250);
    for (int done = 1; done <= 250; ++done)
        ASSERT_TRUE(guard.advance(done));
    guard.finish();
    EXPECT_EQ(fake.reported, (std::vector<int>{100, 200}));
    EXPECT_EQ(fake.yields, 2);
    EXPECT_FALSE(fake.isShown());
    EXPECT_TRUE(fake.isParentEnabled());
}

TEST(WaitDialogUsingTest, ADelayedGuardShowsAfterTwoSecondsUnlessMoreThanHalfIsDone)
{
    struct Case {
        const char* name;
        bool useTimer;
        int total;
        int msPerItem;   // clock moves before every item
        bool shown;
        int firstReport; // first count reported to the display, 0 for none
    };
    // At 2000 ms the guard shows the dialog unless more than half of the items are done. At done =
    // n the clock reads n times msPerItem. With 100 ms it shows at item 20. With 40 ms the clock
    // reaches 2000 at item 50, exactly half, so it still shows. With 39 ms it passes 2000 only at
    // item 52, which is more than half, so it stays hidden.
    const Case cases[] = {
        {"fast loop never shows", true, 100, 10, false, 0},
        {"slow loop shows at 2000 ms", true, 100, 100, true, 20},
        {"exactly half done at 2000 ms still shows", true, 100, 40, true, 50},
        {"more than half done stays hidden", true, 100, 39, false, 0},
        {"no timer: never shown", false, 100, 1000, false, 0},
        {"unknown total shows", true, 0, 1000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWaitProgress fake;
        ClockedGuard guard(WaitSaving, false, c.total, 1, c.useTimer);
        // A zero total still runs 5 items, so the unknown-total case makes some progress.
        runLoop(guard, c.total ? c.total : 5, [&](int) { return c.msPerItem; });
        EXPECT_EQ(guard.shown(), c.shown);
        EXPECT_EQ(fake.timesShown, c.shown ? 1 : 0);
        if (c.firstReport) {
            ASSERT_FALSE(fake.reported.empty());
            EXPECT_EQ(fake.reported.front(), c.firstReport);
            ASSERT_EQ(fake.setups.size(), 1u);
            EXPECT_EQ(fake.setups[0].kind, WaitSaving);
        }
        EXPECT_FALSE(fake.isShown());
        EXPECT_TRUE(fake.isParentEnabled());
    }
}

TEST(WaitDialogUsingTest, TheTimerShowsTheDialogWhateverAnEarlierOperationLeft)
{
    FakeWaitProgress fake;
    // An earlier operation ended at 90 of 100: that must not keep this one hidden.
    fake.setLeftOver(100, 90);
    ClockedGuard guard(WaitGettingTags, false, 100, 1, true);
    guard.start();
    // start resets the progress to 0, whatever count an earlier operation left.
    EXPECT_EQ(fake.progress(), 0);
    guard.advance(3);
    // Calls Notify directly, as the timer would.
    guard.Notify();
    EXPECT_TRUE(guard.shown());
    EXPECT_TRUE(fake.isShown());
    EXPECT_FALSE(fake.isParentEnabled());
    guard.Notify(); // fires once: no second set-up
    EXPECT_EQ(fake.setups.size(), 1u);
    guard.finish();
    EXPECT_FALSE(fake.isShown());
}

TEST(WaitDialogUsingTest, NotifyLeavesTheDialogHiddenWhenMoreThanHalfIsDone)
{
    FakeWaitProgress fake;
    ClockedGuard guard(WaitProcessing, false, 120, 1, true);
    guard.start();
    guard.advance(61); // 6100 / 120 is 50 in integers: not more than half
    guard.advance(62);
    // At 62, 62 × 100 / 120 gives 51, which is more than half, so Notify decides to keep the
    // dialog hidden.
    guard.Notify();
    EXPECT_FALSE(guard.shown());
    // Decided once for the operation: a slow rest does not show it either.
    guard.advanceClock(10000);
    guard.advance(63);
    EXPECT_FALSE(fake.isShown());
    guard.finish();
}

TEST(WaitDialogUsingTest, StopEndsAShownLoopAfterTheItemInHandAndCallsTheFunctorOnce)
{
    FakeWaitProgress fake;
    CountingFunctor functor;
    // Stop is pressed at every yield once the progress reaches 3, so a second stop would be seen
    // if the loop went on.
    fake.onYield = [](FakeWaitProgress& dialog) {
        if (dialog.progress() >= 3)
            dialog.stop(); // pressed at every yield from 3 on
    };
    ClockedGuard guard(WaitGettingPictures, true, 10, 1, false, &functor);
    EXPECT_EQ(fake.stopFunctor(), &functor);
    const int done = runLoop(guard, 10, [](int) { return 0; });
    // advance(3) returns false, so the loop ends after item 3, and the functor runs only once.
    EXPECT_EQ(done, 3);
    EXPECT_EQ(functor.calls, 1);
    // finish detaches the functor from the dialog.
    EXPECT_EQ(fake.stopFunctor(), nullptr);

    // The next operation starts unstopped.
    WaitDialogUsing next(WaitProcessing, true, 5, 1, false);
    next.start();
    EXPECT_FALSE(fake.stopped());
    next.finish();
}

TEST(WaitDialogUsingTest, AHiddenLoopIsNotStoppedByAFlagNobodyCouldSet)
{
    FakeWaitProgress fake;
    ClockedGuard guard(WaitProcessing, false, 10, 1, false);
    guard.start();
    // The flag is set while the dialog is hidden, and advance ignores it.
    fake.setStopped(true);
    EXPECT_TRUE(guard.advance(1));
    EXPECT_FALSE(guard.stopped());
    guard.finish();
}

TEST(WaitDialogUsingTest, AGuardLeftByAnExceptionStillHidesAndEnables)
{
    FakeWaitProgress fake;
    CountingFunctor functor;
    try {
        // The guard's destructor, running during unwinding, hides the dialog, re-enables the
        // parent and detaches the functor.
        WaitDialogUsing guard(WaitSaving, true, 10, 1, true, &functor);
        guard.start();
        ASSERT_TRUE(fake.isShown());
        throw std::runtime_error("disk gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fake.isShown());
    EXPECT_TRUE(fake.isParentEnabled());
    EXPECT_EQ(fake.stopFunctor(), nullptr);
}

TEST(WaitDialogUsingTest, AKindOutsideTheTableIsReported)
{
    FakeWaitProgress fake;
    AssertCapture asserts;
    // Kind 7 is outside the table. The guard reports it through one assert, whose captured message
    // is "0".
    WaitDialogUsing guard(7, false, 1, 1, false);
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "0");
}

TEST(WaitDialogUsingTest, WebFunctorsAskTheirClientToStop)
{
    struct Client : StoppableWebClient {
        void stop() override { ++stops; }
        int stops = 0;
    } client;
    CoverWebFunctor cover(client);
    TagWebFunctor tag(client);
    LyricWebFunctor lyric(client);
    // Each of the three web functors calls stop on its client once.
    for (StopFunctor* functor : {static_cast<StopFunctor*>(&cover), static_cast<StopFunctor*>(&tag),
                                 static_cast<StopFunctor*>(&lyric)})
        (*functor)();
    EXPECT_EQ(client.stops, 3);
}

} // namespace
