/*
 * Names, locks and finds the side files that record saves under way, in a per-user state folder. A
 * record's side file is named from the file's device and inode numbers, with a counter when that
 * name is taken; firstFree walks those names in order until one can be made. Locks are asked for
 * without waiting and sorted into taken, held by someone else, or not kept by the file system. The
 * state folder is made once per environment and must belong to the user alone. A side file that
 * cannot be applied can be renamed aside under the first free name.
 */
#include "tags/SaveJournalFiles.h"

#include "tags/FileFaults.h"
#include "tags/FileNameConv.h"
#include "tags/FilePaths.h"
#include "tags/SaveJournalRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

namespace savejournal {

const char AsideEnd[] = ".set-aside";

// Device 2049, inode 17: k 0 gives "2049-17.undo", k 3 gives "2049-17-3.undo".
std::string journalName(std::uint64_t device, std::uint64_t inode, unsigned k)
{
    return std::to_string(device) + "-" + std::to_string(inode) + (k ? "-" + std::to_string(k) : std::string()) +
        ".undo";
}

bool isJournalName(const std::string& name, unsigned long long& device, unsigned long long& inode)
{
    unsigned long long k = 0;
    char rest[8] = {};
    // On "2049-17-3.undo" this form stops at the second '-' and returns 2, so the counted form is
    // tried; rebuilding the name and comparing rejects leading zeros, signs and other endings.
    if (std::sscanf(name.c_str(), "%llu-%llu.%5s", &device, &inode, rest) == 3)
        return name == journalName(device, inode);
    // Only counters 1 to JournalNames-1 are accepted, the ones firstFree can give when called with
    // JournalNames.
    return std::sscanf(name.c_str(), "%llu-%llu-%llu.%5s", &device, &inode, &k, rest) == 4 && k > 0 &&
        k < JournalNames && name == journalName(device, inode, unsigned(k));
}

std::string asideName(const std::string& base, unsigned k)
{
    if (k == 0)
        return base + AsideEnd;
    // Base must end in ".undo": base "2049-17.undo", k 2 gives "2049-17-2.undo.set-aside".
    return base.substr(0, base.size() - 5) + "-" + std::to_string(k) + ".undo" + AsideEnd;
}

std::string firstFree(unsigned count, const std::function<std::string(unsigned)>& name,
                      const std::function<bool(const std::string&)>& make)
{
    for (unsigned k = 0; k < count; ++k) {
        const std::string path = name(k);
        if (make(path))
            return path;
        // Any failure but a taken name stops the search, with errno left for the caller's report.
        if (errno != EEXIST)
            return std::string();
    }
    errno = EEXIST;
    return std::string();
}

namespace {

// The answer of a lock call: taken, held by someone else, or refused as a
// file system that keeps no locks refuses it (and the fault hook, for every
// lock of the program).
Lock lockAnswer(const std::function<int()>& take)
{
    if (FileFaults::locksRefused()) {
        errno = ENOLCK;
        return Lock::NoLocks;
    }
    if (take() == 0)
        return Lock::Taken;
    // These errors say the file system keeps no locks; any other failure counts as a lock held
    // elsewhere.
    return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS ? Lock::NoLocks : Lock::Held;
}

} // namespace

Lock tryLock(int fd)
{
    return lockAnswer([fd] {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // The zeroed l_len covers the whole file; an open-file-description lock also conflicts
        // with another descriptor of this same process.
        return ::fcntl(fd, F_OFD_SETLK, &lock);
    });
}

Lock tryFileLock(int fd)
{
    return lockAnswer([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

Lock lockWaiting(int fd, int waitMs)
{
    for (int waited = 0;; waited += 10) {
        const Lock lock = tryLock(fd);
        // Stops on a taken lock, on no locks, on an error other than contention, or once the wait
        // is spent: waitMs 0 tries once, waitMs 100 tries 11 times about 10 ms apart.
        if (lock != Lock::Held || (errno != EAGAIN && errno != EACCES) || waited >= waitMs)
            return lock;
        ::usleep(10000);
    }
}

std::string stateFolder(bool again, std::string* why)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // The newline keeps the two variables apart, so a change to either one makes the folder again.
    const std::string key = std::string(state ? state : "") + '\n' + (home ? home : "");
    // Made and checked once for the environment it comes from.
    static std::mutex mutex;
    static std::string madeFor, made;
    std::lock_guard<std::mutex> lock(mutex);
    // Again is asked for when the cached folder was found removed.
    if (!made.empty() && key == madeFor && !again)
        return made;
    made.clear();
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else if (home && home[0] == '/') {
        base = std::string(home) + "/.local";
        // Only .local is made here; the home folder itself must already exist.
        if (::mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) {
            if (why)
                *why = "'" + base + "/state/Mivolt/saves' cannot be made (" + std::strerror(errno) + ")";
            return std::string();
        }
        base += "/state";
    } else {
        if (why)
            *why = "there is no home folder (HOME is not set) to keep it in";
        return std::string();
    }
    const std::string program = base + "/Mivolt";
    const std::string folder = program + "/saves";
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = "'" + folder + "' cannot be made (" + std::strerror(errno) + ")";
        return std::string();
    }
    std::string fault;
    // Both levels are made 0700 when missing, and must be this user's own and closed to everyone
    // else.
    if (!isOwnFolder(program, &fault) || !isOwnFolder(folder, &fault)) {
        if (why)
            *why = "'" + folder + "' cannot be used (" + fault + ")";
        return std::string();
    }
    madeFor = key;
    made = folder;
    return folder;
}

bool isOwnFolder(const std::string& path, std::string* why)
{
    struct stat st;
    // lstat does not follow a link, so a link in its place is refused below.
    if (::lstat(path.c_str(), &st) != 0 &&
        (errno != ENOENT || ::mkdir(path.c_str(), 0700) != 0 || ::lstat(path.c_str(), &st) != 0)) {
        if (why)
            *why = std::strerror(errno);
        return false;
    }
    const char* fault = S_ISLNK(st.st_mode) ? "it is a link"
        : !S_ISDIR(st.st_mode)              ? "it is not a folder"
        : st.st_uid != ::geteuid()          ? "it belongs to another user"
        : (st.st_mode & 077) != 0           ? "other users have rights on it"
                                            : nullptr;
    if (fault && why)
        *why = fault;
    return !fault;
}

int openOwn(const std::string& journalPath, FileEx& journal)
{
    const int fd = ::open(journalPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    journal.Attach(fd);
    struct stat js;
    // On refusal the descriptor is closed and -1 returned; on success journal owns it.
    if (!journal.Stat(js) || !FilePaths::OwnSingle(js)) {
        journal.Close();
        return -1;
    }
    return fd;
}

std::int64_t madeAt(int fd, const struct stat& st)
{
    // The earlier of the change time and the birth time, in seconds.
    std::int64_t made = std::int64_t(st.st_mtim.tv_sec);
    std::uint64_t sec = 0, nsec = 0;
    if (birthTime(fd, sec, nsec))
        made = std::min(made, std::int64_t(sec));
    return made;
}


std::string renameAside(const std::string& journalPath)
{
    const std::string aside = firstFree(
        AsideNames, [&journalPath](unsigned k) { return asideName(journalPath, k); },
        [&journalPath](const std::string& to) {
            // With RENAME_NOREPLACE a taken name fails with EEXIST, so firstFree moves to the next
            // one.
            int renamed = ::renameat2(AT_FDCWD, journalPath.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
            if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system that cannot rename without replacing.
                struct stat st;
                if (::lstat(to.c_str(), &st) == 0) {
                    errno = EEXIST;
                    return false;
                }
                renamed = ::rename(journalPath.c_str(), to.c_str());
            }
            return renamed == 0;
        });
    if (!aside.empty())
        ::utimensat(AT_FDCWD, aside.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return aside;
}

wxString shownJournalPath(const std::string& path)
{
    return FileNameConv::Display(FileNameConv::Decode(path));
}

} // namespace savejournal
