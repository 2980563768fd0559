// Each call is defined under its own name, and its 64-bit twin beside it:
// the headers must not rename one into the other.
#undef _FILE_OFFSET_BITS
#include "PathTrap.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// One trap at a time; its state is never destroyed, as a thread a test left
// behind may still call while the program ends.
struct Trap {
    // Guards every field below; pass and all PathTrap members lock it.
    std::mutex mutex;
    // Signalled both when a call starts being held and when blocking ends, so both waitUntilHeld
    // and the held calls wake.
    std::condition_variable changed;
    std::string prefix;
    bool blocking = false;
    // Thread that constructed the trap; calls from it are counted separately.
    std::thread::id armer;
    long calls = 0;
    long callsOnArmer = 0;
    // Counts only the open family of calls, where pass is given opening = true.
    long opens = 0;
    // Number of calls waiting right now. It rises and falls with each held call and is never reset
    // on arming.
    long held = 0;
};

// Lets every intercepted call return at once, without locking, while no trap is armed.
std::atomic<bool> g_armed{false};

Trap& trap()
{
    // Created on first use, by whichever thread calls first.
    static Trap* const shared = new Trap;
    return *shared;
}

bool under(const std::string& prefix, const char* path)
{
    const std::size_t n = prefix.size();
    // With prefix "/tmp/a", the paths "/tmp/a" and "/tmp/a/x" match but "/tmp/ab" does not. A
    // prefix ending in '/' matches any path that starts with it.
    return std::strncmp(path, prefix.c_str(), n) == 0 && (path[n] == '\0' || path[n] == '/' || prefix.back() == '/');
}

template <typename F>
F real(const char* name)
{
    // RTLD_NEXT finds the next definition after this object in lookup order, not these wrappers.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using ReadlinkFn = ssize_t (*)(const char*, char*, size_t);

// The path a call relative to a folder's descriptor names, found through
// /proc (by the real readlink, so the trap does not see itself).
std::string resolved(int dirfd, const char* path)
{
    // Absolute paths and paths relative to the current folder are returned as given. A relative
    // path therefore matches only a relative prefix, and a null path becomes "".
    if (!path || path[0] == '/' || dirfd == AT_FDCWD)
        return path ? path : "";
    static const ReadlinkFn readlinkReal = real<ReadlinkFn>("readlink");
    char folder[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    // readlink does not NUL-terminate its result, so only n bytes are used. On failure the
    // relative path is returned unchanged.
    const ssize_t n = readlinkReal(link.c_str(), folder, sizeof folder - 1);
    if (n <= 0)
        return path;
    // A descriptor for /tmp/d with path "x" gives "/tmp/d/x".
    return std::string(folder, std::size_t(n)) + "/" + path;
}

// Counts a call on path when it lies under the armed prefix, and holds it
// while the trap blocks.
void pass(int dirfd, const char* path, bool opening = false)
{
    if (!g_armed.load(std::memory_order_acquire) || !path)
        return;
    // Resolution happens before locking, so the mutex is not held across the readlink call.
    const std::string full = resolved(dirfd, path);
    Trap& t = trap();
    std::unique_lock<std::mutex> lock(t.mutex);
    // Checked again under the lock, because the trap may have been disarmed or re-armed since the
    // fast check.
    if (!g_armed.load() || !under(t.prefix, full.c_str()))
        return;
    ++t.calls;
    t.opens += opening;
    if (std::this_thread::get_id() == t.armer)
        ++t.callsOnArmer;
    if (!t.blocking)
        return;
    ++t.held;
    t.changed.notify_all();
    // The wait releases the mutex. It ends on release(), on the destructor, or after
    // MaxBlockSeconds, so a call is never held forever.
    t.changed.wait_for(lock, std::chrono::seconds(PathTrap::MaxBlockSeconds), [&t] { return !t.blocking; });
    --t.held;
}

} // namespace

// Arming replaces any earlier trap's prefix, mode and counters, because all traps share one state.
PathTrap::PathTrap(const std::string& prefix, Mode mode)
{
    Trap& t = trap();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.prefix = prefix;
    t.blocking = mode == Block;
    t.armer = std::this_thread::get_id();
    t.calls = t.callsOnArmer = t.opens = 0;
    // Set last and under the lock, so a call that sees the flag also sees the new prefix and
    // counters.
    g_armed = true;
}

// Disarms the trap and wakes every held call; those calls then return into the real function.
PathTrap::~PathTrap()
{
    Trap& t = trap();
    std::lock_guard<std::mutex> lock(t.mutex);
    g_armed = false;
    t.blocking = false;
    t.changed.notify_all();
}

// Ends blocking without disarming: calls keep being counted but are no longer held.
void PathTrap::release()
{
    Trap& t = trap();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.blocking = false;
    t.changed.notify_all();
}

long PathTrap::calls() const
{
    std::lock_guard<std::mutex> lock(trap().mutex);
    return trap().calls;
}

long PathTrap::callsOnArmingThread() const
{
    std::lock_guard<std::mutex> lock(trap().mutex);
    return trap().callsOnArmer;
}

long PathTrap::opens() const
{
    std::lock_guard<std::mutex> lock(trap().mutex);
    return trap().opens;
}

long PathTrap::held() const
{
    std::lock_guard<std::mutex> lock(trap().mutex);
    return trap().held;
}

// Returns true as soon as at least one call is held, or false once the given seconds pass with
// none held.
bool PathTrap::waitUntilHeld(int seconds) const
{
    Trap& t = trap();
    std::unique_lock<std::mutex> lock(t.mutex);
    return t.changed.wait_for(lock, std::chrono::seconds(seconds), [&t] { return t.held > 0; });
}

PathTrap::Deadline::Deadline(PathTrap& trap)
    : m_watch([this, &trap] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_ended.wait_for(lock, std::chrono::seconds(Seconds), [this] { return m_done; })) {
              m_missed = true;
              trap.release();
          }
      })
{
}

PathTrap::Deadline::~Deadline()
{
    met();
}

// Safe to call more than once. After the first join the thread is no longer joinable, and the
// stored result is returned again.
bool PathTrap::Deadline::met()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_all();
    if (m_watch.joinable())
        m_watch.join();
    return !m_missed;
}

// The calls caught. Each counts (and may wait) before it forwards to the
// next definition: the C library's, or a sanitizer's in front of it.
extern "C" {

// An open's mode follows its flags only where they create a file. va_start
// works only in the function that takes the arguments: these are macros.
#define PATHTRAP_MODE(flags, mode)                                                                                      \
    mode_t mode = 0;                                                                                                   \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                             \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        mode = mode_t(va_arg(args, int));                                                                              \
        va_end(args);                                                                                                  \
    }

// The mode is forwarded even when the flags create nothing, as 0. The next definition is looked up
// once, on the first call.
#define PATHTRAP_OPEN(name)                                                                                             \
    int name(const char* path, int flags, ...)                                                                         \
    {                                                                                                                  \
        static const auto next = real<int (*)(const char*, int, ...)>(#name);                                          \
        PATHTRAP_MODE(flags, mode)                                                                                     \
        pass(AT_FDCWD, path, true);                                                                                    \
        return next(path, flags, mode);                                                                                \
    }

#define PATHTRAP_OPENAT(name)                                                                                           \
    int name(int dirfd, const char* path, int flags, ...)                                                              \
    {                                                                                                                  \
        static const auto next = real<int (*)(int, const char*, int, ...)>(#name);                                     \
        PATHTRAP_MODE(flags, mode)                                                                                     \
        pass(dirfd, path, true);                                                                                       \
        return next(dirfd, path, flags, mode);                                                                         \
    }

// Each of these four names gets its own definition.
PATHTRAP_OPEN(open)
PATHTRAP_OPEN(open64)
PATHTRAP_OPENAT(openat)
PATHTRAP_OPENAT(openat64)

int stat(const char* path, struct stat* st)
{
    static const auto next = real<int (*)(const char*, struct stat*)>("stat");
    // The stat family and the calls below are counted as calls but never as opens.
    pass(AT_FDCWD, path);
    return next(path, st);
}

int stat64(const char* path, struct stat64* st)
{
    static const auto next = real<int (*)(const char*, struct stat64*)>("stat64");
    pass(AT_FDCWD, path);
    return next(path, st);
}

int lstat(const char* path, struct stat* st)
{
    static const auto next = real<int (*)(const char*, struct stat*)>("lstat");
    pass(AT_FDCWD, path);
    return next(path, st);
}

int lstat64(const char* path, struct stat64* st)
{
    static const auto next = real<int (*)(const char*, struct stat64*)>("lstat64");
    pass(AT_FDCWD, path);
    return next(path, st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags)
{
    static const auto next = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    pass(dirfd, path);
    return next(dirfd, path, st, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags)
{
    static const auto next = real<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    pass(dirfd, path);
    return next(dirfd, path, st, flags);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* st)
{
    static const auto next = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    // A relative path is resolved against dirfd the same way as for the *at calls.
    pass(dirfd, path);
    return next(dirfd, path, flags, mask, st);
}

// Older objects reach stat through these.
int __xstat(int version, const char* path, struct stat* st)
{
    static const auto next = real<int (*)(int, const char*, struct stat*)>("__xstat");
    // The version argument is forwarded unchanged; only the path is inspected.
    pass(AT_FDCWD, path);
    return next(version, path, st);
}

int __lxstat(int version, const char* path, struct stat* st)
{
    static const auto next = real<int (*)(int, const char*, struct stat*)>("__lxstat");
    pass(AT_FDCWD, path);
    return next(version, path, st);
}

int __fxstatat(int version, int dirfd, const char* path, struct stat* st, int flags)
{
    static const auto next = real<int (*)(int, int, const char*, struct stat*, int)>("__fxstatat");
    pass(dirfd, path);
    return next(version, dirfd, path, st, flags);
}

DIR* opendir(const char* path)
{
    static const auto next = real<DIR* (*)(const char*)>("opendir");
    // Counted like stat, not as an open, although it opens a folder.
    pass(AT_FDCWD, path);
    return next(path);
}

ssize_t readlink(const char* path, char* buffer, size_t size)
{
    static const auto next = real<ReadlinkFn>("readlink");
    // Only outside callers reach this definition; resolved() calls its own next pointer, which
    // bypasses it.
    pass(AT_FDCWD, path);
    return next(path, buffer, size);
}

ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size)
{
    static const auto next = real<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    pass(dirfd, path);
    return next(dirfd, path, buffer, size);
}

int access(const char* path, int mode)
{
    static const auto next = real<int (*)(const char*, int)>("access");
    pass(AT_FDCWD, path);
    return next(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags)
{
    static const auto next = real<int (*)(int, const char*, int, int)>("faccessat");
    // The flags are forwarded unchanged, and the path is matched as resolved through dirfd.
    pass(dirfd, path);
    return next(dirfd, path, mode, flags);
}

} // extern "C"
