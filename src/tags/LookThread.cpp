/*
 * Runs at most one piece of work at a time on a detached thread. m_running, guarded by m_mutex,
 * marks a job in progress: start refuses while it is set, run clears it and notifies m_ended, and
 * wait blocks until it is clear.
 */
#include "tags/LookThread.h"

#include <system_error>
#include <thread>
#include <utility>

bool LookThread::start(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running)
            return false;
        m_running = true;
    }
    try {
        // Detached, so this object must outlive the work.
        std::thread([this, work = std::move(work)] { run(work); }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        return false;
    }
}

void LookThread::run(const std::function<void()>& work)
{
    work();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_ended.notify_all();
}

void LookThread::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return !m_running; });
}
