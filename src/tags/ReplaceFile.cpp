#include "tags/ReplaceFile.h"

#include "tags/FileBlocks.h"
#include "tags/FileNameConv.h"
#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/ReplacementRecord.h"
#include "tags/SaveJournalFiles.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <time.h>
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

// Six letters or digits from the kernel's random source.
std::string randomName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // Without it, the clock and the process: unguessable enough for a
        // name that O_EXCL makes unique.
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mix = std::uint64_t(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(::getpid()) << 32 ^
            std::uint64_t(now.tv_sec);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::string name;
    for (const unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name;
}

mode_t umaskMode()
{
    const mode_t mask = ::umask(0777);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplaceFile::ReplaceFile(const std::string& target) : m_target(writeTarget(target)) {}

ReplaceFile::~ReplaceFile()
{
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
    m_record.end();
}

bool ReplaceFile::fail(int error)
{
    m_error = error ? error : EIO;
    return false;
}

std::string ReplaceFile::TempPrefix(const std::string& target)
{
    return folderOf(target) + "/." + nameOf(target) + ".mivolt-save";
}

namespace {

// A name that a replacement of target got: the prefix and six random
// characters (random), or the prefix alone (the fixed name of earlier
// versions).
bool isTempOf(const std::string& name, const std::string& prefixName, bool& random)
{
    random = false;
    if (name.compare(0, prefixName.size(), prefixName) != 0)
        return false;
    const std::size_t rest = name.size() - prefixName.size();
    if (rest == 0)
        return true;
    random = true;
    if (rest != 7 || name[prefixName.size()] != '.')
        return false;
    for (std::size_t i = prefixName.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// What a leftover's content is held against: the file it would have
// replaced, where that file's audio starts and its first bytes there. A
// replacement is the file's new ID3v2 tag followed by the same audio.
class ReplacedFile {
public:
    // Bytes of the audio that must match: enough to tell one file from
    // another, few enough to cost nothing.
    static constexpr std::size_t CompareSize = 4096;
    // What a save may add behind the audio beyond what the file holds: the
    // blocks at the end (Lyrics3 fields of up to 99999 bytes each, ID3v1).
    static constexpr wxFileOffset EndGrowth = wxFileOffset(1) << 20;

    explicit ReplacedFile(const std::string& path) : m_path(path) {}

    // Whether the file at fd, open and locked, begins with an ID3v2 tag and
    // then the audio of this file, and is no larger than a save could have
    // made it.
    bool isReplacementIn(int fd, const struct stat& st)
    {
        if (!read())
            return false;
        FileEx leftover;
        leftover.Attach(fd);
        const wxFileOffset tagEnd = FileBlocks::Id3v2DeclaredEnd(leftover);
        std::vector<char> bytes(m_audioStart.size());
        const bool matches = tagEnd > 0 && wxFileOffset(st.st_size) <= tagEnd + m_audioSize + EndGrowth &&
            leftover.ReadAt(tagEnd, bytes.data(), bytes.size()) && bytes == m_audioStart;
        leftover.Detach();
        return matches;
    }

private:
    bool read()
    {
        if (m_tried)
            return m_read;
        m_tried = true;
        FileEx file;
        struct stat st;
        if (!file.OpenRegular(m_path, false, st))
            return false;
        const wxFileOffset length = wxFileOffset(st.st_size);
        const wxFileOffset audio = std::min(FileBlocks::Id3v2DeclaredEnd(file), length);
        m_audioSize = length - audio;
        m_audioStart.resize(std::size_t(std::min<wxFileOffset>(m_audioSize, wxFileOffset(CompareSize))));
        m_read = file.ReadAt(audio, m_audioStart.data(), m_audioStart.size());
        return m_read;
    }

    const std::string m_path;
    bool m_tried = false;
    bool m_read = false;
    wxFileOffset m_audioSize = 0;
    std::vector<char> m_audioStart;
};

// Removes one leftover at path when it is provably a replacement that a save
// of this user left: a regular file of this user with no other name, which no
// save holds locked, whose content is the target's with a new tag (see
// ReplacedFile), still the file that was checked when it is unlinked. An empty
// file under a name of the random form (random) is one too: a save killed
// right after it made the file, with no note (see ReplacementRecord), leaves
// it so, and removing an empty file loses no byte, whoever made it; at worst
// a save of another instance that made it that instant fails at its rename
// and says so. Where the folder keeps no locks, no save can hold one.
bool removeIfLeftover(const std::string& path, bool random, ReplacedFile& target, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOENT;
    }
    struct stat st, named;
    bool removed = false;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!FilePaths::OwnSingle(st))
        error = EEXIST;
    else if (savejournal::tryFileLock(fd) == savejournal::Lock::Held)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (!(random && st.st_size == 0) && !target.isReplacementIn(fd, st))
        error = EEXIST; // a file of the user's that is named so
    else if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
        error = EBUSY; // renamed or replaced meanwhile
    else if (::unlink(path.c_str()) != 0)
        error = errno;
    else
        removed = true;
    ::close(fd);
    return removed;
}

} // namespace

namespace {

// The names in the folder last listed that may be leftovers of a save: "Save
// all" saves many files of one folder, and listing a folder of thousands of
// files for each of them made it slower with the square of their number. The
// folder is listed again when it changed (another folder at the path, or
// another modification time), and every time while its time is too recent
// to be trusted.
struct LeftoverNames {
    FilePaths::Listed listed;
    std::vector<FilePaths::Entry> names;
};
std::mutex g_leftoverMutex;
LeftoverNames g_leftovers;

bool leftoverNames(const std::string& folder, std::vector<FilePaths::Entry>& names, int& error)
{
    std::lock_guard<std::mutex> lock(g_leftoverMutex);
    LeftoverNames& known = g_leftovers;
    struct stat st;
    if (!known.listed.look(folder, st)) {
        error = errno;
        return false;
    }
    if (known.listed.unchanged(folder, st)) {
        names = known.names;
        return true;
    }
    std::vector<FilePaths::Entry> entries;
    if (!FilePaths::ListFolder(folder, entries, error))
        return false;
    names.clear();
    for (FilePaths::Entry& entry : entries)
        if (entry.name.find(".mivolt-save") != std::string::npos)
            names.push_back(std::move(entry));
    known.listed.take(folder, st);
    known.names = names;
    return true;
}

} // namespace

bool ReplaceFile::RemoveLeftover(const std::string& target, int& error)
{
    const std::string folder = folderOf(target);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    // What the noted saves left in this folder, whatever it holds; notes of
    // other folders wait for theirs.
    ReplacementRecord::ListNotes();
    ReplacementRecord::RemoveLeftoversIn(folder, st);
    const std::string prefixName = "." + nameOf(target) + ".mivolt-save";
    std::vector<FilePaths::Entry> entries;
    if (!leftoverNames(folder, entries, error))
        return false;
    ReplacedFile replaced(target);
    bool all = true;
    for (const FilePaths::Entry& entry : entries) {
        // Links and folders are never ours; the type is checked again on the
        // open file.
        bool random = false;
        if (!isTempOf(entry.name, prefixName, random) || (entry.type != DT_REG && entry.type != DT_UNKNOWN))
            continue;
        int one = 0;
        if (!removeIfLeftover(folder + "/" + entry.name, random, replaced, one)) {
            error = one;
            all = false;
        }
    }
    return all;
}

bool ReplaceFile::create(const struct stat* like)
{
    struct stat st;
    if (::stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(EISDIR);
    if (!openUnnamed() && (m_error || !openNamed()))
        return false;
    // Held until the file is renamed: a save of the same file meanwhile must
    // not take it for the leftover of a crash. Where the folder keeps no
    // locks none can be held, and a leftover is told by what it holds.
    if (savejournal::tryFileLock(m_file.fd()) == savejournal::Lock::Held)
        return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (like) {
        // Ownership first: changing it may clear the set-id bits of the mode.
        // Only the owner's superuser may give a file away; the group may be
        // set by any member of it. Neither is an error when refused.
        if (::fchown(m_file.fd(), like->st_uid, like->st_gid) != 0)
            (void)!::fchown(m_file.fd(), uid_t(-1), like->st_gid);
    }
    const mode_t mode = like ? like->st_mode & 07777 : umaskMode();
    if (::fchmod(m_file.fd(), mode) != 0)
        return fail(errno);
    return true;
}

bool ReplaceFile::openUnnamed()
{
    // Without a name until it is complete and flushed (see nameUnnamed): a
    // crash before that leaves nothing in the folder. The name is then made
    // by a link of the descriptor's /proc entry (AT_EMPTY_PATH needs a
    // privilege), so both must be there; a file system that makes no unnamed
    // files, or a kernel that knows none, gets a named one.
    if (FileFaults::unnamedRefused() || ::access("/proc/self/fd", X_OK) != 0)
        return false;
    if (FileFaults::fails(FileFaults::Create))
        return fail(errno);
    const int fd = ::open(folderOf(m_target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && fail(errno);
    m_file.Attach(fd);
    return true;
}

bool ReplaceFile::openNamed()
{
    // Hidden while it is written, and in the same folder: a rename within one
    // file system is atomic. A name no one can guess: whatever another user
    // put in the folder under a name like ours neither blocks the save nor is
    // written through (O_EXCL never follows a link).
    const std::string prefix = TempPrefix(m_target);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string temp = prefix + "." + randomName();
        struct stat taken;
        if (::lstat(temp.c_str(), &taken) == 0)
            continue;
        // Noted in the state folder before it exists: whatever a crash leaves
        // of it, the next save or load knows it for the program's own. Where
        // nothing can be noted, only its content can tell that.
        m_record.note(folderOf(m_target), nameOf(temp));
        if (FileFaults::fails(FileFaults::Create))
            return fail(errno);
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
        if (fd >= 0)
            m_temp = temp;
    }
    if (fd < 0)
        return fail(EEXIST);
    m_file.Attach(fd);
    return true;
}

bool ReplaceFile::nameUnnamed()
{
    // Noted before it has a name, as a named one is before it exists: a
    // crash between the link and the rename leaves a whole new file, which
    // the next load of its folder removes.
    const std::string prefix = TempPrefix(m_target);
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.fd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = prefix + "." + randomName();
        m_record.note(folderOf(m_target), nameOf(temp));
        if (FileFaults::fails(FileFaults::Create))
            return fail(errno);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = temp;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

void ReplaceFile::expect(const struct stat& st)
{
    m_expected = true;
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

bool ReplaceFile::commit()
{
    if (!m_file.IsOpened())
        return fail(EBADF);
    // Flushed before the rename: a rename that reaches the disk before the
    // data would leave an empty file after a crash.
    if (!m_file.Sync())
        return fail(m_file.LastError());
    // The file that was checked, and no other: a file put in its place since
    // (or a link moved to another one) is not replaced.
    struct stat now;
    if (m_expected && (::lstat(m_target.c_str(), &now) != 0 || now.st_dev != m_device || now.st_ino != m_inode))
        return fail(ESTALE);
    if (m_temp.empty() && !nameUnnamed())
        return false;
    // Renamed while it is still open and locked (see create). Its bytes are on
    // the disk: closing it afterwards cannot lose any.
    if (!Rename(m_temp, m_target, m_error))
        return false;
    m_committed = true;
    m_file.Close();
    // The rename itself reaches the disk with the folder; then the temporary
    // name is gone for good and so goes its note.
    int error = 0;
    const bool synced = FilePaths::SyncFolder(folderOf(m_target), error);
    m_record.end();
    return synced || fail(error);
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
