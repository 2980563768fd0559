#include "core/ReaderThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Each job of a round checks in and waits for the others: a round of n jobs
// ends only when n of them run at once. Which threads ran is recorded.
class Round {
public:
    explicit Round(std::size_t jobs) : m_jobs(jobs) {}

    void job()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_ids.insert(std::this_thread::get_id());
        ++m_arrived;
        m_all.notify_all();
        // Bounded, so that a fault fails the test instead of hanging it.
        if (!m_all.wait_for(lock, std::chrono::seconds(20), [&] { return m_arrived >= m_jobs; }))
            m_timedOut = true;
        ++m_finished;
    }

    std::size_t finished()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_finished;
    }
    std::set<std::thread::id> ids()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_ids;
    }
    bool timedOut()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_timedOut;
    }

private:
    const std::size_t m_jobs;
    std::mutex m_lock;
    std::condition_variable m_all;
    std::size_t m_arrived = 0;
    std::size_t m_finished = 0;
    bool m_timedOut = false;
    std::set<std::thread::id> m_ids;
};

TEST(ReaderThreadsTest, EachRoundRunsItsJobOnThatManyThreadsAtOnceAndWaitEndsIt)
{
    ReaderThreads threads(4);
    EXPECT_EQ(threads.size(), 4u);
    std::set<std::thread::id> used;
    // Fewer than there are, all, then more: the kept threads serve again, and
    // the missing ones are made.
    for (const std::size_t count : {2u, 4u, 3u, 6u, 1u}) {
        SCOPED_TRACE(count);
        Round round(count);
        threads.start(count, [&] { round.job(); });
        threads.wait();
        EXPECT_EQ(round.finished(), count);
        EXPECT_FALSE(round.timedOut());
        const std::set<std::thread::id> ids = round.ids();
        EXPECT_EQ(ids.size(), count);
        EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
        used.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(threads.size(), 6u);
    EXPECT_EQ(used.size(), 6u);
}

TEST(ReaderThreadsTest, EndsWhetherOrNotItRanAJob)
{
    // Made and ended without a job, and after one.
    { ReaderThreads idle(3); }
    ReaderThreads threads(2);
    Round round(2);
    threads.start(2, [&] { round.job(); });
    threads.wait();
    EXPECT_EQ(round.finished(), 2u);
}

} // namespace
