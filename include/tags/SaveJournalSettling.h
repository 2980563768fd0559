#pragma once

#include "tags/FileEx.h"
#include "tags/SaveJournalRecord.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// What becomes of a record of a crashed save once its file is found: put
// back, dropped when its save had finished or never wrote the file, or set
// aside when the file was changed since; and the records of a group's side
// file, each settled on its own, with the side file going with the last.
namespace savejournal {

// What this process knows of a group's side file (of one of its own, only
// use). use is held around every use of the file's lock by this process:
// the lock belongs to an open file, so two threads of this process that each
// opened the side file would shut each other out, and a load would leave a
// record alone as if a batch held it. live: where the records that the last
// listing found live start; sure when that listing held the lock (no batch
// adds records after it), so that a record settled needs no new reading of
// the others. damaged: the file could not be read whole; it is set aside
// rather than removed.
// loading: the loads of this process that found their file's record in
// this side file and have not settled it yet; a look at a waiting record's
// path leaves the record to them. A state lives while someone holds it: a
// thread that settles a record, or the listings that read the side file
// (what they learnt of a group must last until its records are settled).
// No lock or hold of this process is kept across a call on a record's path,
// which may be on a disk that hangs; a load that puts a record back holds
// use while it writes its own file, so a listing takes use only when it is
// free.
struct GroupState {
    std::mutex use;
    std::set<std::uint64_t> live;
    bool sure = false;
    bool damaged = false;
    // The file systems flushed since the last listing (flushSettled).
    std::set<std::uint64_t> flushed;
    std::atomic<int> loading{0};
};
std::shared_ptr<GroupState> groupState(const std::string& journalPath);
// How many side files this process keeps a state for.
std::size_t groupStatesKept();

// Marks the records of the side files journalPaths as wanted by a load for
// as long as it lives (GroupState::loading).
class LoadingRecords {
public:
    explicit LoadingRecords(const std::vector<std::string>& journalPaths);
    ~LoadingRecords();
    LoadingRecords(const LoadingRecords&) = delete;
    LoadingRecords& operator=(const LoadingRecords&) = delete;

private:
    std::vector<std::shared_ptr<GroupState>> m_states;
};

// A group's side file whose records are all settled: removed, or, when it
// could not be read whole, set aside for the user with a message.
void endGroup(const std::string& journalPath, GroupState& state);
// Marks the record of a group's side file at base dead: no load applies it
// again.
bool markDead(int fd, std::uint64_t base);

// A group's record of a file that was changed since, or not found for
// KeepSeconds, kept beside as a side file of its own would be:
// "DEVICE-INODE.undo.set-aside" (never written through a link). Its name, ""
// when it could not be written.
std::string setAsideRecord(FileEx& journal, const std::string& journalPath, const Place& place, const Record& h);

// What is at the path a record's file had: its file, no file, or another one.
enum class AtPath { ItsFile, Nothing, Another };
AtPath atItsPath(FileEx& journal, const Record& h);

// What became of a record: nothing (not its file, or held), its save found
// finished or never begun (dropped quietly), put back, set aside, kept where
// it is because it could not be set aside, or not put back (it stays).
enum class Outcome { None, Finished, Untouched, PutBack, SetAside, NotSetAside, Failed };

// Applies the record at journalPath and place to the file at path when it
// is hot and the file is its file; drops it once it was applied, or its save
// had finished or never wrote the file (the file flushed first); sets it
// aside (aside: where) when its file was changed since, and keeps it (aside:
// where it stays) when that cannot be done. A record whose file this is not
// stays for its own. fileLocked: the caller holds the file's lock (a save),
// and waits up to waitMs for a group's side file that another process
// holds while it puts back one of its records.
Outcome applyRecord(const std::string& journalPath, const Place& place, const std::string& path, const struct stat* expected,
              bool fileLocked, int waitMs, std::string& aside);

// A record that waited KeepSeconds for its file, looked at once more: set
// aside (aside: where; path: the file it was of; at: what is at its path)
// unless its file is at its path, where it waits for that file's load, or a
// load found its file meanwhile. The path is looked at with no hold of this
// process and no lock held: a load or a listing never waits for a disk that
// hangs. Only then is the record taken and checked again, once goOn (which
// may wait, and says whether the program goes on) agreed.
Outcome settleUnfound(const std::string& journalPath, const Place& place, std::string& path, std::string& aside,
                      AtPath& at, const std::function<bool()>& goOn);

// Writes the old ranges back, then the old length where it differs, and
// flushes the file.
bool putBack(FileEx& journal, FileEx& file, const Record& h);

} // namespace savejournal
