#pragma once

#include "tags/FileEx.h"
#include "tags/SaveJournalFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How large a group of a SaveBatch may get: what one group's side file can
// hold is bounded by it.
struct SaveBatchLimits {
    // At most; also no more than the process's limit of open descriptors
    // allows.
    std::size_t files = 256;
    std::uint64_t journalBytes = 64ULL << 20;
};

// The side file of a group of saves in place (SaveBatch): the record of each
// file's save (what SaveJournal would keep in a side file of the file's own),
// one after the other in one file of the state folder, flushed once for the
// group and removed once. A thousand side files of their own cost a thousand
// creations and removals, and on a file system that trims freed blocks a
// removal waits for the disk.
//
// The file is named "batch-PID-N.undo" and holds the group's lock (an
// open-file-description lock) from before its first record until it is gone:
// a load in another process leaves the records of a group under way alone.
// A file that a listing took before it was locked is left for another. A record
// whose save has ended is done; when the group ends the file goes if every
// record is done, else the done ones are marked dead in place and the file
// stays for the next load of the other files, which puts their old bytes
// back one by one (SaveJournal::Recover).
class SaveJournalGroup {
public:
    // The mark of a record whose save ended, over its magic.
    static const char DeadMagic[8];

    SaveJournalGroup() = default;
    // Ends the group (finish) if it was not ended.
    ~SaveJournalGroup();
    SaveJournalGroup(const SaveJournalGroup&) = delete;
    SaveJournalGroup& operator=(const SaveJournalGroup&) = delete;

    // Makes the group's file in folder at the first record; false with errno
    // when it cannot be made (ENOLCK where the folder keeps no locks).
    bool open(const std::string& folder);
    bool isOpen() const { return m_file.IsOpened(); }
    const std::string& path() const { return m_path; }
    FileEx& file() { return m_file; }

    // A record is written at the end of the file: where it starts.
    std::uint64_t end() const { return m_end; }
    // Writes bytes of the record under way at the end; false when they could
    // not be written.
    bool append(const void* data, std::size_t n);
    // The record under way is whole: its number. A record that could not be
    // written whole is cut off again (cutBack); when even that fails, no
    // other record follows it (append then fails).
    std::size_t added(std::uint64_t start);
    void cutBack(std::uint64_t start);

    // Every record written, and the file's name, on the disk: one flush of
    // the file and one of the folder. False with the error when it failed.
    bool flush(int& error);
    // The save of a record ended (done, undone, or not made at all).
    void done(std::size_t record);
    // The group ends: see above.
    void finish();

private:
    // Takes the group's lock on the file just made at path: Held when
    // another holds it, or the name no longer leads to it; NoLocks where the
    // state folder keeps none.
    static savejournal::Lock lockNamed(int fd, const std::string& path);

    FileEx m_file;
    std::string m_path;
    std::string m_folder;
    std::uint64_t m_end = 0;
    bool m_broken = false;
    struct Record {
        std::uint64_t at;
        bool done;
    };
    std::vector<Record> m_records;
};
