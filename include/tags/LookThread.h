#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// A look at a path that may be on a disk that hangs, made on a thread of its
// own and one at a time: the thread that asks for it never waits, and a look
// that hangs holds up only the looks after it. Kept for the program's life
// (a look may still wait on its disk when the program ends): make it with
// new and never delete it.
class LookThread {
public:
    // Runs work on a thread of its own unless a look runs: false then, or
    // when no thread can be had (the next call tries again).
    bool start(std::function<void()> work);
    // Waits until no look runs.
    void wait();

private:
    void run(const std::function<void()>& work);

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_running = false;
};
