#pragma once

#include "tags/FileEx.h"
#include "tags/TagWrite.h"

#include <sys/stat.h>

#include <memory>
#include <string>

class SaveJournal;
class SaveJournalGroup;

// Writes what a save changes: the ID3v2 tag at the head of the file and the
// ID3v1 side at its end, both computed in memory beforehand, so that a failure
// at any write leaves the file as it was:
// - when the new tag fits the old tag's space, each region is written with one
//   write in place; the bytes it replaces are kept and put back when a later
//   write fails;
// - when the file must grow, the complete new file is written beside the old
//   one, flushed and renamed over it (ReplaceFile): a crash leaves the old file
//   or the new one;
// - a file with several hard links (which a rename would split) or in a folder
//   where no file can be created grows in place, and every byte it replaced,
//   the moved audio included, is put back after a failure.
class TagFileWriter {
public:
    // file: open for reading and writing at path (native bytes; a link is
    // resolved once, here); st: its stat.
    TagFileWriter(FileEx& file, const std::string& path, const struct stat& st);
    ~TagFileWriter();
    TagFileWriter(const TagFileWriter&) = delete;
    TagFileWriter& operator=(const TagFileWriter&) = delete;

    // head replaces [0, head.to), end replaces [end.from, the file's end).
    // The regions must not overlap (the caller checks the blocks). A file
    // written in place is closed at the end, and a failed close is a failed
    // write.
    bool write(const TagWrite& head, const TagWrite& end);

    // The same write in place in steps, for a batch of files whose side files
    // are flushed together, and then their written files (SaveBatch). Only for
    // writes that do not grow the file (Grows false); head and end must live
    // until the last step.
    // 1. The save's record in the group's side file, written but not
    //    flushed. False with error() when it cannot be; nothing of the file
    //    was touched then.
    bool startInPlace(const TagWrite& head, const TagWrite& end, SaveJournalGroup& group);
    // 2. After the group was flushed (SaveJournalGroup::flush), which failed
    //    with flushError when it is not 0 (the write then fails untouched):
    //    the writes. False with error() and intact().
    bool writeStarted(int flushError);
    // 3. After the file was flushed, which failed with flushError when it is
    //    not 0 (the write is then undone): the file is closed.
    bool endInPlace(int flushError);
    // 4. After a successful step 3: the save's record is done (the group's
    //    side file goes when the group ends).
    void journalDone();
    // A write that makes the file longer than its old tag's room allows.
    static bool Grows(const TagWrite& head) { return head.needed && head.growth() > 0; }

    // After a failure: its errno.
    int error() const { return m_error; }
    // After a failure: the file holds its old bytes again (nothing was written,
    // or everything written was put back). False when that is not known.
    bool intact() const { return m_intact; }
    // After success: the file now at the path (a new one when replaced).
    // After a failure with replaced(): the new file, which the path names.
    const struct stat& result() const { return m_result; }
    // The new file was renamed over the old one, also when the flush of the
    // folder then failed: the path names the new file, but a crash may still
    // bring the old one back.
    bool replaced() const { return m_replaced; }
    // After a failure for want of a place for the save's side file: why,
    // naming the state folder ("" otherwise).
    const std::string& journalProblem() const { return m_journalProblem; }
    // After a failed startInPlace: there is no state folder that can keep
    // the record (none, or a full or read-only one; write() then replaces
    // the file instead).
    bool journalMissing() const;

    // The same without the replacement by a new file: the file grows in place
    // when it must. For a file open without its path.
    static bool WriteInPlace(FileEx& file, const TagWrite& head, const TagWrite& end, int& error);
    static bool WriteInPlace(FileEx& file, const TagWrite& head, const TagWrite& end, int& error, bool& intact);

private:
    static bool inPlace(FileEx& file, wxFileOffset length, const TagWrite& head, const TagWrite& end, int& error,
                        bool& intact);
    static bool growInPlace(FileEx& file, wxFileOffset length, const TagWrite& head, const TagWrite& end, int& error,
                            bool& intact);
    // true: done or failed (see ok); false: the replacement could not even be
    // created for want of rights in the folder, so the file grows in place.
    bool replace(const TagWrite& head, const TagWrite& end, bool& ok);
    bool fail(int error);
    // Puts the old bytes back from the side file; true when the file is as
    // it was.
    bool rollBack(SaveJournal& journal);

    FileEx& m_file;
    std::string m_path;
    // The write in steps.
    std::unique_ptr<SaveJournal> m_journal;
    const TagWrite* m_head = nullptr;
    const TagWrite* m_end = nullptr;
    struct stat m_stat;
    struct stat m_result;
    int m_error = 0;
    bool m_intact = true;
    bool m_replaced = false;
    std::string m_journalProblem;
};
