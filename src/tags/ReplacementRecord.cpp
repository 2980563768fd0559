#include "tags/ReplacementRecord.h"

#include "tags/Checksum64.h"
#include "tags/FilePaths.h"
#include "tags/SaveJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

const char Magic[8] = {'M', 'V', 'T', 'E', 'M', 'P', '0', '1'};
const char NamePrefix[] = "replace-";
const char NameSuffix[] = ".temp";
// Magic, folder device and inode, the lengths of the name and of the folder,
// then those bytes and the checksum of everything before it.
const std::size_t FixedSize = sizeof Magic + 4 * 8;
const std::size_t MaxSize = FixedSize + NAME_MAX + PATH_MAX + 8;

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::uint64_t getU64(const char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// The names ReplaceFile gives its files: ".NAME.mivolt-save." and six
// letters or digits. A note naming anything else is not one of ours.
bool isTempName(const std::string& name)
{
    static const std::string mark = ".mivolt-save.";
    if (name.size() < 1 + mark.size() + 6 || name[0] != '.' || name.find('/') != std::string::npos)
        return false;
    const std::size_t at = name.size() - 6 - mark.size();
    if (name.compare(at, mark.size(), mark) != 0)
        return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool isNoteName(const std::string& name)
{
    const std::size_t prefix = sizeof NamePrefix - 1, suffix = sizeof NameSuffix - 1;
    return name.size() == prefix + 6 + suffix && name.compare(0, prefix, NamePrefix) == 0 &&
        name.compare(name.size() - suffix, suffix, NameSuffix) == 0;
}

bool lockNow(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool syncFolder(const std::string& folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

struct Note {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;
    std::string folder;
};

// Reads a whole note; false for one cut short or damaged.
bool readNote(int fd, const struct stat& st, Note& note)
{
    if (st.st_size < off_t(FixedSize + 8) || st.st_size > off_t(MaxSize))
        return false;
    std::vector<char> bytes(std::size_t(st.st_size));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()) ||
        std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return false;
    const char* p = bytes.data() + sizeof Magic;
    note.device = getU64(p);
    note.inode = getU64(p + 8);
    const std::uint64_t nameLength = getU64(p + 16), folderLength = getU64(p + 24);
    if (nameLength > NAME_MAX || folderLength > PATH_MAX || folderLength == 0 ||
        FixedSize + nameLength + folderLength + 8 != bytes.size())
        return false;
    const std::size_t sumAt = bytes.size() - 8;
    if (Checksum64::Of(bytes.data(), sumAt) != getU64(bytes.data() + sumAt))
        return false;
    note.name.assign(bytes.data() + FixedSize, std::size_t(nameLength));
    note.folder.assign(bytes.data() + FixedSize + nameLength, std::size_t(folderLength));
    return isTempName(note.name) && note.folder[0] == '/';
}

enum class Removal { Gone, NotOurs, Failed };

// Removes the file name in the folder dir when it is what a replacement
// leaves: a regular file of this user with no other name, which no save holds
// locked, still the file that was checked when its name goes. A link is never
// followed; whatever else is there stays.
Removal removeTemp(int dir, const std::string& name)
{
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Removal::Gone : errno == ELOOP ? Removal::NotOurs : Removal::Failed;
    struct stat st, named;
    Removal result = Removal::NotOurs;
    if (::fstat(fd, &st) != 0)
        result = Removal::Failed;
    else if (FilePaths::OwnSingle(st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
             ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
             named.st_ino == st.st_ino)
        result = ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT ? Removal::Gone : Removal::Failed;
    ::close(fd);
    return result;
}

bool tooOld(const struct stat& st)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec > time_t(ReplacementRecord::MaxAgeDays) * 24 * 60 * 60;
}

// Settles one note that the state folder holds: true when it stays (a save
// holds it, or its file could not be removed yet).
bool settle(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool stays = false;
    Note note;
    if (::fstat(fd, &st) != 0 || !FilePaths::OwnSingle(st)) {
        // Not one of ours: left alone.
    } else if (!lockNow(fd)) {
        stays = true; // the save runs
    } else if (!readNote(fd, st, note)) {
        // Cut short while it was written: its file was not made yet.
        ::unlink(path.c_str());
    } else {
        const int dir = ::open(note.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat folder;
        const bool there = dir >= 0 && ::fstat(dir, &folder) == 0 && std::uint64_t(folder.st_dev) == note.device &&
            std::uint64_t(folder.st_ino) == note.inode;
        // Another folder at the path, or none: the file may be back with its
        // disk.
        stays = !there || removeTemp(dir, note.name) == Removal::Failed;
        if (stays && tooOld(st))
            stays = false;
        if (!stays)
            ::unlink(path.c_str());
        if (dir >= 0)
            ::close(dir);
    }
    // The note goes before its lock does.
    ::close(fd);
    return stays;
}

// The state folder as last looked at: it is listed again only when it
// changed (its modification time, trusted once older than the coarsest step
// a file system keeps), and every time while a note stays in it (a save that ended without
// removing its note leaves the folder as it was).
std::mutex g_lookedMutex;
FilePaths::Listed g_looked;

} // namespace

ReplacementRecord::~ReplacementRecord()
{
    end();
}

bool ReplacementRecord::note(const std::string& folder, const std::string& name)
{
    if (m_fd < 0) {
        const std::string saves = SaveJournal::Folder();
        char resolved[PATH_MAX];
        struct stat st;
        if (saves.empty() || !::realpath(folder.c_str(), resolved) || ::stat(resolved, &st) != 0)
            return false;
        m_folder = resolved;
        m_device = st.st_dev;
        m_inode = st.st_ino;
        for (int attempt = 0; attempt < 10 && m_fd < 0; ++attempt) {
            std::string path = saves + "/" + NamePrefix + "XXXXXX" + NameSuffix;
            const int fd = ::mkostemps(&path[0], int(sizeof NameSuffix - 1), O_CLOEXEC);
            if (fd < 0)
                return false;
            // A listing may have taken the empty note for one cut short and
            // removed it before the lock was taken: another one then.
            struct stat own;
            if (!lockNow(fd) || ::fstat(fd, &own) != 0 || own.st_nlink == 0) {
                ::close(fd);
                continue;
            }
            m_fd = fd;
            m_path = path;
        }
        if (m_fd < 0)
            return false;
        if (!write(name) || !syncFolder(saves)) {
            end();
            return false;
        }
        return true;
    }
    if (!write(name)) {
        end();
        return false;
    }
    return true;
}

bool ReplacementRecord::write(const std::string& name)
{
    std::string bytes(Magic, sizeof Magic);
    putU64(bytes, m_device);
    putU64(bytes, m_inode);
    putU64(bytes, name.size());
    putU64(bytes, m_folder.size());
    bytes += name;
    bytes += m_folder;
    putU64(bytes, Checksum64::Of(bytes.data(), bytes.size()));
    return ::pwrite(m_fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) &&
        ::ftruncate(m_fd, off_t(bytes.size())) == 0 && ::fsync(m_fd) == 0;
}

void ReplacementRecord::end()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void ReplacementRecord::RemoveLeftovers()
{
    const std::string saves = SaveJournal::Folder();
    if (saves.empty())
        return;
    std::lock_guard<std::mutex> lock(g_lookedMutex);
    struct stat st;
    if (!g_looked.look(saves, st))
        return;
    if (g_looked.unchanged(saves, st))
        return;
    std::vector<FilePaths::Entry> entries;
    int error = 0;
    if (!FilePaths::ListFolder(saves, entries, error))
        return;
    bool stays = false;
    for (const FilePaths::Entry& entry : entries)
        if (isNoteName(entry.name) && (entry.type == DT_REG || entry.type == DT_UNKNOWN))
            stays = settle(saves + "/" + entry.name) || stays;
    g_looked.take(saves, st, !stays);
}
