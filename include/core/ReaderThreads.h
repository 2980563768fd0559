#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that read the files of a folder, made once and kept for every
// load. Making a thread changes the process's memory map (its stack); on a
// virtual machine that stalls the threads already reading, and a new thread
// may wait milliseconds for its first turn, so that threads made for each load
// started reading late. Kept threads sleep between loads. Each gets its heap
// from the C library on its first allocation, in its first load: made before,
// the heaps would hold memory while no folder is open.
class ReaderThreads {
public:
    // Makes count threads and returns when each of them runs.
    explicit ReaderThreads(std::size_t count);
    // Ends the threads, after the job they run.
    ~ReaderThreads();
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;

    std::size_t size() const { return m_threads.size(); }

    // Runs job on count threads at once, making more when there are fewer;
    // returns at once. Call wait() before the next start().
    void start(std::size_t count, std::function<void()> job);
    // Returns when every thread of the last start() has returned from its job.
    void wait();

private:
    void add(std::size_t count);
    void loop(std::size_t index);

    std::mutex m_lock;
    std::condition_variable m_wake;    // for the threads
    std::condition_variable m_changed; // for the maker and the caller of wait()
    std::function<void()> m_job;
    std::size_t m_round = 0;   // start() calls so far
    std::size_t m_wanted = 0;  // threads of this round: those with a lower index
    std::size_t m_running = 0; // threads of this round still in the job
    std::size_t m_started = 0; // threads that run
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};
