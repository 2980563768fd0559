#pragma once

#include "tags/FileEx.h"
#include "tags/SaveJournalListing.h"
#include "tags/TagWrite.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SaveJournalGroup;
namespace savejournal {
struct Record;
}

// The bytes that a save writing a file in place overwrites, kept in a side
// file before the first of them is written, flushed to the disk, and removed
// when the save has finished: a save that a crash or a lasting failure stops
// half-way is undone by the next load or save of the file, which puts those
// bytes back (Recover).
//
// A side file is applied only when it is "hot":
// - no process holds its lock: a save holds an open-file-description lock on
//   its side file and on the music file from before its first write until
//   the side file is gone, so the side file of a save still running is never
//   taken for the one of a crashed save;
// - the file is the one it was made for (SaveJournalIdentity): the same
//   device, inode and birth time; or, where no birth time tells, or the
//   same birth time comes under other numbers (a disk mounted again), the
//   file at the path it recorded whose bytes are those the save found or
//   wrote. Another birth time is another file;
// - every 512-byte sector of the ID3v2 tag's room holds its old bytes or the
//   new ones (kept as a checksum of each sector), every 4 KiB block of the
//   blocks behind the audio its old or its new bytes (a block that a crash
//   cut holds a run of each, and one whose putting back was cut in turn at
//   most four runs), and the audio the save did not write (its first and
//   last 4 KiB) is unchanged.
// A file that holds the save's old bytes (it never wrote them) or its new
// ones (it had finished) loses its side file without a word, once the file
// is flushed. A side file of a file that was changed since is set aside once,
// with a warning naming the file and where the old bytes are kept; another
// file that took its numbers or its path is left alone. One whose file is not
// at its path (a disk not mounted, a folder renamed) waits for the load of
// the file, wherever it lies, and is set aside after 30 days. What a side file may
// write is bounded by what one save of the file can write: ranges inside the
// old and the new file, lengths that agree, a size no larger than those
// ranges; any other is ignored without being read whole.
//
// Side files live in a folder of this user's own (the state folder, mode
// 0700, not a link), named after the device and inode of their file; the
// records of a batch's saves share one (SaveJournalGroup). Where
// there is no such folder, or the side file cannot be written there, a save
// in place does not go on unprotected: the caller replaces the file instead
// or refuses the save, naming the state folder (problem()).
class SaveJournal {
public:
    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Writes the side file of an in-place write of head and end into file
    // (st its status), flushes it and the state folder, and locks it and the
    // file. False with the error when it cannot be written; nothing of the
    // file was touched then. With a group, the save's record is added to the
    // group's side file instead, not flushed: the caller flushes the group
    // (SaveJournalGroup::flush) before the first byte of any of its files
    // changes.
    bool begin(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, int& error,
               SaveJournalGroup* group = nullptr);
    bool active() const { return !m_path.empty() || m_group; }
    // The write is done: the file is flushed, then the side file goes (false
    // when the flush failed; the side file then stays). In a group the caller
    // has flushed the file already: the record is only done.
    bool finish(FileEx& file, int& error);
    // The write failed and was undone in place: the side file goes.
    void discard();
    // The write failed and could not be undone: puts the old bytes back from
    // the side file now. True when the file is as it was.
    bool rollBack(FileEx& file);
    // After begin failed for the state folder rather than for the file: why,
    // naming the folder ("" otherwise). noFolder(): no side file can be kept
    // at all: there is no state folder of this user's own, or it is full or
    // read-only (as opposed to a side file that failed otherwise).
    const std::string& problem() const { return m_problem; }
    bool noFolder() const { return m_noFolder; }

    // Puts back the bytes of a save of the file at path (st: its status) that
    // was cut short, and removes its side file; says so in the log. A side
    // file of a save that had finished, or had not written the file yet, goes
    // without a change. A load looks
    // the file up in listing (one that it takes itself when none is given);
    // a save looks for the file's side file itself, holding the file's lock.
    // True when it changed the file.
    // fd: open on the file.
    static bool Recover(const std::string& path, int fd, const struct stat& st, bool forSave,
                        const SaveJournalListing* listing = nullptr);
    // The folder of the side files; "" when there is none.
    static std::string Folder();

    // Takes the save lock of the open file fd: waits up to waitMs for another
    // save (of this process or another) to end. False with EWOULDBLOCK when it
    // did not end in time, or with the error of the lock. A file system that
    // keeps no locks gives none to take: true.
    static bool LockFile(int fd, int waitMs, int& error);
    // How long a save waits for another save of the same file.
    static const int LockWaitMs = 2000;

private:
    // The folder, made and checked again when again is set; "" with the
    // reason in why when there is none of this user's own.
    static std::string FolderMade(bool again, std::string* why = nullptr);
    // The steps of begin: the record added to a group's side file, or
    // written to a side file of its own and flushed; false with the error,
    // and the problem said, when it could not be.
    bool addTo(SaveJournalGroup& group, const savejournal::Record& h, FileEx& file, std::string& folder, int& error);
    bool writeOwn(const savejournal::Record& h, FileEx& file, std::string& folder, int& error);
    // No state folder of this user's own (why says what is wrong with it).
    bool refuseFor(const std::string& why, int& error);
    // The record could not be written into the folder (cause: errno).
    bool cannotRecord(const std::string& folder, int cause, int& error);

    std::string m_path;
    std::string m_problem;
    bool m_noFolder = false;
    int m_fd = -1;
    // The group that holds this save's record, the record's number in it and
    // where it starts.
    SaveJournalGroup* m_group = nullptr;
    std::size_t m_record = 0;
    std::uint64_t m_recordAt = 0;
};
