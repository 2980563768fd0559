#pragma once

#include <wx/string.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The model's operations on paths and on descriptors: every stat, open, read of
// a whole file, listing of a folder, removal and advice goes through here, and
// each failure gives its system error (errno) so that a message can say why: a
// vanished file, a read-only one and a full disk read differently. Paths are
// native bytes (see FileNameConv); the wxString forms convert them exactly.
class FilePaths {
public:
    using Bytes = std::vector<char>;

    // stat, or lstat when not following links.
    static bool Stat(const std::string& path, struct stat& st, int& error, bool followLinks = true);
    // fstat of an open descriptor.
    static bool Stat(int fd, struct stat& st, int& error);
    // Opens a regular file, without blocking on a FIFO or a device named like
    // one, and gives its status: EISDIR for a folder, EINVAL for anything else
    // that is not a regular file. The descriptor is closed on exec.
    static int OpenRegular(const std::string& path, bool forWriting, struct stat& st, int& error);
    // Reads a whole regular file of at most maxSize bytes; EFBIG when larger.
    static bool ReadAll(const wxString& path, std::uint64_t maxSize, Bytes& out, int& error);
    // The size of a regular file (following links).
    static bool RegularSize(const wxString& path, std::uint64_t& size, int& error);
    // The names in a folder (without "." and ".."), each with its dirent type
    // (DT_UNKNOWN where the file system gives none).
    struct Entry {
        std::string name;
        unsigned char type;
    };
    static bool ListFolder(const std::string& folder, std::vector<Entry>& entries, int& error);
    // Whether a folder's modification time (st of the folder, asked at the
    // moment asked) will change with its next change: it was older than the
    // step of the times its file system keeps, within which a change keeps
    // the time, and than the kernel's coarse clock tick. The step is told by
    // the time itself: FAT keeps 2 s, ext4 with small inodes and many shares
    // whole seconds (no fraction at all), exFAT 10 ms; a fraction that ends
    // in n zeros may be a step of 10^n ns.
    static bool Settled(const struct stat& st, const struct timespec& asked);
    // The step of a time kept without a fraction of a second: the coarsest
    // a file system keeps (FAT's).
    static const long long WholeSecondsStepNs = 2000000000LL;
    // Whether st is the status of a regular file of this user with no other
    // name: one that the program made for itself and no one shares.
    static bool OwnSingle(const struct stat& st);
    // A folder as it was when it was last listed, for a listing that is kept
    // until the folder changes: another folder at the path, or another
    // modification time.
    struct Listed {
        std::string folder;
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec time = {0, 0};
        bool settled = false;
        // When the last look asked the folder's status: a time older than
        // the coarsest step then is older than any change made after it.
        struct timespec asked = {0, 0};
        // Asks the folder's status now (st), before a listing is kept or
        // made: false, with errno, when it has none.
        bool look(const std::string& path, struct stat& st);
        // Whether the listing kept of path (st: its status now) still holds.
        bool unchanged(const std::string& path, const struct stat& st) const;
        // Notes the listing of path just made (st: its status from the look
        // before it), kept when keep is set and the folder's time is Settled.
        void take(const std::string& path, const struct stat& st, bool keep = true);
    };
    // Puts a folder's entries (a file made, renamed or removed in it) on the
    // disk: false with the error when the flush failed. A flush the fault
    // hook counts.
    static bool SyncFolder(const std::string& folder, int& error);
    // Whether the folder can be opened for listing.
    static bool CanList(const std::string& folder, int& error);
    // Removes a file; a file that is already gone is no failure.
    static bool Remove(const wxString& path, int& error);
    // Tells the kernel how a range will be read (posix_fadvise). Advice only:
    // a failure changes nothing that the reads see.
    static void Advise(int fd, std::int64_t offset, std::int64_t length, int advice);

    // The native bytes of a path; false (EILSEQ) for a text no path gives.
    static bool Native(const wxString& path, std::string& bytes, int& error);

    // The unit of a move in place (FileBase::InsertFreeSpace, RemoveSpace),
    // for every file class. Moving backwards gets no read-ahead from the
    // kernel, so every block waits for the disk once: blocks of a megabyte
    // keep those waits few. Adjustable for tests and benchmarks that look at
    // the block steps; the smallest unit is one byte.
    static const std::size_t DefaultMoveBlockSize = 1024 * 1024;
    static std::size_t MoveBlockSize() { return s_moveBlockSize; }
    static void SetMoveBlockSize(std::size_t size) { s_moveBlockSize = std::max<std::size_t>(size, 1); }
    // The unit of FileBase::CopyFrom: a chunk the kernel copies, or the buffer.
    static const std::size_t CopyBlockSize = 1024 * 1024;

private:
    static inline std::size_t s_moveBlockSize = DefaultMoveBlockSize;
};
