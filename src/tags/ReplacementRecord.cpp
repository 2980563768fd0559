#include "tags/ReplacementRecord.h"

#include "tags/Checksum64.h"
#include "tags/FilePaths.h"
#include "tags/LookThread.h"
#include "tags/SaveJournal.h"
#include "tags/SaveJournalFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

using savejournal::Lock;
using savejournal::tryFileLock;
using savejournal::tryLock;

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
// followed; whatever else is there stays. Where the folder keeps no locks no
// save can hold one: the file is taken as a crashed save's (removing it loses
// no byte, the target is whole until the rename; a save under way at that
// moment fails at its rename and says so).
Removal removeTemp(int dir, const std::string& name)
{
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Removal::Gone : errno == ELOOP ? Removal::NotOurs : Removal::Failed;
    struct stat st, named;
    Removal result = Removal::NotOurs;
    if (::fstat(fd, &st) != 0)
        result = Removal::Failed;
    else if (FilePaths::OwnSingle(st) && tryFileLock(fd) != Lock::Held &&
             ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
             named.st_ino == st.st_ino)
        result = ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT ? Removal::Gone : Removal::Failed;
    ::close(fd);
    return result;
}

// A note as the last listing read it, by the path it has in the state folder.
struct Listed {
    std::string path;
    Note note;
    std::int64_t made = 0;
};

std::int64_t now()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t(t.tv_sec);
}

bool due(const Listed& listed)
{
    return now() - listed.made > std::int64_t(ReplacementRecord::MaxAgeDays) * 24 * 60 * 60;
}

// Reads one note of the state folder into notes: false when it must be read
// again by the next listing (a save is writing it). One cut short, whose file
// was not made yet, goes (the note before its lock); so does an empty one
// where the folder keeps no locks: note() leaves none there, and no save can
// hold one, so it is what a crash (or a version before) left.
bool listNote(const std::string& path, std::vector<Listed>& notes)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat st;
    Note note;
    bool read = true;
    if (::fstat(fd, &st) == 0 && FilePaths::OwnSingle(st)) {
        const Lock lock = tryLock(fd);
        if (readNote(fd, st, note))
            notes.push_back({path, note, std::int64_t(st.st_mtim.tv_sec)});
        else if (lock != Lock::Held)
            ::unlink(path.c_str());
        else
            read = false;
    }
    ::close(fd);
    return read;
}

// The notes of the state folder as last listed: listed again only when the
// folder changed (its modification time, trusted once old enough, see
// FilePaths::Settled) or while a note was being written. A note whose folder
// is not loaded waits here without costing a listing.
std::mutex g_notesMutex;
FilePaths::Listed g_listed;
std::vector<Listed> g_notes;
std::atomic<long> g_listings{0};
thread_local int t_listedOnce = 0;

void listNotes(const std::string& saves, const struct stat& st)
{
    ++g_listings;
    g_notes.clear();
    std::vector<FilePaths::Entry> entries;
    int error = 0;
    if (!FilePaths::ListFolder(saves, entries, error)) {
        g_listed = FilePaths::Listed();
        return;
    }
    bool read = true;
    for (const FilePaths::Entry& entry : entries)
        if (isNoteName(entry.name) && (entry.type == DT_REG || entry.type == DT_UNKNOWN))
            read = listNote(saves + "/" + entry.name, g_notes) && read;
    g_listed.take(saves, st, read);
}

// The listed notes of the folder st is the status of.
std::vector<Listed> notesOf(const struct stat& st)
{
    std::vector<Listed> notes;
    std::lock_guard<std::mutex> lock(g_notesMutex);
    for (const Listed& listed : g_notes)
        if (listed.note.device == std::uint64_t(st.st_dev) && listed.note.inode == std::uint64_t(st.st_ino))
            notes.push_back(listed);
    return notes;
}

// A note settled since the listing: not looked for again.
void forget(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_notesMutex);
    g_notes.erase(std::remove_if(g_notes.begin(), g_notes.end(), [&path](const Listed& l) { return l.path == path; }),
                  g_notes.end());
}

// Settles one listed note whose folder is open as dir (checked to be the
// note's): true when the note is gone. A note a save holds stays, and so
// does one whose file could not be removed yet (unless overdue).
bool settleIn(int dir, const struct stat& folder, const Listed& listed, bool overdue)
{
    const int fd = ::open(listed.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    Note note;
    bool gone = false;
    if (::fstat(fd, &st) == 0 && FilePaths::OwnSingle(st) && tryLock(fd) != Lock::Held && readNote(fd, st, note)) {
        const bool there = dir >= 0 && std::uint64_t(folder.st_dev) == note.device &&
            std::uint64_t(folder.st_ino) == note.inode;
        gone = (there && removeTemp(dir, note.name) != Removal::Failed) || overdue;
        if (gone)
            ::unlink(listed.path.c_str());
    }
    // The note goes before its lock does.
    ::close(fd);
    return gone;
}

// The look at the folders of notes that waited MaxAgeDays: on a thread of
// its own, holding no lock of the process (the folder may be on a disk that
// hangs). Each note goes; its file too when its folder is at its path.
LookThread& looker()
{
    static LookThread* const shared = new LookThread;
    return *shared;
}

void lookAt(const std::vector<Listed>& overdue)
{
    for (const Listed& listed : overdue) {
        const int dir = ::open(listed.note.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat folder = {};
        settleIn(dir >= 0 && ::fstat(dir, &folder) == 0 ? dir : -1, folder, listed, true);
        if (dir >= 0)
            ::close(dir);
    }
}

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
        if (!open(saves))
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

bool ReplacementRecord::open(const std::string& saves)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string path = saves + "/" + NamePrefix + "XXXXXX" + NameSuffix;
        const int fd = ::mkostemps(&path[0], int(sizeof NameSuffix - 1), O_CLOEXEC);
        if (fd < 0)
            return false;
        const Lock lock = tryLock(fd);
        // A listing may have taken the empty note for one cut short and
        // removed it before the lock was taken: another one then. Where the
        // folder keeps no locks, no note can be told from a crashed save's:
        // none is made.
        struct stat own;
        if (lock == Lock::Taken && ::fstat(fd, &own) == 0 && own.st_nlink > 0) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (lock == Lock::NoLocks)
            ::unlink(path.c_str());
        ::close(fd);
        if (lock == Lock::NoLocks)
            return false;
    }
    return false;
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

void ReplacementRecord::ListNotes()
{
    const std::string saves = SaveJournal::Folder();
    if (saves.empty() || t_listedOnce > 0)
        return;
    std::vector<Listed> overdue;
    {
        std::lock_guard<std::mutex> lock(g_notesMutex);
        struct stat st;
        if (!g_listed.look(saves, st))
            return;
        if (!g_listed.unchanged(saves, st))
            listNotes(saves, st);
        for (const Listed& listed : g_notes)
            if (due(listed))
                overdue.push_back(listed);
    }
    if (!overdue.empty())
        looker().start([overdue] { lookAt(overdue); });
}

void ReplacementRecord::RemoveLeftoversIn(const std::string& folder, const struct stat& st)
{
    const std::vector<Listed> mine = notesOf(st);
    if (mine.empty())
        return;
    // The caller's folder, checked to be the one it stat'ed.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat opened;
    if (dir >= 0 && ::fstat(dir, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
        for (const Listed& listed : mine)
            if (settleIn(dir, opened, listed, false))
                forget(listed.path);
    if (dir >= 0)
        ::close(dir);
}

void ReplacementRecord::RemoveLeftoversIn(const std::string& folder)
{
    struct stat st;
    if (NotesWait() && ::stat(folder.c_str(), &st) == 0)
        RemoveLeftoversIn(folder, st);
}

bool ReplacementRecord::NotesWait()
{
    std::lock_guard<std::mutex> lock(g_notesMutex);
    return !g_notes.empty();
}

ReplacementRecord::OneListing::OneListing()
{
    ListNotes();
    ++t_listedOnce;
}

ReplacementRecord::OneListing::~OneListing()
{
    --t_listedOnce;
}

long ReplacementRecord::TimesListed()
{
    return g_listings;
}

void ReplacementRecord::WaitForLook()
{
    looker().wait();
}
