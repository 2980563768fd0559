#include "tags/UserFile.h"

#include "tags/FileEx.h"
#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/FileNameConv.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool fail(int& error, int cause)
{
    error = cause ? cause : EIO;
    return false;
}

// What a name that is not a regular file is refused with.
int refusal(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return EINVAL;
}

// Reads the umask from the kernel's status of the process, which leaves it as
// it is; only where that is missing is it set and put back, once.
mode_t readUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        bool found = false;
        unsigned long mask = 0;
        while (!found && std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                char* end = nullptr;
                mask = std::strtoul(line + 6, &end, 8);
                found = end != line + 6;
            }
        std::fclose(status);
        if (found)
            return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

std::atomic<int> g_umask{-1};

// Read when the program's libraries are loaded, before any thread runs.
[[maybe_unused]] const mode_t g_umaskAtStart = UserFile::Umask();

// The new file under a temporary name in the target's folder, removed unless
// it took the target's name.
class TempFile {
public:
    ~TempFile()
    {
        if (file.IsOpened())
            file.Close();
        if (!path.empty() && !named)
            ::unlink(path.c_str());
    }

    bool create(const std::string& target, int& error)
    {
        // A fixed short name: the target's own may already be as long as a
        // name can be.
        std::string pattern = folderOf(target) + "/.mivolt-new-XXXXXX";
        if (FileFaults::fails(FileFaults::Create))
            return fail(error, errno);
        const int fd = ::mkostemp(&pattern[0], O_CLOEXEC);
        if (fd < 0)
            return fail(error, errno);
        path = pattern;
        file.Attach(fd);
        return true;
    }

    // Flushes and closes the file; false with the cause.
    bool finish(int& error)
    {
        if (!file.Sync())
            return fail(error, file.LastError());
        if (!file.Close())
            return fail(error, errno);
        return true;
    }

    std::string path;
    FileEx file;
    bool named = false;
};

// Gives from the name to, where no entry has that name.
bool renameNoReplace(const std::string& from, const std::string& to, int& error)
{
    if (FileFaults::fails(FileFaults::Rename))
        return fail(error, errno);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int cause = errno;
    if (cause != EINVAL && cause != ENOSYS && cause != EOPNOTSUPP)
        return fail(error, cause);
    // A file system without the flag: a second name for the file, which link
    // gives only where none exists, then the temporary name goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return fail(error, errno);
    ::unlink(from.c_str());
    return true;
}

// The rename reaches the disk with its folder.
void syncFolder(const std::string& target)
{
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Writes a file at target: fill puts the bytes into the temporary file, mode is
// the new file's (the replaced file keeps its own).
bool writeFile(const std::string& target, UserFile::Existing existing, mode_t mode,
               const std::function<bool(FileEx&, int&)>& fill, int& error)
{
    struct stat old;
    bool replacing = false;
    if (::lstat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return fail(error, refusal(old));
        if (existing == UserFile::NewOnly)
            return fail(error, EEXIST);
        replacing = true;
    } else if (errno != ENOENT) {
        return fail(error, errno);
    }

    TempFile temp;
    // The file class reports its own failures; the caller says what failed.
    wxLogNull quiet;
    if (!temp.create(target, error))
        return false;
    const int fd = temp.file.fd();
    if (replacing) {
        // Ownership first: changing it may clear the set-id bits of the mode.
        // Only the superuser may give a file away; the group may be set by any
        // member of it. Neither is an error when refused.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), old.st_gid);
        mode = old.st_mode & 07777;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(error, errno);
    if (!fill(temp.file, error) || !temp.finish(error))
        return false;

    if (replacing) {
        // Only a regular file is replaced: whatever took its place meanwhile
        // is refused, and a name that is free now is taken as a new one.
        struct stat now;
        if (::lstat(target.c_str(), &now) == 0) {
            if (!S_ISREG(now.st_mode))
                return fail(error, refusal(now));
            // rename replaces the name itself, never what a link there names.
            if (FileFaults::fails(FileFaults::Rename) || ::rename(temp.path.c_str(), target.c_str()) != 0)
                return fail(error, errno);
        } else if (!renameNoReplace(temp.path, target, error)) {
            return false;
        }
    } else if (!renameNoReplace(temp.path, target, error)) {
        return false;
    }
    temp.named = true;
    syncFolder(target);
    return true;
}

bool native(const wxString& path, std::string& bytes, int& error)
{
    return FilePaths::Native(path, bytes, error);
}

} // namespace

bool UserFile::Write(const wxString& path, const void* data, std::size_t size, Existing existing, int& error)
{
    std::string target;
    if (!native(path, target, error))
        return false;
    return writeFile(target, existing, 0666 & ~Umask(),
                     [&](FileEx& file, int& err) { return file.WriteExact(data, size) || fail(err, file.LastError()); },
                     error);
}

bool UserFile::WriteFree(const wxString& folder, const wxString& name, const wxString& ext, const void* data,
                         std::size_t size, wxString& written, int& error)
{
    const wxString dot = ext.empty() ? wxString() : "." + ext;
    const wxString base = folder.EndsWith("/") ? folder : folder + "/";
    // Bounded: a folder cannot hold that many namesakes of one file.
    for (int n = 1; n < 10000; ++n) {
        const wxString path = base + (n == 1 ? name : wxString::Format("%s (%d)", name, n)) + dot;
        int cause = 0;
        if (Write(path, data, size, NewOnly, cause)) {
            written = path;
            return true;
        }
        // Any entry of that name, a link or a folder as well, is passed by.
        if (cause != EEXIST && cause != ELOOP && cause != EISDIR && cause != EINVAL)
            return fail(error, cause);
    }
    return fail(error, EEXIST);
}

bool UserFile::Copy(const wxString& source, const wxString& path, int& error)
{
    std::string from, target;
    if (!native(source, from, error) || !native(path, target, error))
        return false;
    FileEx in;
    struct stat st;
    if (!in.OpenRegular(from, false, st))
        return fail(error, in.LastError());
    const wxFileOffset size = wxFileOffset(st.st_size);
    return writeFile(target, NewOnly, st.st_mode & 0777 & ~Umask(),
                     [&](FileEx& out, int& err) { return out.CopyFrom(in, 0, size) || fail(err, out.LastError()); },
                     error);
}

wxString UserFile::Explain(int error)
{
    switch (error) {
    case EEXIST:
        return "a file of that name exists already";
    case ELOOP:
        return "that name is a symbolic link, which is never written through";
    case EISDIR:
        return "that name is a folder";
    case EINVAL:
        return "that name is not a regular file";
    default:
        return wxSysErrorMsgStr(error ? error : EIO);
    }
}

mode_t UserFile::Umask()
{
    int mask = g_umask.load();
    if (mask < 0) {
        mask = int(readUmask());
        g_umask.store(mask);
    }
    return mode_t(mask);
}

void UserFile::SetUmask(mode_t mask)
{
    g_umask.store(int(mask & 0777));
}
