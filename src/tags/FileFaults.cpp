/*
 * Injects failures into file operations through process-wide state. Each arming call starts from
 * failNth, which clears the previous setup, and then adds its own mode. failsNow counts every
 * operation it is asked about and decides whether this one fails with the armed errno, checking
 * kind, pause, crash and call number in that order. Reads have a separate byte-range fault, and
 * static flags switch to whole-second times and refused locks.
 */
#include "tags/FileFaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <utility>

namespace {

int g_failAt = 0;
int g_count = 0;
int g_error = 0;
bool g_sticky = false;
bool g_hit = false;
FileFaults::Operation g_hitOperation = FileFaults::Write;
bool g_crash = false;
bool g_halfWrite = false;
bool g_exitAfterWrite = false;
std::int64_t g_readFrom = 0;
std::int64_t g_readTo = 0;
int g_readError = 0;
std::function<void()> g_pause;
bool g_failKind = false;
FileFaults::Operation g_kind = FileFaults::Write;

} // namespace

bool FileFaults::s_armed = false;
bool FileFaults::s_readsArmed = false;
bool FileFaults::s_locksRefused = false;
bool FileFaults::s_wholeSeconds = false;

void FileFaults::keepWholeSeconds()
{
    s_wholeSeconds = true;
}

void FileFaults::keepFineTimes()
{
    s_wholeSeconds = false;
}

void FileFaults::toWholeSeconds(struct stat& st)
{
    st.st_mtim.tv_nsec = 0;
}

void FileFaults::refuseLocks()
{
    s_locksRefused = true;
}

void FileFaults::acceptLocks()
{
    s_locksRefused = false;
}

// An n of 0 or less leaves count-based faults disarmed; the counter restarts, so call numbers
// count from this call.
void FileFaults::failNth(int n, int error, bool sticky)
{
    g_failAt = n;
    g_count = 0;
    g_error = error;
    g_sticky = sticky;
    g_hit = false;
    g_crash = false;
    g_exitAfterWrite = false;
    g_pause = nullptr;
    g_failKind = false;
    s_armed = n > 0;
}

void FileFaults::failEvery(Operation operation, int error)
{
    failNth(0, error, false);
    g_failKind = true;
    g_kind = operation;
    s_armed = true;
}

void FileFaults::crashAt(int n, bool halfWrite)
{
    failNth(n, EIO, false);
    g_crash = true;
    g_halfWrite = halfWrite;
}

void FileFaults::pauseAt(int n, std::function<void()> pause)
{
    failNth(n, 0, false);
    g_pause = std::move(pause);
}

void FileFaults::afterHalfWrite()
{
    if (g_exitAfterWrite)
        ::_exit(CrashExit);
}

void FileFaults::disarm()
{
    s_armed = false;
    g_failKind = false;
    g_failAt = 0;
    g_crash = false;
    g_exitAfterWrite = false;
    g_pause = nullptr;
}

int FileFaults::count()
{
    return g_count;
}

bool FileFaults::hit()
{
    return g_hit;
}

FileFaults::Operation FileFaults::hitOperation()
{
    return g_hitOperation;
}

bool FileFaults::failsNow(Operation operation)
{
    ++g_count;
    if (g_failKind) {
        if (operation != g_kind)
            return false;
        g_hit = true;
        g_hitOperation = operation;
        errno = g_error;
        return true;
    }
    if (g_pause) {
        if (g_count != g_failAt)
            return false;
        // The callback is moved out before disarm clears g_pause. It runs once, at the n-th call,
        // and that call itself then goes ahead.
        const std::function<void()> pause = std::move(g_pause);
        disarm();
        pause();
        return false;
    }
    if (g_crash && g_count == g_failAt) {
        // A half write applies only to a Write: the call fails with EIO and sets g_exitAfterWrite
        // so that afterHalfWrite ends the process; any other operation exits at once.
        if (!g_halfWrite || operation != Write)
            ::_exit(CrashExit);
        g_exitAfterWrite = true;
        errno = EIO;
        return true;
    }
    // Example: failNth(3, ENOSPC, true) fails call 3 and every call after it; with sticky false,
    // only call 3 fails.
    if (g_count == g_failAt || (g_sticky && g_count > g_failAt)) {
        g_hit = true;
        g_hitOperation = operation;
        errno = g_error;
        return true;
    }
    return false;
}

void FileFaults::failReadsIn(std::int64_t from, std::int64_t to, int error)
{
    g_readFrom = from;
    g_readTo = to;
    g_readError = error;
    s_readsArmed = from < to;
}

void FileFaults::disarmReads()
{
    s_readsArmed = false;
}

// Example: with the range [100, 200), a read of 10 bytes at 90 ends at 99 and misses, while 11
// bytes reach 100 and fail.
bool FileFaults::readFailsNow(std::int64_t pos, std::uint64_t count)
{
    // The read [pos, pos + count) misses the range when it ends before it.
    if (count == 0 || pos >= g_readTo || (pos < g_readFrom && std::uint64_t(g_readFrom - pos) >= count))
        return false;
    errno = g_readError;
    return true;
}
