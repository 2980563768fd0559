#pragma once

#include "tags/FileEx.h"

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

// The files of the state folder that keeps the saves under way: their names,
// their locks, and what may be done with them. A file there is used only when
// this program made it: a regular file of this user with no other name.
namespace savejournal {

// The name of the side file of a save of the file of this device and inode:
// "DEVICE-INODE.undo", or, while one of that name waits for another file of
// the same numbers (on a disk away), "DEVICE-INODE-K.undo".
std::string journalName(std::uint64_t device, std::uint64_t inode, unsigned k = 0);
const unsigned JournalNames = 64;
bool isJournalName(const std::string& name, unsigned long long& device, unsigned long long& inode);

// The names a side file of base (a path ending in ".undo") may be kept under
// for the user: "BASE.undo.set-aside", or, when that is taken (what was set
// aside before for another file of the same numbers stays), "BASE-K.undo.set-aside".
std::string asideName(const std::string& base, unsigned k);
const unsigned AsideNames = 64;
extern const char AsideEnd[];

// Makes the first of count names that is free: make(name(k)) for k = 0, 1, ...
// while it fails with EEXIST. The name made, or "" with errno (EEXIST when
// every name was taken).
std::string firstFree(unsigned count, const std::function<std::string(unsigned)>& name,
                      const std::function<bool(const std::string&)>& make);

// The write lock of an open file, taken without waiting: taken, held by
// another open file, or none to take where the file system keeps no locks
// (some network and user-space ones).
enum class Lock { Taken, Held, NoLocks };
Lock tryLock(int fd);
// Waits up to waitMs for the lock another open file holds.
Lock lockWaiting(int fd, int waitMs);
// The whole-file lock (flock) of a replacement's temporary file, taken
// without waiting, told apart as tryLock's is.
Lock tryFileLock(int fd);
// Whether the lock of an open file can be counted on to shut out a running
// save: taken, or none kept (a save cannot be refused for that).
inline bool lockedOrNone(int fd)
{
    return tryLock(fd) != Lock::Held;
}

// The state folder ($XDG_STATE_HOME/Mivolt/saves, else
// ~/.local/state/Mivolt/saves), made and checked once for the environment it
// comes from, again when again is set; "" with the reason in why when there
// is none of this user's own.
std::string stateFolder(bool again, std::string* why = nullptr);

// A folder of this user's own, which no one else may write: a directory, not
// a link, owned by this user, with no rights for anyone else. Made when
// missing; why says what is wrong with it.
bool isOwnFolder(const std::string& path, std::string* why);

// Opens a side file this program made: a regular file of this user with no
// other name. Not one of ours: -1.
int openOwn(const std::string& journalPath, FileEx& journal);

// A record whose file is not found (a disk not mounted, a folder renamed or
// moved where no folder is loaded: neither can be told from a file deleted)
// waits this long for a load of its file; then it is set aside. What was set
// aside is kept as long, and no more than MaxSetAsideBytes of it.
const std::int64_t KeepSeconds = 30LL * 24 * 60 * 60;
const std::uint64_t MaxSetAsideBytes = 512ULL << 20;
// When a side file was made: its birth time where the file system keeps one,
// else its modification time; the earlier of the two, as a side file is
// written when it is made (a group's also when a record is marked dead) and
// never before.
std::int64_t madeAt(int fd, const struct stat& st);

// Renames a side file to the name it is kept under for the user, dated now:
// what is kept is counted from when it was set aside. Never over another
// file. "" when it stays.
std::string renameAside(const std::string& journalPath);

wxString shownJournalPath(const std::string& path);

} // namespace savejournal
