#include "tags/SaveJournal.h"

#include "tags/Checksum64.h"
#include "tags/FileNameConv.h"
#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/SaveBatch.h"
#include "tags/SaveJournalGroup.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// The side files in the state folder, as a listing found them, by the device
// and inode of the file each may belong to: the file a side file of its own
// or a live record of a group's was made for, and the file now at the path it
// recorded (a disk mounted again may give its files other numbers). Where
// each record lies: its side file, and where it starts in a group's.
struct SaveJournalSeen {
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Record {
        std::string journal;
        std::uint64_t base = 0;
        bool inGroup = false;
    };
    std::set<Key> files;
    std::map<Key, std::vector<Record>> records;

    void add(const Key& key, const Record& record)
    {
        files.insert(key);
        std::vector<Record>& found = records[key];
        for (const Record& r : found)
            if (r.journal == record.journal && r.base == record.base)
                return;
        found.push_back(record);
    }
};

namespace {

const char Magic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '0', '3'};
// The format before, the same but summed byte by byte (FNV-1a): a save cut
// short by a build that wrote it is still put back by this one.
const char ByteSummedMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '0', '2'};
const char EndMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', 'O', 'K'};
const std::size_t Chunk = 1024 * 1024;
// The unit of the content check of the blocks behind the audio (and of a
// save that moves the audio): each block the save writes holds its old or
// its new bytes.
const std::uint64_t Block = 4096;
// The runs of old and new bytes one block may hold: a write cut short, and
// the putting back of the old bytes cut short in turn.
const int MaxRuns = 4;
// The audio a save in place does not write, checked at both of its ends.
const std::uint64_t Checked = 4096;
// What one save can write: an ID3v2 tag (28-bit size, header and footer) at
// the head, the blocks behind the audio (Lyrics3 and ID3v1) at the end.
const std::uint64_t MaxHead = (1ULL << 28) + 20;
const std::uint64_t MaxEnd = 4ULL * 1024 * 1024;
const std::uint64_t MaxLength = 1ULL << 50;
const std::uint64_t MaxPath = PATH_MAX;

// The new tag written in place is not kept whole: a checksum of each of its
// 512-byte sectors (the file's offsets) tells whether a sector holds it.
// Old bytes are kept whole, as they are what a recovery puts back. A write
// that a crash cuts short leaves whole sectors: the kernel stops a write
// only between pages, and a disk writes a sector whole.
const std::uint64_t Sector = 512;

enum RangeKind : std::uint64_t { OldBytes = 0, NewBytes = 1, NewSectorSums = 2 };

struct Range {
    std::uint64_t kind = OldBytes;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // What the side file holds of the range (the bytes, or the sums of
    // NewSectorSums), when it is in memory; none for the old bytes of a
    // whole file, which are copied from it.
    const std::uint8_t* bytes = nullptr;
    // Where they lie in the side file (when read back).
    std::uint64_t at = 0;
};

// The fields in front of the ranges, in this order, each 8 bytes (little
// endian) behind the magic.
enum Field {
    Device,
    Inode,
    HasBirth,
    BirthSec,
    BirthNsec,
    OldLength,
    NewLength,
    Delta, // the growth of a save that moves the audio; 0 in place
    HeadTo, // the old tag's room: the head range
    EndFrom, // where the end range starts (the old length without one)
    Check1From,
    Check1Length,
    Check1Sum,
    Check2From,
    Check2Length,
    Check2Sum,
    PathLength,
    RangeCount,
    FieldCount
};
const std::size_t FixedSize = sizeof Magic + FieldCount * 8;

// The bytes a range takes in a side file.
std::uint64_t stored(const Range& r)
{
    return r.kind == NewSectorSums ? (r.length + Sector - 1) / Sector * 8 : r.length;
}

struct Header {
    // Written by the build before (ByteSummedMagic).
    bool byteSummed = false;
    std::uint64_t f[FieldCount] = {};
    std::string path;
    std::vector<Range> ranges;
};

// Tells a side file cut short or damaged from a whole one, and the audio a
// save did not write from audio changed since.
struct Checksum {
    explicit Checksum(bool byteSummed = false) : byteSummed(byteSummed) {}
    void add(const void* data, std::size_t n)
    {
        if (!byteSummed) {
            fast.add(data, n);
            return;
        }
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            fnv ^= p[i];
            fnv *= 1099511628211ULL;
        }
    }
    std::uint64_t value() const { return byteSummed ? fnv : fast.value(); }

    bool byteSummed;
    Checksum64 fast;
    std::uint64_t fnv = 14695981039346656037ULL;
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
    for (std::uint64_t v : h.f)
        putU64(out, v);
    out += h.path;
    for (const Range& r : h.ranges) {
        putU64(out, r.kind);
        putU64(out, r.offset);
        putU64(out, r.length);
    }
    return out;
}

// The name of the side file of a save of the file of this device and inode:
// "DEVICE-INODE.undo", or, while one of that name waits for another file of
// the same numbers (on a disk away), "DEVICE-INODE-K.undo".
std::string journalName(std::uint64_t device, std::uint64_t inode, unsigned k = 0)
{
    return std::to_string(device) + "-" + std::to_string(inode) + (k ? "-" + std::to_string(k) : std::string()) +
        ".undo";
}
const unsigned JournalNames = 64;

bool isJournalName(const std::string& name, unsigned long long& device, unsigned long long& inode)
{
    unsigned long long k = 0;
    char rest[8] = {};
    if (std::sscanf(name.c_str(), "%llu-%llu.%5s", &device, &inode, rest) == 3)
        return name == journalName(device, inode);
    return std::sscanf(name.c_str(), "%llu-%llu-%llu.%5s", &device, &inode, &k, rest) == 4 && k > 0 &&
        k < JournalNames && name == journalName(device, inode, unsigned(k));
}

// The birth time of an open file, where the file system keeps one.
bool birthTime(int fd, std::uint64_t& sec, std::uint64_t& nsec)
{
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return false;
    sec = std::uint64_t(sx.stx_btime.tv_sec);
    nsec = sx.stx_btime.tv_nsec;
    return true;
}

// Takes the write lock of an open file without waiting: false when another
// open file holds it. A file system that keeps no locks (some network and
// user-space ones) gives none to take: true, as a save cannot be refused for it.
bool lockNow(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS;
}

// A folder of this user's own, which no one else may write: a directory, not
// a link, owned by this user, with no rights for anyone else.
bool ownFolder(const std::string& path, std::string* why)
{
    struct stat st;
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

bool validRanges(const Header& h, std::uint64_t& dataSize);
// Where a side file's record lies: the whole of a side file of its own, or one
// record of a group's side file (SaveJournalGroup), which starts at base and
// may be followed by others.
struct Place {
    std::uint64_t base = 0;
    bool inGroup = false;
};

bool readHeader(FileEx& journal, Header& h, std::uint64_t& dataStart, const Place& place = Place());
bool readFields(FileEx& journal, const Place& place, Header& h, std::uint64_t& dataStart, std::uint64_t& size,
                bool& dead);

// Opens a side file this program made: a regular file of this user with no
// other name. Not one of ours: -1.
int openOwn(const std::string& journalPath, FileEx& journal)
{
    const int fd = ::open(journalPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    journal.Attach(fd);
    struct stat js;
    if (!journal.Stat(js) || !FilePaths::OwnSingle(js)) {
        journal.Close();
        return -1;
    }
    return fd;
}

// A record whose file is not found (a disk not mounted, a folder renamed or
// moved where no folder is loaded: neither can be told from a file deleted)
// waits this long for a load of its file; then it is set aside. What was set
// aside is kept as long, and no more than MaxSetAsideBytes of it.
const std::int64_t KeepSeconds = 30LL * 24 * 60 * 60;
const std::uint64_t MaxSetAsideBytes = 512ULL << 20;
const char AsideEnd[] = ".set-aside";

// Whether a side file was made more than KeepSeconds ago: at its birth time
// where the file system keeps one, else at its modification time; the earlier
// of the two, as a side file is written when it is made (a group's also when
// a record is marked dead) and never before.
bool expired(int fd, const struct stat& st)
{
    std::int64_t made = std::int64_t(st.st_mtim.tv_sec);
    std::uint64_t sec = 0, nsec = 0;
    if (birthTime(fd, sec, nsec))
        made = std::min(made, std::int64_t(sec));
    return std::int64_t(::time(nullptr)) - made > KeepSeconds;
}

// Whether the file of status st (fd: open on it, or -1) is the one a side
// file's record was made for: the same device, inode and, where both keep
// one, birth time.
bool madeFor(const Header& h, const struct stat& st, int fd)
{
    std::uint64_t sec = 0, nsec = 0;
    return std::uint64_t(st.st_dev) == h.f[Device] && std::uint64_t(st.st_ino) == h.f[Inode] &&
        !(h.f[HasBirth] && fd >= 0 && birthTime(fd, sec, nsec) && (sec != h.f[BirthSec] || nsec != h.f[BirthNsec]));
}

// What is at the path a record's file had: its file (see isItsFile), no
// file, or another one.
enum class AtPath { ItsFile, Nothing, Another };
AtPath atItsPath(FileEx& journal, const Header& h);

// Notes a record in seen for the file it was made for and, when that is
// another one, for the file now at the path it recorded: a disk mounted
// again may number its files anew (FAT and exFAT do at every mount), or come
// back under another device number.
void note(const Header& h, const SaveJournalSeen::Record& record, SaveJournalSeen& seen)
{
    seen.add({h.f[Device], h.f[Inode]}, record);
    struct stat st;
    if (!h.path.empty() && ::stat(h.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        seen.add({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}, record);
}

wxString shownPath(const std::string& path)
{
    return FileNameConv::Display(FileNameConv::Decode(path));
}

// The names a side file of base (a path ending in ".undo") may be kept under
// for the user: "BASE.undo.set-aside", or, when that is taken (what was set
// aside before for another file of the same numbers stays), "BASE-K.undo.set-aside".
std::string asideName(const std::string& base, int k)
{
    if (k == 0)
        return base + AsideEnd;
    return base.substr(0, base.size() - 5) + "-" + std::to_string(k) + ".undo" + AsideEnd;
}
const int AsideNames = 64;

// Renames a side file to the name it is kept under for the user, dated now:
// what is kept is counted from when it was set aside. Never over another
// file. "" when it stays.
std::string renameAside(const std::string& journalPath)
{
    for (int k = 0; k < AsideNames; ++k) {
        const std::string aside = asideName(journalPath, k);
        int renamed = ::renameat2(AT_FDCWD, journalPath.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing.
            struct stat st;
            if (::lstat(aside.c_str(), &st) == 0)
                continue;
            renamed = ::rename(journalPath.c_str(), aside.c_str());
        }
        if (renamed == 0) {
            ::utimensat(AT_FDCWD, aside.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

void sayNotFound(const std::string& path, const std::string& aside, AtPath at)
{
    if (at == AtPath::Another)
        wxLogWarning("a save of '%s' was cut short, and the file has not been found for 30 days since: the file at "
                     "that path holds other bytes and was left as it is. The bytes the save had overwritten are kept "
                     "in '%s'.",
                     shownPath(path), shownPath(aside));
    else
        wxLogWarning("a save of '%s' was cut short, and the file has not been found for 30 days since; the bytes the "
                     "save had overwritten are kept in '%s'.",
                     shownPath(path), shownPath(aside));
}

std::string setAsideRecord(FileEx& journal, const std::string& journalPath, const Place& place, const Header& h);

// A side file of its own the listing found (named after the device and
// inode of its file: named), noted in seen. It is kept while its file is not
// at its path: the load of its file applies it, wherever the file now lies.
// One whose file was not found for KeepSeconds is set aside; one whose file
// is there waits for its load.
void listOwn(const std::string& journalPath, const SaveJournalSeen::Key& named, SaveJournalSeen& seen)
{
    FileEx journal;
    struct stat js;
    const int fd = openOwn(journalPath, journal);
    if (fd < 0 || !journal.Stat(js))
        return;
    Header h;
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    // Only its header is read; one being written gives none yet.
    const bool known = readFields(journal, Place(), h, dataStart, size, dead);
    if (expired(fd, js) && lockNow(fd)) {
        if (!readHeader(journal, h, dataStart)) {
            // Cut short while it was written: its file was not touched.
            ::unlink(journalPath.c_str());
            return;
        }
        const AtPath at = atItsPath(journal, h);
        if (at != AtPath::ItsFile) {
            const std::string aside = renameAside(journalPath);
            if (!aside.empty()) {
                sayNotFound(h.path, aside, at);
                return;
            }
        }
    }
    const SaveJournalSeen::Record record{journalPath, 0, false};
    seen.add(named, record);
    if (known)
        note(h, record, seen);
}

// What one "Save all" group can write into its side file: a record for each
// of at most SaveBatchLimits::files files, holding their old tags and the
// sums of the new ones (8 bytes for each 512), less than journalBytes of them
// before the last file added and that file's tags, each record with its
// header, path and trailer. A larger file (not read at all) or one with more
// records is no group's: it is set aside, none of its records applied.
const std::size_t MaxRecords = SaveBatchLimits().files;

std::uint64_t maxGroupSize()
{
    const SaveBatchLimits limits;
    const std::uint64_t tags = limits.journalBytes + 2 * MaxHead + 2 * MaxEnd;
    return tags + tags / 64 + limits.files * (FixedSize + MaxPath + 4 * 24 + 16 + 8);
}

// What this process knows of a group's side file. use is held around every
// use of the file's lock by this process: the lock belongs to an open file,
// so two threads of this process that each opened the side file would shut
// each other out, and a load would leave a record alone as if a batch held
// it. live: where the records that the last listing found live start; sure
// when that listing held the lock (no batch adds records after it), so that
// a record settled needs no new reading of the others. damaged: the file
// could not be read whole; it is set aside rather than removed.
struct GroupState {
    std::mutex use;
    std::set<std::uint64_t> live;
    bool sure = false;
    bool damaged = false;
    // The file systems flushed since the last listing (flushSettled).
    std::set<std::uint64_t> flushed;
};

std::shared_ptr<GroupState> groupState(const std::string& journalPath)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<GroupState>> states;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<GroupState>& state = states[journalPath];
    if (!state)
        state = std::make_shared<GroupState>();
    return state;
}

// The records of a group's side file, as read once.
struct GroupRecords {
    std::vector<std::pair<Place, Header>> live;
    // A stretch that is no whole record, with a record behind it, or that a
    // record being written cannot leave.
    bool damaged = false;
    // More records than a group has.
    bool tooMany = false;
};

// Whether a whole live record starts at place (its checksum read, at the cost
// of budget).
bool wholeRecordAt(FileEx& journal, const Place& place, std::uint64_t& budget)
{
    // What reading its header may cost.
    const std::uint64_t header = FixedSize + MaxPath + 4 * 24;
    if (budget < header)
        return false;
    budget -= header;
    Header h;
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    if (!readFields(journal, place, h, dataStart, size, dead) || dead || size > budget)
        return false;
    budget -= size;
    return readHeader(journal, h, dataStart, place);
}

// Where the next whole live record starts from "from" on; length when there
// is none (or when budget ran out looking).
std::uint64_t findRecord(FileEx& journal, std::uint64_t from, std::uint64_t length, std::uint64_t& budget)
{
    std::vector<unsigned char> buffer;
    Place place;
    place.inGroup = true;
    while (from + sizeof Magic <= length) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, length - from));
        if (n > budget)
            return length;
        budget -= n;
        buffer.resize(n);
        if (!journal.ReadAt(wxFileOffset(from), buffer.data(), n))
            return length;
        for (std::size_t i = 0; i + sizeof Magic <= n; ++i) {
            const void* hit = std::memchr(buffer.data() + i, Magic[0], n - sizeof Magic + 1 - i);
            if (!hit)
                break;
            i = std::size_t(static_cast<const unsigned char*>(hit) - buffer.data());
            place.base = from + i;
            if (std::memcmp(buffer.data() + i, Magic, sizeof Magic) == 0 && wholeRecordAt(journal, place, budget))
                return place.base;
        }
        if (n < sizeof Magic)
            break;
        from += n - sizeof Magic + 1;
    }
    return length;
}

// Whether the bytes at pos start as a record being written does: its magic
// (its header is written at once), or nothing yet.
bool startsAsRecord(FileEx& journal, std::uint64_t pos, std::uint64_t length)
{
    unsigned char head[sizeof Magic] = {};
    if (length - pos < sizeof head)
        return true;
    if (!journal.ReadAt(wxFileOffset(pos), head, sizeof head))
        return false;
    static const unsigned char none[sizeof Magic] = {};
    return std::memcmp(head, Magic, sizeof head) == 0 || std::memcmp(head, none, sizeof head) == 0;
}

// Reads the records of a group's side file of length bytes, each once: whole
// (checked) ones only when checked is set, else any whose header reads, up to
// the first that does not (a batch under way writes it). Behind a stretch
// that is no whole record the next one is looked for: behind a record whose
// checksum fails, at its end, else by its magic. A record cut short at the end
// while it was written (nothing of its file was written yet) is no damage.
void readGroup(FileEx& journal, std::uint64_t length, bool checked, GroupRecords& out)
{
    Place place;
    place.inGroup = true;
    // What looking behind damage may read: a few times the file.
    std::uint64_t budget = 2 * length + Chunk;
    std::size_t count = 0;
    while (place.base < length) {
        Header h;
        std::uint64_t dataStart = 0, size = 0;
        bool dead = false;
        const bool fields = readFields(journal, place, h, dataStart, size, dead);
        if (fields && (dead || !checked || readHeader(journal, h, dataStart, place))) {
            if (++count > MaxRecords) {
                out.tooMany = true;
                return;
            }
            if (!dead)
                out.live.push_back({place, h});
            place.base += size;
            continue;
        }
        if (!checked)
            return;
        Place behind = place;
        behind.base += size;
        const std::uint64_t next = fields && size > 0 && behind.base < length && wholeRecordAt(journal, behind, budget)
            ? behind.base
            : findRecord(journal, place.base + 1, length, budget);
        if (next >= length) {
            out.damaged = out.damaged || !startsAsRecord(journal, place.base, length);
            return;
        }
        out.damaged = true;
        place.base = next;
    }
}

// A group's side file whose records are all settled: removed, or, when it
// could not be read whole, set aside for the user with a message.
void endGroup(const std::string& journalPath, GroupState& state)
{
    if (state.damaged) {
        const std::string aside = renameAside(journalPath);
        if (!aside.empty())
            wxLogWarning("the record of saves that were cut short, '%s', could not be read whole; it was kept as "
                         "'%s', with the bytes those saves had overwritten.",
                         shownPath(journalPath), shownPath(aside));
    } else {
        ::unlink(journalPath.c_str());
    }
    state.live.clear();
    state.sure = false;
    state.damaged = false;
    state.flushed.clear();
}

// The record at place has left the group's live ones (settled, or marked dead
// by another process): the group's side file goes with its last live record.
void forget(FileEx& journal, const std::string& journalPath, const Place& place, GroupState& state)
{
    bool live = true;
    if (state.sure) {
        state.live.erase(place.base);
        live = !state.live.empty();
    } else {
        // Listed while a batch held it: it may have added records since.
        const wxFileOffset length = journal.FileLength();
        if (length < 0)
            return;
        GroupRecords records;
        readGroup(journal, std::uint64_t(length), true, records);
        live = !records.live.empty() || records.tooMany;
        state.damaged = records.damaged;
    }
    if (!live)
        endGroup(journalPath, state);
}

// Marks the record of a group's side file at base dead: no load applies it
// again.
bool markDead(int fd, std::uint64_t base)
{
    return ::pwrite(fd, SaveJournalGroup::DeadMagic, sizeof SaveJournalGroup::DeadMagic, off_t(base)) ==
        off_t(sizeof SaveJournalGroup::DeadMagic);
}

// The record at place is settled: marked dead (flushed when its file was
// written: such a record must not come back), and forgotten.
void retire(FileEx& journal, const std::string& journalPath, const Place& place, GroupState& state, bool flush)
{
    if (!markDead(journal.fd(), place.base))
        return;
    if (flush)
        ::fsync(journal.fd());
    forget(journal, journalPath, place, state);
}

// A group's side file the listing found, read once: its live records are
// noted in seen and in what this process knows of it. One that no batch
// holds: larger, or with more records, than a group writes is set aside
// unread; its records that waited KeepSeconds for files not at their paths
// are set aside; it goes once none is live. True when it stays.
bool listGroup(const std::string& journalPath, SaveJournalSeen& seen)
{
    const std::shared_ptr<GroupState> state = groupState(journalPath);
    std::lock_guard<std::mutex> use(state->use);
    FileEx journal;
    struct stat js;
    const int fd = openOwn(journalPath, journal);
    if (fd < 0 || !journal.Stat(js))
        return false;
    const bool held = !lockNow(fd);
    const std::uint64_t length = std::uint64_t(js.st_size);
    GroupRecords records;
    if (length <= maxGroupSize())
        readGroup(journal, length, !held, records);
    else
        records.tooMany = true;
    if (records.tooMany) {
        if (held)
            return true;
        state->damaged = true;
        endGroup(journalPath, *state);
        return false;
    }
    state->live.clear();
    state->sure = !held;
    state->damaged = records.damaged;
    state->flushed.clear();
    const bool old = !held && expired(fd, js);
    std::set<std::string> said;
    for (const auto& record : records.live) {
        const Header& h = record.second;
        const AtPath at = old ? atItsPath(journal, h) : AtPath::ItsFile;
        if (at != AtPath::ItsFile) {
            // Kept as a live record when it could not be set aside.
            const std::string aside = setAsideRecord(journal, journalPath, record.first, h);
            if (!aside.empty() && markDead(fd, record.first.base)) {
                if (said.insert(h.path).second)
                    sayNotFound(h.path, aside, at);
                continue;
            }
        }
        state->live.insert(record.first.base);
        note(h, {journalPath, record.first.base, true}, seen);
    }
    if (!held && state->live.empty()) {
        endGroup(journalPath, *state);
        return false;
    }
    return true;
}

// What was set aside (side files of files changed since, or not found for
// KeepSeconds, and group side files that could not be read whole) is kept for
// KeepSeconds, and no more than MaxSetAsideBytes of it, the oldest going
// first; the newest stays for the user who was just told of it.
void boundSetAside(const std::string& folder, const std::vector<std::string>& names)
{
    struct Aside {
        std::string path;
        std::int64_t at;
        std::uint64_t bytes;
    };
    std::vector<Aside> asides;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            asides.push_back({path, std::int64_t(st.st_mtim.tv_sec), std::uint64_t(st.st_blocks) * 512});
    }
    std::sort(asides.begin(), asides.end(), [](const Aside& a, const Aside& b) { return a.at > b.at; });
    const std::int64_t now = std::int64_t(::time(nullptr));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < asides.size(); ++i) {
        total += asides[i].bytes;
        if (now - asides[i].at > KeepSeconds || (i > 0 && total > MaxSetAsideBytes))
            ::unlink(asides[i].path.c_str());
    }
}

// The side files in the folder, as last listed: a listing looks them up here,
// and lists the folder again only when it changed since (its modification
// time, trusted once it is older than the kernel's coarse clock tick, a few
// milliseconds: a change within the same tick could keep the time). Trusting
// it only after whole seconds had every file of a folder loaded right after
// a save list the folder again. A group's side file gains records without
// the folder changing: while one is there, the folder is listed every time.
std::mutex g_seenMutex;
FilePaths::Listed g_seenListed;
std::shared_ptr<const SaveJournalSeen> g_seen;

bool endsWith(const std::string& name, const char* end)
{
    const std::size_t n = std::strlen(end);
    return name.size() > n && name.compare(name.size() - n, n, end) == 0;
}

std::shared_ptr<const SaveJournalSeen> listSeen(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return g_seen = nullptr;
    if (g_seenListed.unchanged(folder, st))
        return g_seen;
    g_seenListed.take(folder, st);
    auto seen = std::make_shared<SaveJournalSeen>();
    std::vector<FilePaths::Entry> entries;
    std::vector<std::string> asides;
    int error = 0;
    if (FilePaths::ListFolder(folder, entries, error)) {
        for (const FilePaths::Entry& entry : entries) {
            const std::string path = folder + "/" + entry.name;
            unsigned long long device = 0, inode = 0, pid = 0, serial = 0;
            char rest[8] = {};
            if (endsWith(entry.name, ".undo.set-aside")) {
                asides.push_back(entry.name);
                continue;
            }
            if (std::sscanf(entry.name.c_str(), "batch-%llu-%llu.%5s", &pid, &serial, rest) == 3 &&
                std::strcmp(rest, "undo") == 0 &&
                entry.name == "batch-" + std::to_string(pid) + "-" + std::to_string(serial) + ".undo") {
                if (listGroup(path, *seen))
                    g_seenListed.settled = false;
                continue;
            }
            if (!isJournalName(entry.name, device, inode))
                continue;
            listOwn(path, {device, inode}, *seen);
            // The file at a side file's path may change without the state
            // folder changing (a disk mounted again).
            g_seenListed.settled = false;
        }
        boundSetAside(folder, asides);
    }
    return g_seen = seen;
}

// Whether the ranges are those of one save of a file: in place, the old and
// the new bytes of the tag's room at the head and of the blocks behind the
// audio, with lengths that agree; or, for a save that moved the audio, the
// whole old file and the new head and end. dataSize: their bytes.
bool validRanges(const Header& h, std::uint64_t& dataSize)
{
    const std::uint64_t oldLength = h.f[OldLength], newLength = h.f[NewLength], delta = h.f[Delta];
    const std::uint64_t headTo = h.f[HeadTo], endFrom = h.f[EndFrom];
    if (oldLength > MaxLength || newLength > MaxLength || delta > MaxHead || headTo > MaxHead || headTo > endFrom ||
        endFrom > oldLength || h.f[HasBirth] > 1)
        return false;
    const Range* oldHead = nullptr;
    const Range* oldEnd = nullptr;
    const Range* newHead = nullptr;
    const Range* newEnd = nullptr;
    dataSize = 0;
    for (const Range& r : h.ranges) {
        const bool head = r.offset == 0 && r.length > 0 && !(r.kind == OldBytes && delta > 0);
        const Range*& slot = r.kind == OldBytes ? (head ? oldHead : oldEnd) : (head ? newHead : newEnd);
        // Sums only of a new tag written in place, over the whole of its room.
        if (r.kind > NewSectorSums || slot || (r.kind == NewSectorSums && (!head || delta > 0 || r.length != headTo)))
            return false;
        slot = &r;
        dataSize += stored(r);
    }
    // The checked audio lies between the head and the end, in place only.
    for (const Field from : {Check1From, Check2From}) {
        const std::uint64_t length = h.f[from + 1];
        if (length > Checked ||
            (length > 0 && (delta > 0 || h.f[from] < headTo || h.f[from] > endFrom || length > endFrom - h.f[from])))
            return false;
    }
    const bool hasEnd = delta > 0 ? newEnd != nullptr : (oldEnd || newEnd);
    if (hasEnd &&
        !(newEnd && newEnd->length <= MaxEnd && newEnd->offset == endFrom + delta &&
          newLength == newEnd->offset + newEnd->length))
        return false;
    if (!hasEnd && (endFrom != oldLength || newLength != oldLength + delta))
        return false;
    if (delta > 0) {
        // The whole old file, then the new tag in the old room and the gap.
        return oldHead == nullptr && oldEnd && oldEnd->offset == 0 && oldEnd->length == oldLength && newHead &&
            newHead->length == headTo + delta && oldLength - endFrom <= MaxEnd;
    }
    if (hasEnd &&
        !(oldEnd && oldEnd->offset == endFrom && oldEnd->length == oldLength - endFrom && oldEnd->length <= MaxEnd))
        return false;
    if ((oldHead != nullptr) != (newHead != nullptr) ||
        (oldHead && (oldHead->length != headTo || newHead->length > headTo)))
        return false;
    return (oldHead || hasEnd) && (oldHead || headTo == 0);
}

// The header of the record at place, and its size; false when there is none
// that a save can have written. A record marked dead is read all the same
// (dead set): the records behind it are found through its size. Nothing but
// the header is read.
bool readFields(FileEx& journal, const Place& place, Header& h, std::uint64_t& dataStart, std::uint64_t& size,
                bool& dead)
{
    const wxFileOffset length = journal.FileLength();
    if (length < 0 || std::uint64_t(length) < place.base)
        return false;
    const std::uint64_t room = std::uint64_t(length) - place.base;
    unsigned char fixed[FixedSize];
    if (room < FixedSize + 16 || !journal.ReadAt(wxFileOffset(place.base), fixed, sizeof fixed))
        return false;
    h.byteSummed = !place.inGroup && std::memcmp(fixed, ByteSummedMagic, sizeof Magic) == 0;
    dead = place.inGroup && std::memcmp(fixed, SaveJournalGroup::DeadMagic, sizeof Magic) == 0;
    if (!h.byteSummed && !dead && std::memcmp(fixed, Magic, sizeof Magic) != 0)
        return false;
    for (int i = 0; i < FieldCount; ++i)
        h.f[i] = getU64(fixed + sizeof Magic + 8 * i);
    const std::uint64_t pathLength = h.f[PathLength], count = h.f[RangeCount];
    if (pathLength > MaxPath || count < 1 || count > 4 || room < FixedSize + pathLength + count * 24 + 16)
        return false;
    std::vector<unsigned char> rest(std::size_t(pathLength + count * 24));
    if (!journal.ReadAt(wxFileOffset(place.base + FixedSize), rest.data(), rest.size()))
        return false;
    h.path.assign(reinterpret_cast<const char*>(rest.data()), std::size_t(pathLength));
    dataStart = FixedSize + pathLength + count * 24;
    std::uint64_t at = place.base + dataStart;
    h.ranges.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* p = &rest[std::size_t(pathLength + i * 24)];
        Range r;
        r.kind = getU64(p);
        r.offset = getU64(p + 8);
        r.length = getU64(p + 16);
        if (r.offset > MaxLength || r.length > MaxLength)
            return false;
        r.at = at;
        at += stored(r);
        h.ranges.push_back(r);
    }
    std::uint64_t dataSize = 0;
    // A group holds saves in place only.
    if (!validRanges(h, dataSize) || (place.inGroup && h.f[Delta] != 0))
        return false;
    size = dataStart + dataSize + 16;
    // A side file of its own is exactly its record; a group's records fit
    // in it.
    return place.inGroup ? size <= room : size == room;
}

// Reads and checks a side file's record; false when it is not whole, or not
// one that a save of a file can have left, or dead. Only its header is read
// unless its size is the one its ranges give.
bool readHeader(FileEx& journal, Header& h, std::uint64_t& dataStart, const Place& place)
{
    std::uint64_t size = 0;
    bool dead = false;
    if (!readFields(journal, place, h, dataStart, size, dead) || dead)
        return false;
    // The checksum covers everything in front of it.
    Checksum sum(h.byteSummed);
    std::vector<unsigned char> buffer(std::size_t(std::min<std::uint64_t>(Chunk, size)));
    for (std::uint64_t pos = 0; pos < size - 16;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(buffer.size(), size - 16 - pos));
        if (!journal.ReadAt(wxFileOffset(place.base + pos), buffer.data(), n))
            return false;
        sum.add(buffer.data(), n);
        pos += n;
    }
    unsigned char trailer[16];
    return journal.ReadAt(wxFileOffset(place.base + size - 16), trailer, sizeof trailer) &&
        getU64(trailer) == sum.value() && std::memcmp(trailer + 8, EndMagic, sizeof EndMagic) == 0;
}

// The lengths the file may have while the save is under way (or undone).
std::uint64_t minLength(const Header& h)
{
    return std::min(h.f[OldLength], h.f[NewLength]);
}

std::uint64_t maxLength(const Header& h)
{
    return std::max(h.f[OldLength] + h.f[Delta], h.f[NewLength]);
}

// Bytes of [from, from + n) as a kind of range holds them; avail tells
// which it holds.
bool rangeBytes(FileEx& journal, const Header& h, std::uint64_t kind, std::uint64_t from, std::size_t n,
                std::vector<unsigned char>& out, std::vector<char>& avail)
{
    out.assign(n, 0);
    avail.assign(n, 0);
    for (const Range& r : h.ranges) {
        if (r.kind != kind || r.offset >= from + n || r.offset + r.length <= from)
            continue;
        const std::uint64_t a = std::max(from, r.offset), b = std::min<std::uint64_t>(from + n, r.offset + r.length);
        if (!journal.ReadAt(wxFileOffset(r.at + a - r.offset), &out[a - from], std::size_t(b - a)))
            return false;
        std::fill(avail.begin() + std::ptrdiff_t(a - from), avail.begin() + std::ptrdiff_t(b - from), 1);
    }
    return true;
}

std::uint64_t sumOf(FileEx& file, std::uint64_t from, std::uint64_t length, bool& ok, bool byteSummed = false)
{
    std::vector<unsigned char> bytes{};
    bytes.resize(std::size_t(length));
    ok = bytes.empty() || file.ReadAt(wxFileOffset(from), bytes.data(), bytes.size());
    Checksum sum(byteSummed);
    sum.add(bytes.data(), bytes.size());
    return sum.value();
}

// Whether every 512-byte sector of [0, to) of the file holds the new bytes,
// as their sums in the range sums tell, or, when oldToo is set, its old bytes.
bool sectorsHold(FileEx& journal, FileEx& file, const Header& h, const Range& sums, std::uint64_t to, bool oldToo)
{
    const std::uint64_t span = 128 * Sector;
    std::vector<unsigned char> now, old, stored;
    std::vector<char> hasOld;
    for (std::uint64_t b = 0; b < to; b += span) {
        const std::size_t n = std::size_t(std::min(span, to - b));
        const std::size_t sectors = std::size_t((n + Sector - 1) / Sector);
        now.resize(n);
        stored.resize(sectors * 8);
        if (!file.ReadAt(wxFileOffset(b), now.data(), n) ||
            (oldToo && !rangeBytes(journal, h, OldBytes, b, n, old, hasOld)) ||
            !journal.ReadAt(wxFileOffset(sums.at + b / Sector * 8), stored.data(), stored.size()))
            return false;
        for (std::size_t i = 0; i < sectors; ++i) {
            const std::size_t from = i * std::size_t(Sector), length = std::min<std::size_t>(Sector, n - from);
            const bool isOld = oldToo &&
                std::all_of(hasOld.begin() + std::ptrdiff_t(from), hasOld.begin() + std::ptrdiff_t(from + length),
                            [](char c) { return c; }) &&
                std::memcmp(now.data() + from, old.data() + from, length) == 0;
            if (!isOld && Checksum64::Of(now.data() + from, length) != getU64(stored.data() + i * 8))
                return false;
        }
    }
    return true;
}

// Whether the audio a save in place did not write (its first and last 4 KiB)
// is as the save found it.
bool audioUnchanged(FileEx& file, const Header& h)
{
    for (const Field from : {Check1From, Check2From}) {
        bool ok = true;
        if (h.f[from + 1] > 0 && (sumOf(file, h.f[from], h.f[from + 1], ok, h.byteSummed) != h.f[from + 2] || !ok))
            return false;
    }
    return true;
}

// Whether the file is one this save can have left: every block it writes
// holds its old bytes or its new ones (a block a crash cut holds a run of
// each, at most MaxRuns; a save that moves the audio leaves each byte
// old, new, moved or not yet written), and the audio it does not write is
// unchanged.
bool onlyThisSave(FileEx& journal, FileEx& file, const Header& h, std::uint64_t length)
{
    const std::uint64_t delta = h.f[Delta], headTo = h.f[HeadTo], endFrom = h.f[EndFrom];
    if (!audioUnchanged(file, h))
        return false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    if (delta > 0) {
        spans.push_back({0, length});
    } else {
        bool head = false;
        for (const Range& r : h.ranges)
            head = head || (r.kind == OldBytes && r.offset == 0);
        if (head)
            spans.push_back({0, headTo});
        if (endFrom < length)
            spans.push_back({endFrom, length});
    }
    const Range* sums = nullptr;
    for (const Range& r : h.ranges)
        if (r.kind == NewSectorSums)
            sums = &r;
    std::vector<unsigned char> now, old, fresh, moved;
    std::vector<char> hasOld, hasNew, hasMoved;
    for (const auto& span : spans) {
        if (sums && delta == 0 && span.first == 0) {
            if (!sectorsHold(journal, file, h, *sums, span.second, true))
                return false;
            continue;
        }
        for (std::uint64_t b = span.first; b < span.second;) {
            const std::size_t n = std::size_t(std::min(Block - b % Block, span.second - b));
            now.resize(n);
            if (!file.ReadAt(wxFileOffset(b), now.data(), n) || !rangeBytes(journal, h, OldBytes, b, n, old, hasOld) ||
                !rangeBytes(journal, h, NewBytes, b, n, fresh, hasNew))
                return false;
            if (delta == 0) {
                // The head's room behind a shorter new tag keeps its old bytes.
                for (std::size_t i = 0; i < n; ++i)
                    if (!hasNew[i] && b + i < headTo) {
                        fresh[i] = old[i];
                        hasNew[i] = 1;
                    }
                auto is = [&](std::size_t i, const std::vector<unsigned char>& v, const std::vector<char>& has) {
                    return has[i] && now[i] == v[i];
                };
                // The fewest runs of old and of new bytes the block is made
                // of, starting with one or the other; none when a byte is
                // neither.
                auto runs = [&](bool startNew) {
                    int count = 1;
                    bool isNew = startNew;
                    for (std::size_t i = 0; i < n; ++i) {
                        if (isNew ? is(i, fresh, hasNew) : is(i, old, hasOld))
                            continue;
                        isNew = !isNew;
                        if (!(isNew ? is(i, fresh, hasNew) : is(i, old, hasOld)))
                            return 0;
                        ++count;
                    }
                    return count;
                };
                const int a = runs(true), b = runs(false);
                if ((a == 0 || a > MaxRuns) && (b == 0 || b > MaxRuns))
                    return false;
            } else {
                moved.assign(n, 0);
                hasMoved.assign(n, 0);
                if (b + n > headTo + delta) {
                    const std::uint64_t from = std::max(b, headTo + delta);
                    std::vector<unsigned char> part;
                    std::vector<char> partHas;
                    if (!rangeBytes(journal, h, OldBytes, from - delta, std::size_t(b + n - from), part, partHas))
                        return false;
                    std::copy(part.begin(), part.end(), moved.begin() + std::ptrdiff_t(from - b));
                    std::copy(partHas.begin(), partHas.end(), hasMoved.begin() + std::ptrdiff_t(from - b));
                }
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned char c = now[i];
                    if (!((hasOld[i] && c == old[i]) || (hasNew[i] && c == fresh[i]) ||
                          (hasMoved[i] && c == moved[i]) || (b + i >= h.f[OldLength] && c == 0)))
                        return false;
                }
            }
            b += n;
        }
    }
    return true;
}

// Whether the file holds the bytes the side file keeps of the range r.
bool holdsRange(FileEx& journal, FileEx& file, const Range& r)
{
    std::vector<unsigned char> a, b;
    for (std::uint64_t done = 0; done < r.length;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
        a.resize(n);
        b.resize(n);
        if (!journal.ReadAt(wxFileOffset(r.at + done), a.data(), n) ||
            !file.ReadAt(wxFileOffset(r.offset + done), b.data(), n) || a != b)
            return false;
        done += n;
    }
    return true;
}

// Whether the file holds every new range and has the new length.
bool holdsNew(FileEx& journal, FileEx& file, const Header& h)
{
    if (file.FileLength() != wxFileOffset(h.f[NewLength]))
        return false;
    for (const Range& r : h.ranges) {
        // Sums cover the tag's room from the file's start.
        if (r.kind == NewSectorSums && !sectorsHold(journal, file, h, r, r.length, false))
            return false;
        if (r.kind == NewBytes && !holdsRange(journal, file, r))
            return false;
    }
    return true;
}

// Whether the file holds every old range at the old length: the save never
// wrote it, or its putting back was done.
bool holdsOld(FileEx& journal, FileEx& file, const Header& h)
{
    if (file.FileLength() != wxFileOffset(h.f[OldLength]))
        return false;
    for (const Range& r : h.ranges)
        if (r.kind == OldBytes && !holdsRange(journal, file, r))
            return false;
    return true;
}

// What a file holds of a record's save: all of its old bytes at the old
// length, all of its new ones at the new length, a mix that the save can
// have left (onlyThisSave), or other bytes.
enum class Holds { Neither, Old, New, Mixed };

Holds whatItHolds(FileEx& journal, FileEx& file, const Header& h)
{
    if (holdsNew(journal, file, h))
        return Holds::New;
    if (holdsOld(journal, file, h))
        return Holds::Old;
    const wxFileOffset length = file.FileLength();
    if (length >= 0 && std::uint64_t(length) >= minLength(h) && std::uint64_t(length) <= maxLength(h) &&
        onlyThisSave(journal, file, h, std::uint64_t(length)))
        return Holds::Mixed;
    return Holds::Neither;
}

// Whether the file of status st is the one at the path a record recorded.
bool atRecordedPath(const Header& h, const struct stat& st)
{
    struct stat named;
    return !h.path.empty() && ::stat(h.path.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino;
}

// Whether the file (st: its status) is the one a record was made for: the
// same device, inode and birth time (madeFor); or, with other numbers (a disk
// mounted again), the file at the path the record recorded when its bytes
// say so: every range the save wrote holds its old or its new bytes, and the
// audio the save did not write is as it found it. A file of the same numbers
// with other bytes was changed since; any other is another file, and the
// record waits for its own. Numbers alone, without the path, do not do: a
// disk mounted again hands the numbers of one file to another, which may be
// a copy holding the same bytes. holds: what the file holds of the save.
bool isItsFile(FileEx& journal, FileEx& file, const struct stat& st, const Header& h, Holds& holds)
{
    holds = whatItHolds(journal, file, h);
    if (madeFor(h, st, file.fd()))
        return true;
    return (holds == Holds::Mixed || (holds != Holds::Neither && audioUnchanged(file, h))) && atRecordedPath(h, st);
}

AtPath atItsPath(FileEx& journal, const Header& h)
{
    struct stat st;
    int error = 0;
    const int fd = FilePaths::OpenRegular(h.path, false, st, error);
    if (fd < 0)
        return AtPath::Nothing;
    FileEx file;
    file.Attach(fd);
    Holds holds = Holds::Neither;
    return isItsFile(journal, file, st, h, holds) ? AtPath::ItsFile : AtPath::Another;
}

// Makes what a settled record's file holds durable before the record goes:
// gone first, a power cut could keep its removal and lose the file's new
// sectors, still in memory after a crash. A group's files are flushed with
// one flush of each file system (the first of the group's records on it
// since the listing), as the batch flushed them: every write of the crashed
// batch came before that flush, as the group's lock was free when its first
// record was settled.
bool flushSettled(FileEx& file, const struct stat& st, GroupState* group)
{
    if (!group)
        return file.Sync();
    if (group->flushed.count(std::uint64_t(st.st_dev)))
        return true;
    if (FileFaults::fails(FileFaults::Flush) || ::syncfs(file.fd()) != 0)
        return false;
    group->flushed.insert(std::uint64_t(st.st_dev));
    return true;
}

// Writes the old ranges back, then the old length, and flushes the file.
bool putBack(FileEx& journal, FileEx& file, const Header& h)
{
    std::vector<unsigned char> buffer;
    for (const Range& r : h.ranges) {
        if (r.kind != OldBytes)
            continue;
        for (std::uint64_t done = 0; done < r.length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
            buffer.resize(n);
            if (!journal.ReadAt(wxFileOffset(r.at + done), buffer.data(), n) ||
                !file.SeekTo(wxFileOffset(r.offset + done)) || !file.WriteExact(buffer.data(), n))
                return false;
            done += n;
        }
    }
    return file.SetLength(wxFileOffset(h.f[OldLength])) && file.Sync();
}

enum class Outcome { None, Finished, Untouched, PutBack, SetAside, Failed };

// A group's record of a file that was changed since, or not found for
// KeepSeconds, kept beside as a side file of its own would be:
// "DEVICE-INODE.undo.set-aside" (never written through a link). Its name, ""
// when it could not be written.
std::string setAsideRecord(FileEx& journal, const std::string& journalPath, const Place& place, const Header& h)
{
    const std::string base = journalPath.substr(0, journalPath.rfind('/') + 1) + journalName(h.f[Device], h.f[Inode]);
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    Header again;
    if (!readFields(journal, place, again, dataStart, size, dead))
        return std::string();
    // Never over what was set aside before for another file of these numbers.
    int fd = -1;
    std::string aside;
    for (int k = 0; fd < 0 && k < AsideNames; ++k) {
        aside = asideName(base, k);
        fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return std::string();
    FileEx out;
    out.Attach(fd);
    std::vector<unsigned char> buffer;
    bool written = true;
    for (std::uint64_t done = 0; written && done < size;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, size - done));
        buffer.resize(n);
        written = journal.ReadAt(wxFileOffset(place.base + done), buffer.data(), n) && out.WriteExact(buffer.data(), n);
        done += n;
    }
    if (written && out.Sync())
        return aside;
    // The record stays live in its group; no part of it is kept beside.
    ::unlink(aside.c_str());
    return std::string();
}

// Applies the side file's record at journalPath and place to the file at path
// when it is hot and the file is its file (isItsFile); drops it once it was
// applied, or its save had finished or never wrote the file (the file flushed
// first); sets it aside (aside: where) when its file was changed since. A
// record whose file this is not stays for its own.
Outcome apply(const std::string& journalPath, const Place& place, const std::string& path, const struct stat* expected,
              bool fileLocked, std::string& aside)
{
    // Taken before the side file is opened, and let go after it is closed:
    // the threads of this process that apply records of one group wait for
    // each other instead of finding it locked.
    std::shared_ptr<GroupState> group;
    std::unique_lock<std::mutex> use;
    if (place.inGroup) {
        group = groupState(journalPath);
        use = std::unique_lock<std::mutex>(group->use);
    }
    FileEx journal;
    // Only a side file this program made, that no save holds. A group's is
    // held as well while another process puts back one of its records: a
    // save, which holds its file's lock (no batch under way can hold this
    // file's record), waits for that.
    const int fd = openOwn(journalPath, journal);
    int error = 0;
    if (fd < 0 ||
        !(place.inGroup && fileLocked ? SaveJournal::LockFile(fd, SaveJournal::LockWaitMs, error) : lockNow(fd)))
        return Outcome::None;
    FileEx file;
    struct stat st;
    if (!file.OpenRegular(path, true, st) ||
        (expected && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino)))
        return Outcome::None;
    // A save of the file under way holds it from before it makes its side file.
    if (!fileLocked && !lockNow(file.fd()))
        return Outcome::None;
    Header h;
    std::uint64_t dataStart = 0;
    if (!readHeader(journal, h, dataStart, place)) {
        // Cut short while it was written (the file was not touched yet), or
        // none that a save makes. Another record of a group may still be;
        // one that another process marked dead since is settled.
        std::uint64_t size = 0;
        bool dead = false;
        if (!place.inGroup)
            ::unlink(journalPath.c_str());
        else if (readFields(journal, place, h, dataStart, size, dead) && dead)
            forget(journal, journalPath, place, *group);
        return Outcome::None;
    }
    auto drop = [&](bool written) {
        if (place.inGroup)
            retire(journal, journalPath, place, *group, written);
        else
            ::unlink(journalPath.c_str());
    };
    Holds holds = Holds::Neither;
    if (!isItsFile(journal, file, st, h, holds))
        return Outcome::None;
    switch (holds) {
    case Holds::New:
    case Holds::Old:
        if (!flushSettled(file, st, group.get()))
            return Outcome::None;
        drop(false);
        return holds == Holds::New ? Outcome::Finished : Outcome::Untouched;
    case Holds::Mixed:
        if (!putBack(journal, file, h))
            return Outcome::Failed;
        drop(true);
        return Outcome::PutBack;
    case Holds::Neither:
        break;
    }
    // Changed by something else since: the old bytes are no longer the
    // file's. Kept beside, once, for whoever wants them.
    if (place.inGroup) {
        aside = setAsideRecord(journal, journalPath, place, h);
        drop(true);
    } else {
        aside = renameAside(journalPath);
        if (aside.empty())
            ::unlink(journalPath.c_str());
    }
    return Outcome::SetAside;
}

// Writes the record of h through put: its header, its ranges (one without
// bytes in memory is copied from file; fileFailed when that read failed) and
// the checksum of them all.
template <class Put>
bool writeRecord(const Header& h, FileEx& file, Put put, bool& fileFailed)
{
    Checksum sum;
    auto add = [&put, &sum](const void* data, std::size_t n) {
        sum.add(data, n);
        return put(data, n);
    };
    const std::string fixed = headerBytes(h);
    if (!add(fixed.data(), fixed.size()))
        return false;
    std::vector<std::uint8_t> buffer;
    for (const Range& r : h.ranges) {
        if (r.bytes || r.length == 0) {
            if (r.length > 0 && !add(r.bytes, std::size_t(stored(r))))
                return false;
            continue;
        }
        for (std::uint64_t done = 0; done < r.length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
            buffer.resize(n);
            fileFailed = !file.ReadAt(wxFileOffset(r.offset + done), buffer.data(), n);
            if (fileFailed || !add(buffer.data(), n))
                return false;
            done += n;
        }
    }
    std::string trailer;
    putU64(trailer, sum.value());
    trailer.append(EndMagic, sizeof EndMagic);
    return put(trailer.data(), trailer.size());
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

std::string SaveJournal::FolderMade(bool again, std::string* why)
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
    made.clear();
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else if (home && home[0] == '/') {
        base = std::string(home) + "/.local";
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
    if (!ownFolder(program, &fault) || !ownFolder(folder, &fault)) {
        if (why)
            *why = "'" + folder + "' cannot be used (" + fault + ")";
        return std::string();
    }
    madeFor = key;
    made = folder;
    return folder;
}

bool SaveJournal::LockFile(int fd, int waitMs, int& error)
{
    for (int waited = 0;; waited += 10) {
        if (lockNow(fd))
            return true;
        if ((errno != EAGAIN && errno != EACCES) || waited >= waitMs) {
            error = errno == EACCES ? EWOULDBLOCK : errno;
            return false;
        }
        ::usleep(10000);
    }
}

bool SaveJournal::begin(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, int& error,
                        SaveJournalGroup* group)
{
    m_problem.clear();
    m_noFolder = false;
    if (!head.needed && !end.needed)
        return true;
    // Held until the side file is gone: no other save of the file, and no
    // recovery, runs meanwhile.
    if (!LockFile(file.fd(), 0, error))
        return false;
    auto noFolder = [this, &error](const std::string& why) {
        m_noFolder = true;
        m_problem =
            "the folder that keeps the saves under way, " + why + ", so the file cannot be written in place safely";
        error = EACCES;
        return false;
    };
    std::string why;
    std::string folder = FolderMade(false, &why);
    if (folder.empty())
        return noFolder(why);
    const wxFileOffset length = wxFileOffset(st.st_size);
    Header h;
    h.f[Device] = std::uint64_t(st.st_dev);
    h.f[Inode] = std::uint64_t(st.st_ino);
    h.f[HasBirth] = birthTime(file.fd(), h.f[BirthSec], h.f[BirthNsec]) ? 1 : 0;
    {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", file.fd());
        const ssize_t n = ::readlink(link, target, sizeof target);
        if (n > 0 && std::size_t(n) < sizeof target)
            h.path.assign(target, std::size_t(n));
    }
    h.f[PathLength] = h.path.size();
    h.f[OldLength] = std::uint64_t(length);
    const bool grows = head.needed && head.growth() > 0;
    const wxFileOffset delta = grows ? head.growth() : 0;
    h.f[Delta] = std::uint64_t(delta);
    h.f[HeadTo] = head.needed ? std::uint64_t(head.to) : 0;
    h.f[EndFrom] = std::uint64_t(end.needed ? end.from : length);
    h.f[NewLength] = std::uint64_t(end.needed ? end.from + delta + wxFileOffset(end.bytes.size()) : length + delta);
    // The old tag is read into memory kept for this thread's next save (up to
    // a few of them): a batch reads hundreds, and fresh memory costs more to
    // touch than the bytes cost to copy.
    thread_local std::vector<std::uint8_t> keptHead;
    std::vector<std::uint8_t> oldHead, oldEnd;
    oldHead.swap(keptHead);
    struct Keep {
        std::vector<std::uint8_t>& from;
        std::vector<std::uint8_t>& to;
        ~Keep()
        {
            if (from.capacity() <= 4u * 1024 * 1024)
                from.swap(to);
        }
    } keep{oldHead, keptHead};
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
        // The audio between, which the save does not write, at its two ends.
        const std::uint64_t from = h.f[HeadTo], to = h.f[EndFrom];
        const std::uint64_t n = std::min(Checked, to - from);
        bool ok = true;
        h.f[Check1From] = from;
        h.f[Check1Length] = n;
        h.f[Check1Sum] = sumOf(file, from, n, ok);
        h.f[Check2From] = to - n;
        h.f[Check2Length] = n;
        h.f[Check2Sum] = ok ? sumOf(file, to - n, n, ok) : 0;
        if (!ok) {
            error = file.LastError();
            return false;
        }
    }
    std::string sums;
    if (head.needed && !grows) {
        // The tag's room as the save leaves it: the new tag, and behind a
        // shorter one the old bytes it does not cover.
        const std::uint64_t room = h.f[HeadTo];
        sums.reserve(std::size_t((room + Sector - 1) / Sector * 8));
        std::uint8_t sector[Sector];
        for (std::uint64_t at = 0; at < room; at += Sector) {
            const std::size_t n = std::size_t(std::min(Sector, room - at));
            const std::size_t fresh =
                std::size_t(std::min<std::uint64_t>(n, head.bytes.size() > at ? head.bytes.size() - at : 0));
            std::memcpy(sector, head.bytes.data() + at, fresh);
            std::memcpy(sector + fresh, oldHead.data() + at + fresh, n - fresh);
            putU64(sums, Checksum64::Of(sector, n));
        }
        h.ranges.push_back({NewSectorSums, 0, room, reinterpret_cast<const std::uint8_t*>(sums.data())});
    } else if (head.needed) {
        h.ranges.push_back({NewBytes, 0, head.bytes.size(), head.bytes.data()});
    }
    if (end.needed)
        h.ranges.push_back({NewBytes, std::uint64_t(end.from + delta), end.bytes.size(), end.bytes.data()});
    h.f[RangeCount] = h.ranges.size();

    auto cannot = [this, &folder, &error](int cause) {
        error = cause ? cause : EIO;
        m_problem = "the save could not be recorded in the folder that keeps the saves under way, '" + folder + "' (" +
            std::strerror(error) + ")";
        // A full or read-only state folder keeps no side file, as a missing
        // one keeps none: the file is replaced where it can be. A full home
        // must not block the saves of music on another disk.
        m_noFolder = error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
        return false;
    };
    if (group) {
        if (!group->isOpen() && !group->open(folder)) {
            // The folder was removed since it was made.
            if (errno != ENOENT)
                return cannot(errno);
            folder = FolderMade(true, &why);
            if (folder.empty())
                return noFolder(why);
            if (!group->open(folder))
                return cannot(errno);
        }
        const std::uint64_t start = group->end();
        bool fileFailed = false;
        if (!writeRecord(
                h, file, [group](const void* data, std::size_t n) { return group->append(data, n); }, fileFailed)) {
            const int cause = fileFailed ? file.LastError() : errno;
            group->cutBack(start);
            if (fileFailed) {
                error = cause ? cause : EIO;
                return false;
            }
            return cannot(cause);
        }
        m_group = group;
        m_record = group->added(start);
        m_recordAt = start;
        return true;
    }
    FileEx out;
    if (FileFaults::fails(FileFaults::Create))
        return cannot(errno);
    // A side file of the file's name that stays waits for another file of the
    // same numbers (on a disk away): the next free name.
    std::string name;
    auto create = [&name, &h](const std::string& in) {
        int fd = -1;
        for (unsigned k = 0; fd < 0 && k < JournalNames; ++k) {
            name = journalName(h.f[Device], h.f[Inode], k);
            fd = ::open((in + "/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        return fd;
    };
    int fd = create(folder);
    // The folder was removed since it was made.
    if (fd < 0 && errno == ENOENT) {
        folder = FolderMade(true, &why);
        if (folder.empty())
            return noFolder(why);
        fd = create(folder);
    }
    if (fd < 0) {
        // Every name taken by side files that no recovery may apply.
        return cannot(errno == EEXIST ? EBUSY : errno);
    }
    out.Attach(fd);
    m_path = folder + "/" + name;
    lockNow(fd);
    bool fileFailed = false;
    bool ok = writeRecord(
        h, file, [&out](const void* data, std::size_t n) { return out.WriteExact(data, n); }, fileFailed);
    // On the disk, name included, before the first byte of the file changes.
    int folderError = 0;
    ok = ok && out.Sync() && FilePaths::SyncFolder(folder, folderError);
    if (!ok) {
        const int cause = fileFailed ? file.LastError()
            : folderError            ? folderError
            : out.LastError()        ? out.LastError()
                                     : errno;
        out.Close();
        discard();
        if (fileFailed) {
            error = cause ? cause : EIO;
            return false;
        }
        return cannot(cause);
    }
    m_fd = out.Detach();
    return true;
}

bool SaveJournal::finish(FileEx& file, int& error)
{
    if (!active())
        return true;
    // A group's files are flushed by the group's caller, all at once.
    if (!m_group && !file.Sync()) {
        error = file.LastError();
        return false;
    }
    discard();
    return true;
}

void SaveJournal::discard()
{
    if (m_group) {
        m_group->done(m_record);
        m_group = nullptr;
    }
    // The side file goes before its lock does.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SaveJournal::rollBack(FileEx& file)
{
    if (!active())
        return false;
    Header h;
    std::uint64_t dataStart = 0;
    if (m_group) {
        Place place;
        place.base = m_recordAt;
        place.inGroup = true;
        const bool ok = readHeader(m_group->file(), h, dataStart, place) && putBack(m_group->file(), file, h);
        // Otherwise the record stays live in the group's side file, for the
        // next load or save.
        if (ok)
            discard();
        return ok;
    }
    FileEx journal;
    journal.Attach(m_fd);
    m_fd = -1;
    const bool ok = readHeader(journal, h, dataStart) && putBack(journal, file, h);
    if (ok) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
    // Otherwise the side file stays for the next load or save (the lock goes
    // with the descriptor).
    return ok;
}

SaveJournalListing SaveJournalListing::Take()
{
    SaveJournalListing listing;
    const std::string folder = SaveJournal::Folder();
    if (folder.empty())
        return listing;
    std::lock_guard<std::mutex> lock(g_seenMutex);
    listing.m_seen = listSeen(folder);
    return listing;
}

bool SaveJournalListing::has(std::uint64_t device, std::uint64_t inode) const
{
    return m_seen && m_seen->files.count({device, inode}) != 0;
}

namespace {

// Says what became of a save cut short; true when the file was changed.
// Says what became of a save cut short (aside: where the old bytes of a file
// changed since are kept).
void report(Outcome outcome, const wxString& shown, const std::string& aside)
{
    switch (outcome) {
    case Outcome::PutBack:
        wxLogWarning("'%s' : a save of the file was cut short; the bytes it had overwritten were put back.", shown);
        break;
    case Outcome::Failed:
        wxLogError("'%s' : a save of the file was cut short, and the bytes it had overwritten could not be put "
                   "back yet.",
                   shown);
        break;
    case Outcome::SetAside:
        if (aside.empty())
            wxLogWarning("a save of '%s' was cut short, but the file was changed since; it was left as it is.", shown);
        else
            wxLogWarning("a save of '%s' was cut short, but the file was changed since; it was left as it is. The "
                         "bytes the save had overwritten are kept in '%s'.",
                         shown, shownPath(aside));
        break;
    default:
        break;
    }
}

} // namespace

bool SaveJournal::Recover(const std::string& path, const struct stat& st, bool forSave,
                          const SaveJournalListing* listing)
{
    const std::uint64_t device = std::uint64_t(st.st_dev), inode = std::uint64_t(st.st_ino);
    const SaveJournalListing own = listing ? SaveJournalListing() : SaveJournalListing::Take();
    const SaveJournalListing& seen = listing ? *listing : own;
    // A load looks only for what the listing found; a save, holding the
    // file's lock, also for a side file made since.
    if (!forSave && !seen.has(device, inode))
        return false;
    const std::string folder = Folder();
    if (folder.empty())
        return false;
    const wxString shown = FileNameConv::Display(FileNameConv::Decode(path));
    bool changed = false;
    // Each thing that became of the file's records is said once.
    std::set<Outcome> said;
    auto settle = [&](const std::string& journalPath, const Place& place) {
        std::string aside;
        const Outcome outcome = apply(journalPath, place, path, &st, forSave, aside);
        changed = changed || outcome == Outcome::PutBack || outcome == Outcome::Failed;
        if (said.insert(outcome).second)
            report(outcome, shown, aside);
    };
    // The newest first: a save's own side file is newer than any group's
    // record of the file still there (that save looked for those first).
    const std::string named = folder + "/" + journalName(device, inode);
    settle(named, Place());
    if (seen.m_seen) {
        const auto found = seen.m_seen->records.find({device, inode});
        if (found != seen.m_seen->records.end()) {
            const std::vector<SaveJournalSeen::Record>& records = found->second;
            for (const SaveJournalSeen::Record& record : records)
                if (!record.inGroup && record.journal != named)
                    settle(record.journal, Place());
            for (auto record = records.rbegin(); record != records.rend(); ++record) {
                if (!record->inGroup)
                    continue;
                Place place;
                place.base = record->base;
                place.inGroup = true;
                settle(record->journal, place);
            }
        }
    }
    return changed;
}
