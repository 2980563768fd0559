#pragma once

#include <cstdint>
#include <functional>

struct stat;

// A test hook over the operations that change files: every checked write,
// truncate, flush, rename, creation and checked close of a file counts (and
// the lock a file the program made takes before others may see it), and the Nth from
// arming on fails with a chosen errno (a write writes about half of its bytes
// first, whole 512-byte sectors of the file, as a write to a full disk does). Sticky, the Nth and every later operation
// fail, as for a process killed there or a disk gone. Off unless armed.
class FileFaults {
public:
    enum Operation { Write, Truncate, Flush, Rename, Create, Close, Lock };

    static void failNth(int n, int error, bool sticky = false);
    // Every operation of one kind fails with error, as on a file system that
    // refuses it (a user-space one that cannot set a file's length).
    static void failEvery(Operation operation, int error);
    // The process ends (_exit with CrashExit) at the Nth operation, before
    // it; with halfWrite, a write writes about half of its bytes first (whole
    // sectors of the file), as a write that a crash cuts short. For a child process that a test forks.
    static const int CrashExit = 86;
    static void crashAt(int n, bool halfWrite);
    // Calls pause before the Nth operation, which then goes on as usual; the
    // hook is disarmed first (other threads' operations are not counted). For
    // a test that looks at a save stopped between its writes.
    static void pauseAt(int n, std::function<void()> pause);
    // Called by a write that failed by the hook after it wrote its half.
    static void afterHalfWrite();
    static void disarm();
    // Operations counted since arming.
    static int count();
    // Whether an armed fault was hit since arming, and the operation it failed.
    static bool hit();
    static Operation hitOperation();
    // Called before each operation: true, with errno set, when it must fail.
    static bool fails(Operation operation) { return s_armed && failsNow(operation); }

    // Reads are armed apart from the operations above, and not counted with
    // them: every ReadAt and ReadUpTo of a FileEx that touches the bytes
    // [from, to) fails with error until disarmReads, as on a disk with a bad
    // sector there.
    static void failReadsIn(std::int64_t from, std::int64_t to, int error);
    static void disarmReads();
    // Called before each read: true, with errno set, when it must fail.
    static bool readFails(std::int64_t pos, std::uint64_t count) { return s_readsArmed && readFailsNow(pos, count); }

    // Every lock the program asks for (the journal's, the music file's, the
    // replacement notes' and their temporary files') is refused as a file
    // system that keeps no locks refuses it (not counted with the operations
    // above), until acceptLocks.
    static void refuseLocks();
    static void acceptLocks();
    static bool locksRefused() { return s_locksRefused; }
    // A replacement's file is made with its name, as on a file system that
    // makes no unnamed files, until acceptUnnamed.
    static void refuseUnnamed() { s_unnamedRefused = true; }
    static void acceptUnnamed() { s_unnamedRefused = false; }
    static bool unnamedRefused() { return s_unnamedRefused; }

    // Folder times, as the listings that are kept until their folder changes
    // see them, keep whole seconds only (as on FAT or ext4 with small
    // inodes), until keepFineTimes.
    static void keepWholeSeconds();
    static void keepFineTimes();
    // Called on each such folder time.
    static void coarsenTime(struct stat& st)
    {
        if (s_wholeSeconds)
            toWholeSeconds(st);
    }

private:
    static void toWholeSeconds(struct stat& st);
    static bool failsNow(Operation operation);
    static bool readFailsNow(std::int64_t pos, std::uint64_t count);
    static bool s_armed;
    static bool s_readsArmed;
    static bool s_locksRefused;
    static bool s_wholeSeconds;
    static inline bool s_unnamedRefused = false;
};

// Disarms the hook at the end of a scope, also when a test fails half-way.
class FileFaultsScope {
public:
    FileFaultsScope(int n, int error, bool sticky = false) { FileFaults::failNth(n, error, sticky); }
    ~FileFaultsScope() { FileFaults::disarm(); }
    FileFaultsScope(const FileFaultsScope&) = delete;
    FileFaultsScope& operator=(const FileFaultsScope&) = delete;
};

// Refuses the program's locks for a scope.
class RefusedLocksScope {
public:
    RefusedLocksScope() { FileFaults::refuseLocks(); }
    ~RefusedLocksScope() { FileFaults::acceptLocks(); }
    RefusedLocksScope(const RefusedLocksScope&) = delete;
    RefusedLocksScope& operator=(const RefusedLocksScope&) = delete;
};

// Folder times of whole seconds for a scope.
class WholeSecondsScope {
public:
    WholeSecondsScope() { FileFaults::keepWholeSeconds(); }
    ~WholeSecondsScope() { FileFaults::keepFineTimes(); }
    WholeSecondsScope(const WholeSecondsScope&) = delete;
    WholeSecondsScope& operator=(const WholeSecondsScope&) = delete;
};

// Makes a replacement's file with its name for a scope.
class NamedFilesScope {
public:
    NamedFilesScope() { FileFaults::refuseUnnamed(); }
    ~NamedFilesScope() { FileFaults::acceptUnnamed(); }
    NamedFilesScope(const NamedFilesScope&) = delete;
    NamedFilesScope& operator=(const NamedFilesScope&) = delete;
};

// Fails the reads of a range of bytes for a scope.
class ReadFaultsScope {
public:
    ReadFaultsScope(std::int64_t from, std::int64_t to, int error) { FileFaults::failReadsIn(from, to, error); }
    ~ReadFaultsScope() { FileFaults::disarmReads(); }
    ReadFaultsScope(const ReadFaultsScope&) = delete;
    ReadFaultsScope& operator=(const ReadFaultsScope&) = delete;
};
