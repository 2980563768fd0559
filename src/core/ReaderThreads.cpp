/*
 * Keeps a pool of worker threads that run one shared job per round. start grows the pool when
 * needed, stores the job and bumps the round. Each thread whose index is below the wanted count
 * runs the job once, and wait blocks until all of them have returned. m_lock guards every counter.
 */
#include "core/ReaderThreads.h"

ReaderThreads::ReaderThreads(std::size_t count)
{
    add(count);
}

ReaderThreads::~ReaderThreads()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ReaderThreads::add(std::size_t count)
{
    const std::size_t first = m_threads.size();
    m_threads.reserve(first + count);
    for (std::size_t i = first; i < first + count; ++i)
        m_threads.emplace_back([this, i] { loop(i); });
    std::unique_lock<std::mutex> lock(m_lock);
    // Returns only after each new thread has recorded the current round as done, so a thread never
    // runs a round started before it existed.
    m_changed.wait(lock, [&] { return m_started == m_threads.size(); });
}

void ReaderThreads::start(std::size_t count, std::function<void()> job)
{
    if (count > m_threads.size())
        add(count - m_threads.size());
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_job = std::move(job);
        m_wanted = count;
        m_running = count;
        ++m_round;
    }
    m_wake.notify_all();
}

void ReaderThreads::wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_running == 0; });
    m_job = nullptr;
}

void ReaderThreads::loop(std::size_t index)
{
    std::size_t done = 0; // the last round this thread ran
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        ++m_started;
        done = m_round;
    }
    m_changed.notify_all();
    for (;;) {
        const std::function<void()>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // With 8 threads and start(3, job), only threads 0 to 2 run the job, and each runs it
            // once per round.
            m_wake.wait(lock, [&] { return m_quit || (m_round != done && index < m_wanted); });
            if (m_quit)
                return;
            done = m_round;
            job = &m_job;
        }
        // The job stays until every thread of the round has returned from it.
        (*job)();
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            last = --m_running == 0;
        }
        if (last)
            m_changed.notify_all();
    }
}
