#pragma once

#include "tags/FileEx.h"
#include "tags/TagWrite.h"

#include <sys/stat.h>

#include <string>

// The bytes that a save writing a file in place overwrites, kept in a side
// file before the first of them is written, flushed to the disk, and removed
// when the save has finished: a save that a crash or a lasting failure stops
// half-way is undone by the next load or save of the file, which puts those
// bytes back (Recover).
//
// Side files live in a folder of this user's own (the state folder, mode
// 0700), named after the device and inode of the file they belong to: no one
// else can place one there, and none is ever written through a link. A side
// file is applied only to the file it names (device and inode), when it is
// complete (its size and checksum) and when the file's length is one the save
// could have left; a file whose save had finished keeps its bytes.
enum class JournalFlush { Now, Later };

class SaveJournal {
public:
    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Writes and flushes the side file of an in-place write of head and end
    // into file (st its status). False with the error when it cannot be
    // written; nothing of the file was touched then. Without a state folder
    // of its own (no HOME), there is no side file: true, and active() false.
    // Later: the side file is written but not flushed; the caller flushes
    // every side file of its batch with FlushAll before the first byte of any
    // of their files changes.
    bool begin(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end, int& error,
               JournalFlush flush = JournalFlush::Now);
    // One flush of every side file written with Later and of the state
    // folder: false with the error when it failed.
    static bool FlushAll(int& error);
    bool active() const { return !m_path.empty(); }
    // The write is done: the file is flushed, then the side file goes. False
    // when the flush failed; the side file then stays. Later: the caller has
    // flushed the file already, and the side file only goes.
    bool finish(FileEx& file, int& error, JournalFlush flush = JournalFlush::Now);
    // The write failed and was undone in place: the side file goes.
    void discard();
    // The write failed and could not be undone: puts the old bytes back from
    // the side file now. True when the file is as it was.
    bool rollBack(FileEx& file);

    // Puts back the bytes of a save of the file at path (st: its status) that
    // was cut short, and removes its side file; says so in the log. A side
    // file of a save that had finished goes without a change. A load looks
    // the file up in a listing of the folder, made again when the folder
    // changed (one stat a load); a save looks for the file's side file itself.
    // True when it changed the file.
    static bool Recover(const std::string& path, const struct stat& st, bool forSave);
    // The folder of the side files; "" when there is none.
    static std::string Folder();

private:
    // The folder, made and checked again when again is set.
    static std::string FolderMade(bool again);

    std::string m_path;
    int m_fd = -1;
};
