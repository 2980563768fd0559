#include "tags/SaveJournal.h"

#include "tags/Checksum64.h"
#include "tags/FileFaults.h"
#include "tags/FileNameConv.h"
#include "tags/FilePaths.h"
#include "tags/SaveJournalFiles.h"
#include "tags/SaveJournalGroup.h"
#include "tags/SaveJournalIdentity.h"
#include "tags/SaveJournalRecord.h"
#include "tags/SaveJournalSettling.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

using namespace savejournal;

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
    return stateFolder(again, why);
}

bool SaveJournal::LockFile(int fd, int waitMs, int& error)
{
    if (lockWaiting(fd, waitMs) != Lock::Held)
        return true;
    error = errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
    return false;
}

namespace {

// What a record points into while it is written: the old bytes read from the
// file and the sums of the new tag's sectors.
struct RecordBytes {
    std::vector<std::uint8_t> oldHead, oldEnd;
    std::string sums;
};

// The record's fields: what the file is, and the lengths and places of the
// save's writes.
void describe(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, Record& h)
{
    const wxFileOffset length = wxFileOffset(st.st_size);
    h.f[Device] = std::uint64_t(st.st_dev);
    h.f[Inode] = std::uint64_t(st.st_ino);
    h.f[HasBirth] = birthTime(file.fd(), h.f[BirthSec], h.f[BirthNsec]) ? 1 : 0;
    h.path = PathOf(file.fd());
    h.f[PathLength] = h.path.size();
    h.f[OldLength] = std::uint64_t(length);
    const wxFileOffset delta = head.needed && head.growth() > 0 ? head.growth() : 0;
    h.f[Delta] = std::uint64_t(delta);
    h.f[HeadTo] = head.needed ? std::uint64_t(head.to) : 0;
    h.f[EndFrom] = std::uint64_t(end.needed ? end.from : length);
    h.f[NewLength] = std::uint64_t(end.needed ? end.from + delta + wxFileOffset(end.bytes.size()) : length + delta);
}

// The old bytes of the ranges written in place, and sums of the audio between
// them, which the save does not write, at its two ends. False with the
// error when the file could not be read.
bool readOld(FileEx& file, const TagWrite& head, const TagWrite& end, Record& h, RecordBytes& bytes, int& error)
{
    const wxFileOffset length = wxFileOffset(h.f[OldLength]);
    bytes.oldHead.resize(head.needed ? std::size_t(head.to) : 0);
    bytes.oldEnd.resize(end.needed ? std::size_t(length - end.from) : 0);
    if ((!bytes.oldHead.empty() && !file.ReadAt(0, bytes.oldHead.data(), bytes.oldHead.size())) ||
        (!bytes.oldEnd.empty() && !file.ReadAt(end.from, bytes.oldEnd.data(), bytes.oldEnd.size()))) {
        error = file.LastError();
        return false;
    }
    if (head.needed)
        h.ranges.push_back({OldBytes, 0, bytes.oldHead.size(), bytes.oldHead.data()});
    if (end.needed)
        h.ranges.push_back({OldBytes, std::uint64_t(end.from), bytes.oldEnd.size(), bytes.oldEnd.data()});
    const std::uint64_t from = h.f[HeadTo], to = h.f[EndFrom];
    const std::uint64_t n = std::min(Checked, to - from);
    bool ok = true;
    h.f[Check1From] = from;
    h.f[Check1Length] = n;
    h.f[Check1Sum] = sumOf(file, from, n, ok);
    h.f[Check2From] = to - n;
    h.f[Check2Length] = n;
    h.f[Check2Sum] = ok ? sumOf(file, to - n, n, ok) : 0;
    if (!ok)
        error = file.LastError();
    return ok;
}

// The tag's room as a save in place leaves it, a sum of each sector: the new
// tag, and behind a shorter one the old bytes it does not cover.
void newSectorSums(const TagWrite& head, Record& h, RecordBytes& bytes)
{
    const std::uint64_t room = h.f[HeadTo];
    bytes.sums.reserve(std::size_t((room + Sector - 1) / Sector * 8));
    std::uint8_t sector[Sector];
    for (std::uint64_t at = 0; at < room; at += Sector) {
        const std::size_t n = std::size_t(std::min(Sector, room - at));
        const std::size_t fresh =
            std::size_t(std::min<std::uint64_t>(n, head.bytes.size() > at ? head.bytes.size() - at : 0));
        std::memcpy(sector, head.bytes.data() + at, fresh);
        std::memcpy(sector + fresh, bytes.oldHead.data() + at + fresh, n - fresh);
        putLe64(bytes.sums, Checksum64::Of(sector, n));
    }
    h.ranges.push_back({NewSectorSums, 0, room, reinterpret_cast<const std::uint8_t*>(bytes.sums.data())});
}

// The whole record of a save of head and end into file.
bool recordOf(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, Record& h,
              RecordBytes& bytes, int& error)
{
    describe(file, st, head, end, h);
    const bool grows = h.f[Delta] > 0;
    if (grows) {
        // The move touches every byte behind the tag: the whole file is kept.
        h.ranges.push_back({OldBytes, 0, h.f[OldLength], nullptr});
    } else if (!readOld(file, head, end, h, bytes, error)) {
        return false;
    }
    if (head.needed && !grows)
        newSectorSums(head, h, bytes);
    else if (head.needed)
        h.ranges.push_back({NewBytes, 0, head.bytes.size(), head.bytes.data()});
    if (end.needed)
        h.ranges.push_back({NewBytes, std::uint64_t(end.from) + h.f[Delta], end.bytes.size(), end.bytes.data()});
    h.f[RangeCount] = h.ranges.size();
    return true;
}

} // namespace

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
    std::string why;
    std::string folder = FolderMade(false, &why);
    if (folder.empty())
        return refuseFor(why, error);
    // The old tag is read into memory kept for this thread's next save (up to
    // a few of them): a batch reads hundreds, and fresh memory costs more to
    // touch than the bytes cost to copy.
    thread_local std::vector<std::uint8_t> keptHead;
    RecordBytes bytes;
    bytes.oldHead.swap(keptHead);
    struct Keep {
        std::vector<std::uint8_t>& from;
        std::vector<std::uint8_t>& to;
        ~Keep()
        {
            if (from.capacity() <= 4u * 1024 * 1024)
                from.swap(to);
        }
    } keep{bytes.oldHead, keptHead};
    Record h;
    if (!recordOf(file, st, head, end, h, bytes, error))
        return false;
    return group ? addTo(*group, h, file, folder, error) : writeOwn(h, file, folder, error);
}

bool SaveJournal::refuseFor(const std::string& why, int& error)
{
    m_noFolder = true;
    m_problem = "the folder that keeps the saves under way, " + why + ", so the file cannot be written in place safely";
    error = EACCES;
    return false;
}

bool SaveJournal::cannotRecord(const std::string& folder, int cause, int& error)
{
    error = cause ? cause : EIO;
    m_problem = "the save could not be recorded in the folder that keeps the saves under way, '" + folder + "' (" +
        std::strerror(error) + ")";
    // A full or read-only state folder keeps no side file, as a missing one
    // keeps none: the file is replaced where it can be. A full home must not
    // block the saves of music on another disk. One that keeps no locks
    // cannot tell a running save's side file from a crashed one's: as if
    // there were none.
    m_noFolder =
        error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM || error == ENOLCK;
    return false;
}

bool SaveJournal::addTo(SaveJournalGroup& group, const Record& h, FileEx& file, std::string& folder, int& error)
{
    if (!group.isOpen() && !group.open(folder)) {
        // The folder was removed since it was made.
        if (errno != ENOENT)
            return cannotRecord(folder, errno, error);
        std::string why;
        folder = FolderMade(true, &why);
        if (folder.empty())
            return refuseFor(why, error);
        if (!group.open(folder))
            return cannotRecord(folder, errno, error);
    }
    const std::uint64_t start = group.end();
    bool fileFailed = false;
    if (!writeRecord(
            h, file, [&group](const void* data, std::size_t n) { return group.append(data, n); }, fileFailed)) {
        const int cause = fileFailed ? file.LastError() : errno;
        group.cutBack(start);
        if (fileFailed) {
            error = cause ? cause : EIO;
            return false;
        }
        return cannotRecord(folder, cause, error);
    }
    m_group = &group;
    m_record = group.added(start);
    m_recordAt = start;
    return true;
}

bool SaveJournal::writeOwn(const Record& h, FileEx& file, std::string& folder, int& error)
{
    if (FileFaults::fails(FileFaults::Create))
        return cannotRecord(folder, errno, error);
    // A side file of the file's name that stays waits for another file of the
    // same numbers (on a disk away): the next free name.
    auto create = [&h](const std::string& in, int& fd) {
        return firstFree(
            JournalNames, [&in, &h](unsigned k) { return in + "/" + journalName(h.f[Device], h.f[Inode], k); },
            [&fd](const std::string& path) {
                fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                return fd >= 0;
            });
    };
    int fd = -1;
    std::string path = create(folder, fd);
    // The folder was removed since it was made.
    if (path.empty() && errno == ENOENT) {
        std::string why;
        folder = FolderMade(true, &why);
        if (folder.empty())
            return refuseFor(why, error);
        path = create(folder, fd);
    }
    // Every name taken by side files that no recovery may apply.
    if (path.empty())
        return cannotRecord(folder, errno == EEXIST ? EBUSY : errno, error);
    FileEx out;
    out.Attach(fd);
    m_path = path;
    if (tryLock(fd) == Lock::NoLocks) {
        out.Close();
        discard();
        return cannotRecord(folder, ENOLCK, error);
    }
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
        return cannotRecord(folder, cause, error);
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
    Record h;
    std::uint64_t dataStart = 0;
    if (m_group) {
        Place place;
        place.base = m_recordAt;
        place.inGroup = true;
        const bool ok = readRecord(m_group->file(), h, dataStart, place) && putBack(m_group->file(), file, h);
        // Otherwise the record stays live in the group's side file, for the
        // next load or save.
        if (ok)
            discard();
        return ok;
    }
    FileEx journal;
    journal.Attach(m_fd);
    m_fd = -1;
    const bool ok = readRecord(journal, h, dataStart) && putBack(journal, file, h);
    if (ok) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
    // Otherwise the side file stays for the next load or save (the lock goes
    // with the descriptor).
    return ok;
}

namespace {

// Says what became of a save cut short (aside: where the old bytes of a file
// changed since are kept, or still lie when they could not be set aside).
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
        wxLogWarning("a save of '%s' was cut short, but the file was changed since; it was left as it is. The "
                     "bytes the save had overwritten are kept in '%s'.",
                     shown, shownJournalPath(aside));
        break;
    case Outcome::NotSetAside:
        wxLogWarning("a save of '%s' was cut short, but the file was changed since; it was left as it is. The "
                     "bytes the save had overwritten could not be set aside; they are still in '%s'.",
                     shown, shownJournalPath(aside));
        break;
    default:
        break;
    }
}

} // namespace

bool SaveJournal::Recover(const std::string& path, int fd, const struct stat& st, bool forSave,
                          const SaveJournalListing* listing)
{
    const std::uint64_t device = std::uint64_t(st.st_dev), inode = std::uint64_t(st.st_ino);
    const SaveJournalListing own = listing ? SaveJournalListing() : SaveJournalListing::Take();
    const SaveJournalListing& seen = listing ? *listing : own;
    // The records the listing found for the file's numbers or for the path
    // it is known by: nothing is asked of any other path. A save, holding
    // the file's lock, also looks for a side file made since, by its name.
    const std::vector<SaveJournalSeen::Where> records =
        seen.recordsFor(device, inode, seen.anyByPath() ? PathOf(fd) : std::string());
    if (!forSave && records.empty())
        return false;
    const std::string folder = Folder();
    if (folder.empty())
        return false;
    const wxString shown = FileNameConv::Display(FileNameConv::Decode(path));
    // A look at a waiting record's path leaves the records found here to
    // this load.
    std::vector<std::string> journals;
    for (const SaveJournalSeen::Where& where : records)
        journals.push_back(where.journal);
    const LoadingRecords loading(journals);
    bool changed = false;
    // Each thing that became of the file's records is said once.
    std::set<Outcome> said;
    auto settle = [&](const std::string& journalPath, const Place& place) {
        std::string aside;
        const Outcome outcome = applyRecord(journalPath, place, path, &st, forSave, forSave ? LockWaitMs : 0, aside);
        changed = changed || outcome == Outcome::PutBack || outcome == Outcome::Failed;
        if (said.insert(outcome).second)
            report(outcome, shown, aside);
    };
    // The newest first: a save's own side file is newer than any group's
    // record of the file still there (that save looked for those first).
    const std::string named = folder + "/" + journalName(device, inode);
    if (forSave || std::any_of(records.begin(), records.end(), [&named](const SaveJournalSeen::Where& where) {
            return !where.inGroup && where.journal == named;
        }))
        settle(named, Place());
    for (const SaveJournalSeen::Where& where : records)
        if (!where.inGroup && where.journal != named)
            settle(where.journal, Place());
    for (auto where = records.rbegin(); where != records.rend(); ++where) {
        if (!where->inGroup)
            continue;
        Place place;
        place.base = where->base;
        place.inGroup = true;
        settle(where->journal, place);
    }
    return changed;
}
