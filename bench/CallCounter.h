#pragma once

// Counts the file system calls and the heap allocations of the process that
// includes this header (one benchmark's executable): the calls are wrapped
// here, the executable's own definitions standing in front of the C library's
// for the program's code and for the shared libraries it uses. Include it in
// one source file of an executable only.
//
// Counted calls: every open, stat, read, seek, advice, close and getcwd a load
// may make. Calls that the C library makes inside itself (opendir's own open)
// are not seen; a folder's listing is not per file anyway.

#include <dlfcn.h>
#include <malloc.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace callcount {

enum Kind { Open, Stat, Read, Seek, Advise, Close, Getcwd, Other, KindCount };

// Each thread counts in a slot of its own, on a cache line of its own: one
// counter shared by all threads would make every allocation of eight loading
// threads wait for the line, and the count would slow down what it counts.
// Threads beyond the slots share the last one.
struct alignas(64) Slot {
    std::atomic<std::uint64_t> calls[KindCount];
    std::atomic<std::uint64_t> allocations;
};
constexpr int SlotCount = 256;
inline Slot slots[SlotCount];
inline std::atomic<int> slotsTaken{0};

inline Slot& mySlot()
{
    static thread_local int mine = -1;
    if (mine < 0)
        mine = std::min(slotsTaken.fetch_add(1, std::memory_order_relaxed), SlotCount - 1);
    return slots[mine];
}

// Adds one to a counter of this thread's slot (several threads may share the
// last slot, so the addition stays atomic; uncontended it is cheap).
inline void bump(std::atomic<std::uint64_t>& counter)
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

inline const char* name(int kind)
{
    static const char* const names[] = {"open", "stat", "read", "seek", "fadvise", "close", "getcwd", "other"};
    return names[kind];
}

struct Snapshot {
    std::uint64_t calls[KindCount] = {};
    std::uint64_t allocations = 0;

    static Snapshot now()
    {
        Snapshot s;
        const int used = std::min(slotsTaken.load(std::memory_order_relaxed), SlotCount);
        for (int slot = 0; slot < used; ++slot) {
            for (int k = 0; k < KindCount; ++k)
                s.calls[k] += slots[slot].calls[k].load(std::memory_order_relaxed);
            s.allocations += slots[slot].allocations.load(std::memory_order_relaxed);
        }
        return s;
    }
    std::uint64_t total() const
    {
        std::uint64_t sum = 0;
        for (std::uint64_t c : calls)
            sum += c;
        return sum;
    }
};

inline Snapshot since(const Snapshot& before)
{
    Snapshot after = Snapshot::now();
    for (int k = 0; k < KindCount; ++k)
        after.calls[k] -= before.calls[k];
    after.allocations -= before.allocations;
    return after;
}

// "open 1.00 stat 1.00 read 2.00 close 1.00": the calls per file, kinds that
// were made.
inline std::string perFile(const Snapshot& s, double files)
{
    std::string out;
    char item[48];
    for (int k = 0; k < KindCount; ++k) {
        if (!s.calls[k])
            continue;
        std::snprintf(item, sizeof item, "%s%s %.2f", out.empty() ? "" : " ", name(k), double(s.calls[k]) / files);
        out += item;
    }
    return out;
}

inline void count(Kind kind)
{
    bump(mySlot().calls[kind]);
}

inline void countAllocation()
{
    bump(mySlot().allocations);
}

template <class F>
F next(const char* symbol)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

} // namespace callcount

// ---- allocations: the C library's own entry points behind a counter.
extern "C" {
void* malloc(std::size_t size) noexcept
{
    callcount::countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept
{
    callcount::countAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept
{
    callcount::countAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept
{
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    callcount::countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    void* p = memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

// ---- file system calls. The program is built with 64-bit file offsets, so
// its open is the C library's open64: each call is wrapped under both of its
// symbols, through names of our own that the assembler gives the symbol.
#define CALLCOUNT_WRAP(name, symbol, kind, ret, params, args)                                                          \
    ret callcount_##name params __asm__(symbol);                                                                       \
    ret callcount_##name params                                                                                        \
    {                                                                                                                  \
        static auto real = callcount::next<ret(*) params>(symbol);                                                     \
        callcount::count(callcount::kind);                                                                             \
        return real args;                                                                                              \
    }
#define CALLCOUNT_OPEN(name, symbol)                                                                                   \
    int callcount_##name(const char* path, int flags, ...) __asm__(symbol);                                            \
    int callcount_##name(const char* path, int flags, ...)                                                             \
    {                                                                                                                  \
        static auto real = callcount::next<int (*)(const char*, int, ...)>(symbol);                                    \
        callcount::count(callcount::Open);                                                                             \
        va_list list;                                                                                                  \
        va_start(list, flags);                                                                                         \
        const int mode = (flags & O_CREAT) ? va_arg(list, int) : 0;                                                    \
        va_end(list);                                                                                                  \
        return real(path, flags, mode);                                                                                \
    }

CALLCOUNT_OPEN(open, "open")
CALLCOUNT_OPEN(open64, "open64")
CALLCOUNT_WRAP(openat, "openat", Open, int, (int dir, const char* path, int flags, int mode), (dir, path, flags, mode))
CALLCOUNT_WRAP(openat64, "openat64", Open, int, (int dir, const char* path, int flags, int mode),
               (dir, path, flags, mode))
CALLCOUNT_WRAP(fstat, "fstat", Stat, int, (int fd, void* st), (fd, st))
CALLCOUNT_WRAP(fstat64, "fstat64", Stat, int, (int fd, void* st), (fd, st))
CALLCOUNT_WRAP(stat, "stat", Stat, int, (const char* path, void* st), (path, st))
CALLCOUNT_WRAP(stat64, "stat64", Stat, int, (const char* path, void* st), (path, st))
CALLCOUNT_WRAP(lstat, "lstat", Stat, int, (const char* path, void* st), (path, st))
CALLCOUNT_WRAP(lstat64, "lstat64", Stat, int, (const char* path, void* st), (path, st))
CALLCOUNT_WRAP(fstatat, "fstatat", Stat, int, (int dir, const char* path, void* st, int flags),
               (dir, path, st, flags))
CALLCOUNT_WRAP(fstatat64, "fstatat64", Stat, int, (int dir, const char* path, void* st, int flags),
               (dir, path, st, flags))
CALLCOUNT_WRAP(access, "access", Stat, int, (const char* path, int mode), (path, mode))
CALLCOUNT_WRAP(read, "read", Read, ssize_t, (int fd, void* buffer, std::size_t n), (fd, buffer, n))
CALLCOUNT_WRAP(pread, "pread", Read, ssize_t, (int fd, void* buffer, std::size_t n, long at), (fd, buffer, n, at))
CALLCOUNT_WRAP(pread64, "pread64", Read, ssize_t, (int fd, void* buffer, std::size_t n, long at),
               (fd, buffer, n, at))
CALLCOUNT_WRAP(preadv2, "preadv2", Read, ssize_t, (int fd, const void* v, int n, long at, int flags),
               (fd, v, n, at, flags))
CALLCOUNT_WRAP(preadv64v2, "preadv64v2", Read, ssize_t, (int fd, const void* v, int n, long at, int flags),
               (fd, v, n, at, flags))
CALLCOUNT_WRAP(lseek, "lseek", Seek, long, (int fd, long at, int whence), (fd, at, whence))
CALLCOUNT_WRAP(lseek64, "lseek64", Seek, long, (int fd, long at, int whence), (fd, at, whence))
CALLCOUNT_WRAP(fadvise, "posix_fadvise", Advise, int, (int fd, long at, long n, int advice), (fd, at, n, advice))
CALLCOUNT_WRAP(fadvise64, "posix_fadvise64", Advise, int, (int fd, long at, long n, int advice),
               (fd, at, n, advice))
CALLCOUNT_WRAP(close, "close", Close, int, (int fd), (fd))
CALLCOUNT_WRAP(getcwd, "getcwd", Getcwd, char*, (char* buffer, std::size_t n), (buffer, n))
CALLCOUNT_WRAP(chdir, "chdir", Other, int, (const char* path), (path))
#undef CALLCOUNT_WRAP
#undef CALLCOUNT_OPEN
}
