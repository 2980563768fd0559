#include "tags/SaveJournalSettling.h"

#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/SaveJournalFiles.h"
#include "tags/SaveJournalGroup.h"
#include "tags/SaveJournalIdentity.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace savejournal {

namespace {

// The states of the side files, by path: one for each side file that
// someone holds, so that the threads of this process settling its records
// share one hold; it goes with the last holder (every file saved has had a
// side file). Never destroyed: a look may still run while the program ends.
struct GroupStates {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<GroupState>> byPath;
};

GroupStates& groupStates()
{
    static GroupStates* const shared = new GroupStates;
    return *shared;
}

// Forgets the state of journalPath unless another was made for it since.
void dropState(const std::string& journalPath, GroupState* state)
{
    GroupStates& states = groupStates();
    {
        std::lock_guard<std::mutex> lock(states.mutex);
        const auto it = states.byPath.find(journalPath);
        if (it != states.byPath.end() && it->second.expired())
            states.byPath.erase(it);
    }
    delete state;
}

} // namespace

std::shared_ptr<GroupState> groupState(const std::string& journalPath)
{
    GroupStates& states = groupStates();
    std::lock_guard<std::mutex> lock(states.mutex);
    std::weak_ptr<GroupState>& known = states.byPath[journalPath];
    std::shared_ptr<GroupState> state = known.lock();
    if (!state) {
        state.reset(new GroupState, [journalPath](GroupState* s) { dropState(journalPath, s); });
        known = state;
    }
    return state;
}

std::size_t groupStatesKept()
{
    GroupStates& states = groupStates();
    std::lock_guard<std::mutex> lock(states.mutex);
    return states.byPath.size();
}

LoadingRecords::LoadingRecords(const std::vector<std::string>& journalPaths)
{
    for (const std::string& journalPath : journalPaths) {
        m_states.push_back(groupState(journalPath));
        ++m_states.back()->loading;
    }
}

LoadingRecords::~LoadingRecords()
{
    for (const std::shared_ptr<GroupState>& state : m_states)
        --state->loading;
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
                         shownJournalPath(journalPath), shownJournalPath(aside));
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
static void forget(FileEx& journal, const std::string& journalPath, const Place& place, GroupState& state)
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
static void retire(FileEx& journal, const std::string& journalPath, const Place& place, GroupState& state, bool flush)
{
    if (!markDead(journal.fd(), place.base))
        return;
    if (flush)
        ::fsync(journal.fd());
    forget(journal, journalPath, place, state);
}

namespace {

// Whether every 512-byte sector of [0, to) of the file holds the new bytes,
// as their sums in the range sums tell, or, when oldToo is set, its old bytes.
bool sectorsHold(FileEx& journal, FileEx& file, const Record& h, const Range& sums, std::uint64_t to, bool oldToo)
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
            if (!isOld && Checksum64::Of(now.data() + from, length) != getLe64(stored.data() + i * 8))
                return false;
        }
    }
    return true;
}

// Whether the audio a save in place did not write (its first and last 4 KiB)
// is as the save found it.
bool audioUnchanged(FileEx& file, const Record& h)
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
bool onlyThisSave(FileEx& journal, FileEx& file, const Record& h, std::uint64_t length)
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
bool holdsNew(FileEx& journal, FileEx& file, const Record& h)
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
bool holdsOld(FileEx& journal, FileEx& file, const Record& h)
{
    if (file.FileLength() != wxFileOffset(h.f[OldLength]))
        return false;
    for (const Range& r : h.ranges)
        if (r.kind == OldBytes && !holdsRange(journal, file, r))
            return false;
    return true;
}

Holds whatItHolds(FileEx& journal, FileEx& file, const Record& h)
{
    if (holdsNew(journal, file, h))
        return Holds::New;
    if (holdsOld(journal, file, h))
        return Holds::Old;
    const wxFileOffset length = file.FileLength();
    if (length >= 0 && std::uint64_t(length) >= h.minLength() && std::uint64_t(length) <= h.maxLength() &&
        onlyThisSave(journal, file, h, std::uint64_t(length)))
        return Holds::Mixed;
    return Holds::Neither;
}

} // namespace

// Makes what a settled record's file holds durable before the record goes:
// gone first, a power cut could keep its removal and lose the file's new
// sectors, still in memory after a crash. A group's files are flushed with
// one flush of each file system (the first of the group's records on it
// since the listing), as the batch flushed them: every write of the crashed
// batch came before that flush, as the group's lock was free when its first
// record was settled.
static bool flushSettled(FileEx& file, const struct stat& st, GroupState* group)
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

bool putBack(FileEx& journal, FileEx& file, const Record& h)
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
    // A file system that refuses to set a file's length (some user-space
    // ones) is not asked to where the length is right: every byte is back.
    const wxFileOffset oldLength = wxFileOffset(h.f[OldLength]);
    return (file.FileLength() == oldLength || file.SetLength(oldLength)) && file.Sync();
}

std::string setAsideRecord(FileEx& journal, const std::string& journalPath, const Place& place, const Record& h)
{
    const std::string base = journalPath.substr(0, journalPath.rfind('/') + 1) + journalName(h.f[Device], h.f[Inode]);
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    Record again;
    if (!readFields(journal, place, again, dataStart, size, dead))
        return std::string();
    // Never over what was set aside before for another file of these numbers.
    int fd = -1;
    const std::string aside = firstFree(
        AsideNames, [&base](unsigned k) { return asideName(base, k); },
        [&fd](const std::string& name) {
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            return fd >= 0;
        });
    if (aside.empty())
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

namespace {

// A record's side file, opened to settle the record: only one this program
// made, that no save holds. This process's hold on the side file is taken
// before the file is opened and let go after it is closed: the threads of
// this process that settle its records (the loads of a folder, a look at a
// waiting record's path) wait for each other instead of finding it locked
// and leaving a record unsettled. Where the state folder keeps no locks, a
// group's side file may be a batch's under way: it is left alone.
struct OpenRecord {
    std::shared_ptr<GroupState> held;
    // The same, for a group's side file.
    std::shared_ptr<GroupState> group;
    std::unique_lock<std::mutex> use;
    FileEx journal;

    bool open(const std::string& journalPath, const Place& place, int waitMs)
    {
        held = groupState(journalPath);
        use = std::unique_lock<std::mutex>(held->use);
        if (place.inGroup)
            group = held;
        const int fd = openOwn(journalPath, journal);
        if (fd < 0)
            return false;
        const Lock lock = waitMs > 0 ? lockWaiting(fd, waitMs) : tryLock(fd);
        return lock == Lock::Taken || (!place.inGroup && lock == Lock::NoLocks);
    }
};

} // namespace

Outcome applyRecord(const std::string& journalPath, const Place& place, const std::string& path, const struct stat* expected,
              bool fileLocked, int waitMs, std::string& aside)
{
    // A group's is held as well while another process puts back one of its
    // records: a save, which holds its file's lock (no batch under way can
    // hold this file's record), waits for that.
    OpenRecord opened;
    if (!opened.open(journalPath, place, place.inGroup ? waitMs : 0))
        return Outcome::None;
    FileEx& journal = opened.journal;
    const std::shared_ptr<GroupState>& group = opened.group;
    FileEx file;
    struct stat st;
    if (!file.OpenRegular(path, true, st) ||
        (expected && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino)))
        return Outcome::None;
    // A save of the file under way holds it from before it makes its side file.
    if (!fileLocked && !lockedOrNone(file.fd()))
        return Outcome::None;
    Record h;
    std::uint64_t dataStart = 0;
    if (!readRecord(journal, h, dataStart, place)) {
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
    Candidate candidate = CandidateOf(h, file.fd(), st);
    const Holds holds = candidate.holds = whatItHolds(journal, file, h);
    candidate.audioUnchanged = holds != Holds::Neither && audioUnchanged(file, h);
    if (!IsRecordsFile(candidate))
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
    // file's. Kept beside, once, for whoever wants them; where that cannot
    // be done (every name taken, a full disk), the record stays where it is
    // rather than lose them.
    aside = place.inGroup ? setAsideRecord(journal, journalPath, place, h) : renameAside(journalPath);
    if (aside.empty()) {
        aside = journalPath;
        return Outcome::NotSetAside;
    }
    if (place.inGroup)
        drop(true);
    return Outcome::SetAside;
}

namespace {

// A waiting record as a look read it, with no hold: its side file stays open
// until the record is taken again, so that its inode names no other file
// meanwhile.
struct LookedAt {
    FileEx journal;
    struct stat js {};
    Record h;
    bool read = false;
};

// Reads the record and looks at its path, holding nothing; false when its
// file is at its path (it waits for that file's load) or the side file is
// none of ours.
bool lookWithoutHold(const std::string& journalPath, const Place& place, LookedAt& look, AtPath& at)
{
    if (openOwn(journalPath, look.journal) < 0 || !look.journal.Stat(look.js))
        return false;
    std::uint64_t dataStart = 0;
    look.read = readRecord(look.journal, look.h, dataStart, place);
    if (look.read)
        at = atItsPath(look.journal, look.h);
    return at != AtPath::ItsFile;
}

// Whether the record taken is the one looked at, still live, and wanted by
// no load of this process: a load that found its file meanwhile settles it.
bool stillUnfound(OpenRecord& opened, const LookedAt& look, const Record& h)
{
    struct stat js;
    if (!opened.journal.Stat(js) || js.st_dev != look.js.st_dev || js.st_ino != look.js.st_ino)
        return false;
    return h.path == look.h.path && std::equal(std::begin(h.f), std::end(h.f), std::begin(look.h.f)) &&
        opened.held->loading.load() == 0;
}

} // namespace

Outcome settleUnfound(const std::string& journalPath, const Place& place, std::string& path, std::string& aside,
                      AtPath& at, const std::function<bool()>& goOn)
{
    LookedAt look;
    if (!lookWithoutHold(journalPath, place, look, at))
        return Outcome::None;
    OpenRecord opened;
    if (!opened.open(journalPath, place, 0) || !goOn())
        return Outcome::None;
    FileEx& journal = opened.journal;
    const int fd = journal.fd();
    Record h;
    std::uint64_t dataStart = 0;
    if (!readRecord(journal, h, dataStart, place)) {
        // Cut short while it was written: its file was not touched.
        if (!place.inGroup && !look.read)
            ::unlink(journalPath.c_str());
        return Outcome::None;
    }
    if (!look.read || !stillUnfound(opened, look, h))
        return Outcome::None;
    if (place.inGroup) {
        // Kept as a live record when it could not be set aside.
        aside = setAsideRecord(journal, journalPath, place, h);
        if (aside.empty() || !markDead(fd, place.base))
            return Outcome::None;
        forget(journal, journalPath, place, *opened.group);
    } else {
        aside = renameAside(journalPath);
        if (aside.empty())
            return Outcome::None;
    }
    path = h.path;
    return Outcome::SetAside;
}

// Opens the regular file at path, and only such a file: a device node or a
// FIFO put there is never opened (an open alone may rewind a tape or wake a
// writer), nor a link followed.
static int openRegularThere(const std::string& path, struct stat& st)
{
    struct stat named;
    if (StatRecordedPath(path, named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == named.st_dev && st.st_ino == named.st_ino)
        return fd;
    ::close(fd);
    return -1;
}

AtPath atItsPath(FileEx& journal, const Record& h)
{
    struct stat st;
    const int fd = openRegularThere(h.path, st);
    if (fd < 0)
        return AtPath::Nothing;
    FileEx file;
    file.Attach(fd);
    Candidate candidate = CandidateOf(h, fd, st);
    candidate.holds = whatItHolds(journal, file, h);
    candidate.audioUnchanged = candidate.holds != Holds::Neither && audioUnchanged(file, h);
    return IsRecordsFile(candidate) ? AtPath::ItsFile : AtPath::Another;
}

} // namespace savejournal
