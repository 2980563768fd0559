#include "tags/SaveJournalIdentity.h"

#include "tags/SaveJournalRecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>

namespace savejournal {

namespace {

std::atomic<long> g_looks{0};

} // namespace

bool IsRecordsFile(const Candidate& file)
{
    if (file.birthKnown) {
        if (!file.sameBirth)
            return false;
        if (file.sameNumbers)
            return true;
    }
    if (!file.atRecordedPath)
        return false;
    if (file.holds == Holds::Mixed)
        return true;
    if ((file.holds == Holds::Old || file.holds == Holds::New) && file.audioUnchanged)
        return true;
    // Its own file, whose bytes were changed by another program since.
    return file.sameNumbers;
}

std::string PathOf(int fd)
{
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || std::size_t(n) >= sizeof target || target[0] != '/')
        return std::string();
    return std::string(target, std::size_t(n));
}

int StatRecordedPath(const std::string& path, struct stat& st)
{
    ++g_looks;
    return ::lstat(path.c_str(), &st);
}

long RecordedPathLooks()
{
    return g_looks;
}

Candidate CandidateOf(const Record& h, int fd, const struct stat& st)
{
    Candidate c;
    c.sameNumbers = std::uint64_t(st.st_dev) == h.f[Device] && std::uint64_t(st.st_ino) == h.f[Inode];
    std::uint64_t sec = 0, nsec = 0;
    c.birthKnown = h.f[HasBirth] && birthTime(fd, sec, nsec);
    c.sameBirth = c.birthKnown && sec == h.f[BirthSec] && nsec == h.f[BirthNsec];
    // The path is looked at only when it is this file's own: a load of
    // another file never touches a waiting record's path. lstat: a link put
    // at the path leads elsewhere, and is not the file there.
    struct stat named;
    c.atRecordedPath = !h.path.empty() && PathOf(fd) == h.path && StatRecordedPath(h.path, named) == 0 &&
        S_ISREG(named.st_mode) && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
    return c;
}

} // namespace savejournal
