#include "tags/ReplaceFile.h"

#include "tags/FileNameConv.h"

#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The file that a write to path lands in: a symbolic link is followed, so the
// user's link stays a link and the file it points to gets the new contents.
std::string writeTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return path; // a dangling link is replaced like a missing file
    return resolved;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t umaskMode()
{
    const mode_t mask = ::umask(0777);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplaceFile::ReplaceFile(const std::string& target) : m_target(writeTarget(target))
{
}

ReplaceFile::~ReplaceFile()
{
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool ReplaceFile::fail(int error)
{
    m_error = error ? error : EIO;
    return false;
}

bool ReplaceFile::create(const struct stat* like)
{
    struct stat st;
    if (::stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(EISDIR);
    // Hidden while it is written, and in the same folder: a rename within one
    // file system is atomic.
    std::string pattern = folderOf(m_target) + "/." + nameOf(m_target) + ".XXXXXX";
    if (FileFaults::fails(FileFaults::Create))
        return fail(errno);
    const int fd = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    m_temp = pattern;
    m_file.Attach(fd);
    if (like) {
        // Ownership first: changing it may clear the set-id bits of the mode.
        // Only the owner's superuser may give a file away; the group may be
        // set by any member of it. Neither is an error when refused.
        if (::fchown(fd, like->st_uid, like->st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), like->st_gid);
    }
    const mode_t mode = like ? like->st_mode & 07777 : umaskMode();
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    return true;
}

bool ReplaceFile::commit()
{
    if (!m_file.IsOpened())
        return fail(EBADF);
    // Flushed before the rename: a rename that reaches the disk before the
    // data would leave an empty file after a crash.
    if (!m_file.Sync())
        return fail(m_file.LastError());
    if (!m_file.Close())
        return fail(errno);
    if (!Rename(m_temp, m_target, m_error))
        return false;
    m_committed = true;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReplaceFile::Rename(const std::string& from, const std::string& to, int& error)
{
    if (FileFaults::fails(FileFaults::Rename) || std::rename(from.c_str(), to.c_str()) != 0) {
        error = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool ReplaceFile::RenameNoReplace(const std::string& from, const std::string& to, int& error)
{
    if (FileFaults::fails(FileFaults::Rename)) {
        error = errno;
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error == EINVAL || error == ENOSYS)
        return Rename(from, to, error);
    return false;
}
