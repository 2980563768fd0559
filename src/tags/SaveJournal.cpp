#include "tags/SaveJournal.h"

#include "tags/FileNameConv.h"
#include "tags/FileFaults.h"
#include "tags/FilePaths.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

const char Magic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '0', '1'};
const char EndMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', 'O', 'K'};
const std::size_t Chunk = 1024 * 1024;

enum RangeKind : std::uint64_t { OldBytes = 0, NewBytes = 1 };

struct Range {
    std::uint64_t kind = OldBytes;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // The bytes, when they are in memory; none for the old bytes of a whole
    // file, which are copied from it.
    const std::uint8_t* bytes = nullptr;
};

struct Header {
    std::uint64_t device = 0, inode = 0;
    std::uint64_t oldLength = 0, newLength = 0;
    // The lengths the file may have while the save is under way.
    std::uint64_t minLength = 0, maxLength = 0;
    std::vector<Range> ranges;
};

// FNV-1a, 64 bits: tells a side file cut short or damaged from a whole one.
struct Checksum {
    std::uint64_t value = 14695981039346656037ULL;
    void add(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            value ^= p[i];
            value *= 1099511628211ULL;
        }
    }
};

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::uint64_t getU64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::string headerBytes(const Header& h)
{
    std::string out(Magic, sizeof Magic);
    for (std::uint64_t v : {h.device, h.inode, h.oldLength, h.newLength, h.minLength, h.maxLength,
                            std::uint64_t(h.ranges.size())})
        putU64(out, v);
    for (const Range& r : h.ranges) {
        putU64(out, r.kind);
        putU64(out, r.offset);
        putU64(out, r.length);
    }
    return out;
}

std::string journalName(dev_t device, ino_t inode)
{
    return std::to_string(std::uint64_t(device)) + "-" + std::to_string(std::uint64_t(inode)) + ".undo";
}

// A folder of this user's own, which no one else may write: a directory, not
// a link, owned by this user, with no rights for anyone else.
bool ownFolder(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && (errno != ENOENT || ::mkdir(path.c_str(), 0700) != 0 ||
                                            ::lstat(path.c_str(), &st) != 0))
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool syncFolder(const std::string& folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = !FileFaults::fails(FileFaults::Flush) && ::fsync(dir) == 0;
    const int error = errno;
    ::close(dir);
    errno = error;
    return synced;
}

// The side files in the folder, as last listed: a load looks them up here,
// and lists the folder again only when it changed since (its modification
// time, trusted once it is older than the kernel's coarse clock tick, a few
// milliseconds: a change within the same tick could keep the time). Trusting
// it only after whole seconds had every file of a folder loaded right after
// a save list the folder again.
std::mutex g_seenMutex;
std::string g_seenFolder;
struct timespec g_seenTime = {0, 0};
bool g_seenSure = false;
std::set<std::pair<std::uint64_t, std::uint64_t>> g_seen;

void listSeen(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        g_seen.clear();
        return;
    }
    if (folder == g_seenFolder && g_seenSure && st.st_mtim.tv_sec == g_seenTime.tv_sec &&
        st.st_mtim.tv_nsec == g_seenTime.tv_nsec)
        return;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    g_seenFolder = folder;
    g_seenTime = st.st_mtim;
    const long long ageNs = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                            (now.tv_nsec - st.st_mtim.tv_nsec);
    g_seenSure = ageNs > 50LL * 1000000LL;
    g_seen.clear();
    std::vector<FilePaths::Entry> entries;
    int error = 0;
    if (!FilePaths::ListFolder(folder, entries, error))
        return;
    for (const FilePaths::Entry& entry : entries) {
        unsigned long long device = 0, inode = 0;
        char rest[8] = {};
        if (std::sscanf(entry.name.c_str(), "%llu-%llu.%5s", &device, &inode, rest) == 3 &&
            std::strcmp(rest, "undo") == 0)
            g_seen.insert({device, inode});
    }
}

// Reads and checks a side file; false when it is not whole.
bool readHeader(FileEx& journal, Header& h, wxFileOffset& dataStart)
{
    const wxFileOffset size = journal.FileLength();
    unsigned char fixed[8 + 7 * 8];
    if (size < wxFileOffset(sizeof fixed) + 16 || !journal.ReadAt(0, fixed, sizeof fixed) ||
        std::memcmp(fixed, Magic, sizeof Magic) != 0)
        return false;
    const unsigned char* p = fixed + 8;
    h.device = getU64(p);
    h.inode = getU64(p + 8);
    h.oldLength = getU64(p + 16);
    h.newLength = getU64(p + 24);
    h.minLength = getU64(p + 32);
    h.maxLength = getU64(p + 40);
    const std::uint64_t count = getU64(p + 48);
    if (count > 4 || wxFileOffset(sizeof fixed + count * 24 + 16) > size)
        return false;
    std::vector<unsigned char> ranges(std::size_t(count * 24));
    if (!ranges.empty() && !journal.ReadAt(sizeof fixed, ranges.data(), ranges.size()))
        return false;
    std::uint64_t total = sizeof fixed + count * 24 + 16;
    h.ranges.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        Range r;
        r.kind = getU64(&ranges[i * 24]);
        r.offset = getU64(&ranges[i * 24 + 8]);
        r.length = getU64(&ranges[i * 24 + 16]);
        if (r.kind > NewBytes || r.length > std::uint64_t(size) || r.offset > (1ULL << 62))
            return false;
        total += r.length;
        h.ranges.push_back(r);
    }
    if (total != std::uint64_t(size))
        return false;
    dataStart = wxFileOffset(sizeof fixed + count * 24);
    // The checksum covers everything in front of it.
    Checksum sum;
    std::vector<unsigned char> buffer(std::min<std::size_t>(Chunk, std::size_t(size)));
    for (wxFileOffset pos = 0; pos < size - 16;) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(buffer.size()), size - 16 - pos));
        if (!journal.ReadAt(pos, buffer.data(), n))
            return false;
        sum.add(buffer.data(), n);
        pos += wxFileOffset(n);
    }
    unsigned char trailer[16];
    return journal.ReadAt(size - 16, trailer, sizeof trailer) && getU64(trailer) == sum.value &&
           std::memcmp(trailer + 8, EndMagic, sizeof EndMagic) == 0;
}

// Whether the file holds every new range and has the new length.
bool holdsNew(FileEx& journal, FileEx& file, const Header& h, wxFileOffset dataStart)
{
    if (file.FileLength() != wxFileOffset(h.newLength))
        return false;
    wxFileOffset pos = dataStart;
    std::vector<unsigned char> a, b;
    for (const Range& r : h.ranges) {
        if (r.kind == NewBytes) {
            for (std::uint64_t done = 0; done < r.length;) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
                a.resize(n);
                b.resize(n);
                if (!journal.ReadAt(pos + wxFileOffset(done), a.data(), n) ||
                    !file.ReadAt(wxFileOffset(r.offset + done), b.data(), n) || a != b)
                    return false;
                done += n;
            }
        }
        pos += wxFileOffset(r.length);
    }
    return true;
}

// Writes the old ranges back, then the old length, and flushes the file.
bool putBack(FileEx& journal, FileEx& file, const Header& h, wxFileOffset dataStart)
{
    wxFileOffset pos = dataStart;
    std::vector<unsigned char> buffer;
    for (const Range& r : h.ranges) {
        if (r.kind == OldBytes) {
            for (std::uint64_t done = 0; done < r.length;) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
                buffer.resize(n);
                if (!journal.ReadAt(pos + wxFileOffset(done), buffer.data(), n) ||
                    !file.SeekTo(wxFileOffset(r.offset + done)) || !file.WriteExact(buffer.data(), n))
                    return false;
                done += n;
            }
        }
        pos += wxFileOffset(r.length);
    }
    return file.SetLength(wxFileOffset(h.oldLength)) && file.Sync();
}

enum class Outcome { None, Finished, PutBack, Stale, Failed };

// Applies the side file at journalPath to the file at path; removes it unless
// it could not be applied.
Outcome apply(const std::string& journalPath, const std::string& path, const struct stat* expected)
{
    FileEx journal;
    const int fd = ::open(journalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::None;
    journal.Attach(fd);
    struct stat js;
    // Only a side file this program made: a regular file of this user with
    // no other name.
    if (!journal.Stat(js) || !S_ISREG(js.st_mode) || js.st_uid != ::geteuid() || js.st_nlink != 1)
        return Outcome::None;
    Header h;
    wxFileOffset dataStart = 0;
    if (!readHeader(journal, h, dataStart)) {
        // Cut short while it was written: the file was not touched yet.
        ::unlink(journalPath.c_str());
        return Outcome::None;
    }
    FileEx file;
    struct stat st;
    if (!file.OpenRegular(path, true, st) || std::uint64_t(st.st_dev) != h.device ||
        std::uint64_t(st.st_ino) != h.inode || (expected && (st.st_dev != expected->st_dev ||
                                                             st.st_ino != expected->st_ino)))
        return Outcome::None;
    if (holdsNew(journal, file, h, dataStart)) {
        ::unlink(journalPath.c_str());
        return Outcome::Finished;
    }
    const std::uint64_t length = std::uint64_t(st.st_size);
    if (length < h.minLength || length > h.maxLength) {
        // Changed by something else since: the old bytes no longer fit.
        ::unlink(journalPath.c_str());
        return Outcome::Stale;
    }
    if (!putBack(journal, file, h, dataStart))
        return Outcome::Failed;
    ::unlink(journalPath.c_str());
    return Outcome::PutBack;
}

} // namespace

SaveJournal::~SaveJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string SaveJournal::Folder()
{
    return FolderMade(false);
}

std::string SaveJournal::FolderMade(bool again)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string key = std::string(state ? state : "") + '\n' + (home ? home : "");
    // Made and checked once for the environment it comes from.
    static std::mutex mutex;
    static std::string madeFor, made;
    std::lock_guard<std::mutex> lock(mutex);
    if (!made.empty() && key == madeFor && !again)
        return made;
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else if (home && home[0] == '/') {
        base = std::string(home) + "/.local";
        if (::mkdir(base.c_str(), 0755) != 0 && errno != EEXIST)
            return std::string();
        base += "/state";
    } else {
        return std::string();
    }
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    const std::string program = base + "/Mivolt";
    const std::string folder = program + "/saves";
    if (!ownFolder(program) || !ownFolder(folder))
        return std::string();
    madeFor = key;
    made = folder;
    return folder;
}

bool SaveJournal::begin(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, int& error,
                        JournalFlush flush)
{
    if (!head.needed && !end.needed)
        return true;
    std::string folder = Folder();
    if (folder.empty())
        return true;
    const wxFileOffset length = wxFileOffset(st.st_size);
    Header h;
    h.device = std::uint64_t(st.st_dev);
    h.inode = std::uint64_t(st.st_ino);
    h.oldLength = std::uint64_t(length);
    const bool grows = head.needed && head.growth() > 0;
    const wxFileOffset delta = grows ? head.growth() : 0;
    h.newLength = std::uint64_t(end.needed ? end.from + delta + wxFileOffset(end.bytes.size()) : length + delta);
    h.minLength = std::min(h.oldLength, h.newLength);
    h.maxLength = std::max(h.oldLength + std::uint64_t(delta), h.newLength);
    std::vector<std::uint8_t> oldHead, oldEnd;
    if (grows) {
        // The move touches every byte behind the tag: the whole file is kept.
        h.ranges.push_back({OldBytes, 0, std::uint64_t(length), nullptr});
    } else {
        oldHead.resize(head.needed ? std::size_t(head.to) : 0);
        oldEnd.resize(end.needed ? std::size_t(length - end.from) : 0);
        if ((!oldHead.empty() && !file.ReadAt(0, oldHead.data(), oldHead.size())) ||
            (!oldEnd.empty() && !file.ReadAt(end.from, oldEnd.data(), oldEnd.size()))) {
            error = file.LastError();
            return false;
        }
        if (head.needed)
            h.ranges.push_back({OldBytes, 0, oldHead.size(), oldHead.data()});
        if (end.needed)
            h.ranges.push_back({OldBytes, std::uint64_t(end.from), oldEnd.size(), oldEnd.data()});
    }
    if (head.needed)
        h.ranges.push_back({NewBytes, 0, head.bytes.size(), head.bytes.data()});
    if (end.needed)
        h.ranges.push_back({NewBytes, std::uint64_t(end.from + delta), end.bytes.size(), end.bytes.data()});

    FileEx out;
    if (FileFaults::fails(FileFaults::Create)) {
        error = errno;
        return false;
    }
    auto create = [&st](const std::string& in) {
        const std::string name = in + "/" + journalName(st.st_dev, st.st_ino);
        return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    };
    int fd = create(folder);
    // The folder was removed since it was made.
    if (fd < 0 && errno == ENOENT && !(folder = FolderMade(true)).empty())
        fd = create(folder);
    const std::string path = folder + "/" + journalName(st.st_dev, st.st_ino);
    if (fd < 0) {
        // Another save of the file is under way (or one left its side file,
        // which only the recovery may take away).
        error = errno == EEXIST ? EBUSY : errno;
        return false;
    }
    out.Attach(fd);
    m_path = path;
    Checksum sum;
    auto put = [&out, &sum](const void* data, std::size_t n) {
        sum.add(data, n);
        return out.WriteExact(data, n);
    };
    const std::string fixed = headerBytes(h);
    bool ok = put(fixed.data(), fixed.size());
    std::vector<std::uint8_t> buffer;
    for (const Range& r : h.ranges) {
        if (!ok)
            break;
        if (r.bytes) {
            ok = put(r.bytes, std::size_t(r.length));
            continue;
        }
        for (std::uint64_t done = 0; ok && done < r.length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
            buffer.resize(n);
            ok = file.ReadAt(wxFileOffset(r.offset + done), buffer.data(), n) && put(buffer.data(), n);
            done += n;
        }
    }
    std::string trailer;
    putU64(trailer, sum.value);
    trailer.append(EndMagic, sizeof EndMagic);
    // On the disk, name included, before the first byte of the file changes.
    ok = ok && out.WriteExact(trailer.data(), trailer.size()) &&
        (flush == JournalFlush::Later || (out.Sync() && syncFolder(folder)));
    if (!ok) {
        error = out.LastError() ? out.LastError() : (errno ? errno : EIO);
        if (!error)
            error = file.LastError();
        out.Close();
        discard();
        return false;
    }
    m_fd = out.Detach();
    return true;
}

bool SaveJournal::FlushAll(int& error)
{
    const std::string folder = Folder();
    if (folder.empty())
        return true;
    // The side files, their names and the folder: one flush of the file
    // system they are on.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = dir >= 0 && !FileFaults::fails(FileFaults::Flush) && ::syncfs(dir) == 0;
    error = ok ? 0 : (errno ? errno : EIO);
    if (dir >= 0)
        ::close(dir);
    return ok;
}

bool SaveJournal::finish(FileEx& file, int& error, JournalFlush flush)
{
    if (!active())
        return true;
    if (flush == JournalFlush::Now && !file.Sync()) {
        error = file.LastError();
        return false;
    }
    discard();
    return true;
}

void SaveJournal::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

bool SaveJournal::rollBack(FileEx& file)
{
    if (!active())
        return false;
    FileEx journal;
    journal.Attach(m_fd);
    m_fd = -1;
    Header h;
    wxFileOffset dataStart = 0;
    const bool ok = readHeader(journal, h, dataStart) && putBack(journal, file, h, dataStart);
    if (ok) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
    // Otherwise the side file stays for the next load or save.
    return ok;
}

bool SaveJournal::Recover(const std::string& path, const struct stat& st, bool forSave)
{
    const std::string folder = Folder();
    if (folder.empty())
        return false;
    if (!forSave) {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        listSeen(folder);
        if (g_seen.count({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}) == 0)
            return false;
    }
    const wxString shown = FileNameConv::Display(FileNameConv::Decode(path));
    switch (apply(folder + "/" + journalName(st.st_dev, st.st_ino), path, &st)) {
    case Outcome::PutBack:
        wxLogWarning("'%s' : a save of the file was cut short; the bytes it had overwritten were put back.", shown);
        return true;
    case Outcome::Failed:
        wxLogError("'%s' : a save of the file was cut short, and the bytes it had overwritten could not be put "
                   "back yet.",
                   shown);
        return true;
    default:
        return false;
    }
}
