#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Catches the calls of this test program on the paths under a prefix: every
// libc call that takes a path (open, stat, lstat, statx, opendir, readlink,
// access and their *at kin, from the program or from the libraries it loads)
// is counted, and, while the trap blocks, held until the test lets it go (or
// for at most MaxBlockSeconds, so that a failing test still ends). A test
// sees so that nothing on a thread calls on a path of a disk that may hang,
// whatever wrapper the call went through. Unarmed, a call costs one atomic
// load; calls on other paths are never held.
class PathTrap {
public:
    enum Mode { Count, Block };
    static constexpr int MaxBlockSeconds = 60;

    PathTrap(const std::string& prefix, Mode mode);
    // Disarms the trap and lets every held call go.
    ~PathTrap();
    PathTrap(const PathTrap&) = delete;
    PathTrap& operator=(const PathTrap&) = delete;

    // Lets the held calls go, and every later one through (still counted).
    void release();
    // Calls on the prefix since the trap was armed: all, and those made on
    // the thread that armed it.
    long calls() const;
    long callsOnArmingThread() const;
    // Of them, the opens (open, openat and their 64-bit twins).
    long opens() const;
    // Calls held right now.
    long held() const;
    // Waits up to seconds until a call is held; whether one is.
    bool waitUntilHeld(int seconds) const;

    // Lets the trap go when the calls a test makes meanwhile on its own
    // thread (as the window's) do not return within Seconds: a call that
    // waits for a held path fails the test instead of hanging it. A call
    // that waits for the trap waits until it is let go; one that does not
    // takes milliseconds, and the bound leaves room for a loaded machine
    // and the sanitizers.
    class Deadline {
    public:
        static constexpr int Seconds = 5;
        explicit Deadline(PathTrap& trap);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

        // Whether the calls since returned in time.
        bool met();

    private:
        std::mutex m_mutex;
        std::condition_variable m_ended;
        bool m_done = false;
        bool m_missed = false;
        std::thread m_watch;
    };
};
