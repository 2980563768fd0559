/*
 * Wraps POSIX file calls in one convention: each function returns success, and on failure stores
 * an errno-style code in the caller's error argument. wxString paths first pass through Native,
 * which turns them into the native byte form that stat, open and unlink take. Listed remembers a
 * folder's device, inode and modification time. look must run before take, so that asked holds the
 * clock reading taken just before the stat. unchanged then tells whether an earlier listing of
 * that folder can still be used. Settled decides whether a modification time is old enough that
 * any later change would carry a different stamp.
 */
#include "tags/FilePaths.h"

#include "tags/FileEx.h"
#include "tags/FileFaults.h"
#include "tags/FileNameConv.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// EISDIR for a folder, EINVAL for anything else that is not a regular file.
bool IsRegular(const struct stat& st, int& error)
{
    // error is written only on the false path, so on success the caller's value stays as it was.
    if (S_ISREG(st.st_mode))
        return true;
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

} // namespace

bool FilePaths::Native(const wxString& path, std::string& bytes, int& error)
{
    // An empty path is reported as ENOENT, the same as a missing file, before any conversion is
    // tried.
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    // A name that FileNameConv cannot encode is reported as EILSEQ.
    if (!FileNameConv::Encode(path, bytes)) {
        error = EILSEQ;
        return false;
    }
    return true;
}

bool FilePaths::Stat(const std::string& path, struct stat& st, int& error, bool followLinks)
{
    // followLinks picks stat, which describes a link's target, or lstat, which describes the link
    // itself.
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0)
        return true;
    error = errno;
    return false;
}

bool FilePaths::Stat(int fd, struct stat& st, int& error)
{
    if (::fstat(fd, &st) == 0)
        return true;
    error = errno;
    return false;
}

int FilePaths::OpenRegular(const std::string& path, bool forWriting, struct stat& st, int& error)
{
    if (path.empty()) {
        error = ENOENT;
        return -1;
    }
    // O_NONBLOCK stops open from hanging on a FIFO or device before the type check can reject it.
    // Checking the type through fstat on the open descriptor tests the file that was actually
    // opened.
    const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // If fstat fails or the file is not regular, the descriptor is closed and error holds the
    // reason. Only a regular file's descriptor is returned, and the caller then owns it.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (IsRegular(st, error))
        return fd;
    ::close(fd);
    return -1;
}

bool FilePaths::RegularSize(const wxString& path, std::uint64_t& size, int& error)
{
    std::string bytes;
    struct stat st;
    // The steps short-circuit: the first one that fails sets error, and the later ones do not run.
    if (!Native(path, bytes, error) || !Stat(bytes, st, error) || !IsRegular(st, error))
        return false;
    size = std::uint64_t(st.st_size);
    return true;
}

bool FilePaths::ReadAll(const wxString& path, std::uint64_t maxSize, Bytes& out, int& error)
{
    std::string bytes;
    if (!Native(path, bytes, error))
        return false;
    FileEx file;
    struct stat st;
    if (!file.OpenRegular(bytes, false, st)) {
        error = file.LastError();
        return false;
    }
    // The size from the open file: the file may have grown since a caller
    // checked it.
    if (std::uint64_t(st.st_size) > maxSize) {
        error = EFBIG;
        return false;
    }
    // out takes exactly the file's size. An empty file skips ReadAt and succeeds with an empty
    // buffer.
    out.resize(std::size_t(st.st_size));
    if (!out.empty() && !file.ReadAt(0, out.data(), out.size())) {
        error = file.LastError();
        return false;
    }
    return true;
}

namespace {

// The coarsest step of the file system's times that the fraction of a second
// of one time allows: 10^n ns for a fraction ending in n zeros.
long long timeStepNs(long fractionNs)
{
    // A time with no fraction may come from a file system that stores whole seconds, so the
    // coarsest step is assumed.
    if (fractionNs == 0)
        return FilePaths::WholeSecondsStepNs;
    long long step = 1;
    // Example: a fraction of 120000000 ns is divisible by 10^7 but not by 10^8, so the step is
    // 10^7 ns, that is 10 ms.
    while (fractionNs % (step * 10) == 0)
        step *= 10;
    return step;
}

} // namespace

bool FilePaths::Settled(const struct stat& st, const struct timespec& asked)
{
    // The coarse clock that stamps a change lags the one read here by up to
    // a tick, a few milliseconds.
    const long long tickNs = 50LL * 1000000LL;
    // The age is asked minus the modification time, in nanoseconds. It is negative when the file's
    // time lies ahead of the clock reading.
    const long long ageNs =
        (static_cast<long long>(asked.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL + (asked.tv_nsec - st.st_mtim.tv_nsec);
    // Example: a time ending in .120000000 has a 10 ms step, so it counts as settled once asked is
    // more than 60 ms later.
    return ageNs > timeStepNs(st.st_mtim.tv_nsec) + tickNs;
}

bool FilePaths::OwnSingle(const struct stat& st)
{
    // True only for a regular file that belongs to the effective user and has a single hard link.
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

bool FilePaths::Listed::look(const std::string& path, struct stat& st)
{
    // The clock first: whatever changes the folder after this moment stamps
    // it with a later time than one that was already old now.
    ::clock_gettime(CLOCK_REALTIME, &asked);
    if (::stat(path.c_str(), &st) != 0)
        return false;
    FileFaults::coarsenTime(st);
    return true;
}

bool FilePaths::Listed::unchanged(const std::string& path, const struct stat& st) const
{
    // A listing is reused only when it was settled at take and the same path still has the same
    // device, the same inode and the same modification time to the nanosecond.
    return settled && folder == path && device == st.st_dev && inode == st.st_ino && time.tv_sec == st.st_mtim.tv_sec &&
        time.tv_nsec == st.st_mtim.tv_nsec;
}

void FilePaths::Listed::take(const std::string& path, const struct stat& st, bool keep)
{
    folder = path;
    device = st.st_dev;
    inode = st.st_ino;
    time = st.st_mtim;
    // keep false makes the next unchanged call fail. Otherwise settled depends on the asked time
    // stored by the latest look.
    settled = keep && Settled(st, asked);
}

bool FilePaths::SyncFolder(const std::string& folder, int& error)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = errno;
        return false;
    }
    // When the fault check cuts the sync short, errno may be zero; EIO is stored in that case.
    const bool synced = !FileFaults::fails(FileFaults::Flush) && ::fsync(dir) == 0;
    if (!synced)
        error = errno ? errno : EIO;
    ::close(dir);
    return synced;
}

bool FilePaths::ListFolder(const std::string& folder, std::vector<Entry>& entries, int& error)
{
    // An empty folder string lists the root.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    for (;;) {
        // readdir returns null both at the end of the folder and on an error. errno is cleared
        // first so that a nonzero value afterwards can only mean an error.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Entries are appended to whatever the vector already holds. Entries read before an error
        // stay in it even when false is returned.
        entries.push_back(Entry{entry->d_name, entry->d_type});
    }
    // errno is saved before closedir, which may change it.
    const int readError = errno;
    ::closedir(dir);
    if (readError) {
        error = readError;
        return false;
    }
    return true;
}

bool FilePaths::CanList(const std::string& folder, int& error)
{
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    ::closedir(dir);
    return true;
}

bool FilePaths::Remove(const wxString& path, int& error)
{
    std::string bytes;
    if (!Native(path, bytes, error))
        return false;
    // A file that is already gone counts as removed.
    if (::unlink(bytes.c_str()) == 0 || errno == ENOENT)
        return true;
    error = errno;
    return false;
}

// The result of posix_fadvise is not checked; the advice is only a hint to the kernel.
void FilePaths::Advise(int fd, std::int64_t offset, std::int64_t length, int advice)
{
    ::posix_fadvise(fd, off_t(offset), off_t(length), advice);
}
