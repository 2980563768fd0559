#pragma once

#include <wx/debug.h>
#include <wx/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

template <class F>
class FileReadCache;
template <class F>
class FileTailCache;

// A test hook over the operations that change files: every checked write,
// truncate, flush, rename, creation and checked close of a file counts, and the Nth from
// arming on fails with a chosen errno (a write writes half of its bytes first,
// as a write to a full disk does). Sticky, the Nth and every later operation
// fail, as for a process killed there or a disk gone. Off unless armed.
class FileFaults {
public:
    enum Operation { Write, Truncate, Flush, Rename, Create, Close };

    static void failNth(int n, int error, bool sticky = false);
    // The process ends (_exit with CrashExit) at the Nth operation, before
    // it; with halfWrite, a write writes half of its bytes first, as a write
    // that a crash cuts short. For a child process that a test forks.
    static const int CrashExit = 86;
    static void crashAt(int n, bool halfWrite);
    // Called by a write that failed by the hook after it wrote its half.
    static void afterHalfWrite();
    static void disarm();
    // Operations counted since arming.
    static int count();
    // Whether an armed fault was hit since arming.
    static bool hit();
    // Called before each operation: true, with errno set, when it must fail.
    static bool fails(Operation operation)
    {
        return s_armed && failsNow(operation);
    }

private:
    static bool failsNow(Operation operation);
    static bool s_armed;
};

// Disarms the hook at the end of a scope, also when a test fails half-way.
class FileFaultsScope {
public:
    FileFaultsScope(int n, int error, bool sticky = false) { FileFaults::failNth(n, error, sticky); }
    ~FileFaultsScope() { FileFaults::disarm(); }
    FileFaultsScope(const FileFaultsScope&) = delete;
    FileFaultsScope& operator=(const FileFaultsScope&) = delete;
};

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

// A thin wrapper over a file class (wxFile) with the checked primitives the tag
// codecs need. Offsets and sizes are 64-bit; every operation reports failure.
// The member definitions live here so that a test can put the primitives over a
// file class of its own (one that fails on purpose).
template <class F>
class FileBase : public F, public FilePaths {
public:
    using F::F;

    using ReadCache = FileReadCache<F>;
    using TailCache = FileTailCache<F>;

    // Opens a regular file (see FilePaths::OpenRegular) and gives its status.
    bool OpenRegular(const std::string& path, bool forWriting, struct stat& st)
    {
        int error = 0;
        const int fd = FilePaths::OpenRegular(path, forWriting, st, error);
        if (fd < 0)
            return Fail(error);
        this->Attach(fd);
        m_lastError = 0;
        return true;
    }
    // The open file's status (fstat).
    bool Stat(struct stat& st)
    {
        int error = 0;
        if (!this->IsOpened())
            return Fail(EBADF);
        return FilePaths::Stat(this->fd(), st, error) || Fail(error);
    }
    using FilePaths::Stat;
    // See FilePaths::Advise; nothing for a closed file.
    void Advise(wxFileOffset offset, wxFileOffset length, int advice)
    {
        if (this->IsOpened())
            FilePaths::Advise(this->fd(), offset, length, advice);
    }

    // Grows (with zero bytes) or cuts the file to length, through ftruncate.
    bool SetLength(wxFileOffset length);
    // Flushes the file's data to the disk (fsync).
    bool Sync();
    // Closes a file that was written: a file system may report a failed write
    // only here (a network file system, a full quota). The descriptor is gone
    // afterwards either way.
    bool CloseChecked();
    // Absolute seek; false when the position cannot be reached.
    bool SeekTo(wxFileOffset pos);
    // Reads exactly count bytes; false on an error or a short read.
    bool ReadExact(void* buffer, std::size_t count);
    // Writes exactly count bytes; false on an error or a short write.
    bool WriteExact(const void* buffer, std::size_t count);

    // Reads exactly count bytes at pos without moving the file position; false
    // on an error or a short read. Served from memory while a ReadCache holds
    // the bytes.
    bool ReadAt(wxFileOffset pos, void* buffer, std::size_t count);
    // Reads up to count bytes at pos without moving the file position: fewer
    // only at the end of the file. -1 on an error.
    std::int64_t ReadUpTo(wxFileOffset pos, void* buffer, std::size_t count);
    // The file's length (one fstat, none while a ReadCache is active);
    // wxInvalidOffset when it cannot be had.
    wxFileOffset FileLength();

    // The file position, as wxFile keeps it. While a ReadCache is active the
    // position is this object's own: seeks cost no system call, and reads
    // outside the cached bytes go to the file at that position (pread).
    wxFileOffset Seek(wxFileOffset ofs, wxSeekMode mode = wxFromStart);
    wxFileOffset Tell() const;
    ssize_t Read(void* buffer, std::size_t count);

    // Appends count bytes of source, from pos on, at this file's position: in
    // the kernel (copy_file_range) where the two files allow it, else through
    // a buffer of CopyBlockSize bytes. Each chunk counts as one write for
    // FileFaults. False on an error or when source holds fewer bytes.
    bool CopyFrom(FileBase& source, wxFileOffset pos, wxFileOffset count);

    // Opens a gap of spaceSize bytes at ofs, moving the bytes behind it towards
    // the end of the file in place, in blocks of MoveBlockSize() bytes. The gap
    // keeps stale bytes; the caller overwrites it. On failure the file is put
    // back as it was whenever the file still lets us write.
    bool InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize);
    // The reverse: the bytes from ofs + spaceSize to the end move down to ofs
    // and the file loses spaceSize bytes. A failure leaves the file in between.
    bool RemoveSpace(wxFileOffset ofs, wxFileOffset spaceSize);

    // The system error (errno) of the last operation of this object that
    // failed; EIO for a short read or write that gave no error; 0 when none
    // failed yet.
    int LastError() const { return m_lastError; }
    // After InsertFreeSpace returned false: whether the file is as it was
    // before (the moved bytes were put back and the length restored).
    bool InsertionUndone() const { return m_insertionUndone; }


private:
    // Undoes a move that failed at [blockStart, blockEnd): the block itself from
    // the buffer when it was read whole, every block behind it from its copy
    // spaceSize bytes further on, then the old length. The buffer holds
    // bufferSize bytes; after the block is back it serves the other copies.
    bool UndoMove(wxFileOffset blockStart, wxFileOffset blockEnd, char* block, std::size_t bufferSize,
                  bool blockRead, wxFileOffset length, wxFileOffset spaceSize);
    // A buffer for a move of count bytes: at most MoveBlockSize(), at least
    // one byte; nullptr (ENOMEM) when there is no memory for it.
    static std::unique_ptr<char[]> MoveBuffer(wxFileOffset count, std::size_t& size);
    bool CopyThroughBuffer(FileBase& source, wxFileOffset pos, wxFileOffset count);
    // A write or a change of length makes the cached bytes stale; the file
    // takes the position the cache kept.
    void DropTailCache();
    // pread of up to count bytes, past the cache.
    std::int64_t PreadUpTo(wxFileOffset pos, void* buffer, std::size_t count);
    bool Fail(int error)
    {
        m_lastError = error ? error : EIO;
        return false;
    }

    friend class FileReadCache<F>;

    ReadCache* m_tailCache = nullptr;
    int m_lastError = 0;
    bool m_insertionUndone = true;
};

// The buffer of a FileReadCache: one per thread, kept from one file's load to
// the next (a fresh one would cost an allocation and new pages for every file
// of a folder), or one of its own for a cache made while the thread's is used.
class ReadCacheBuffer {
public:
    explicit ReadCacheBuffer(std::size_t size);
    ~ReadCacheBuffer();
    ReadCacheBuffer(const ReadCacheBuffer&) = delete;
    ReadCacheBuffer& operator=(const ReadCacheBuffer&) = delete;

    char* data() const { return m_bytes; }

private:
    char* m_bytes = nullptr;
    std::unique_ptr<char[]> m_own;
    bool m_threads = false;
};

// The head and the end of a file in memory for as long as this object lives,
// read in one read each: a load's many small reads (the ID3v2 header and
// frames, the first audio frames, the ID3v1 block, the Lyrics3 block and the
// APEv2 and MusicMatch footers in front of it) are then served from memory,
// and so are the file's length and position (see FileBase::Seek). A read
// outside the cached bytes goes to the file, and brings the HeadMargin bytes
// behind it along in the same system call (a tag larger than the head is read
// whole, then the audio frames behind it are looked at). A write, a change of
// length or a free-space insertion through the FileBase ends the cache, as
// does its destruction: the file then takes the position the cache kept. One
// cache per file at a time.
template <class F>
class FileReadCache {
public:
    static const std::size_t HeadMargin = 4096;
    static const std::size_t PageSize = 4096;

    // Reads the first headSize bytes and the last tailSize bytes (from the
    // start of the page they begin in when aligned). length: the file's length
    // when the caller knows it (from the stat of its open), else negative.
    // position: the file's position when known, else negative.
    FileReadCache(FileBase<F>& file, std::size_t headSize, std::size_t tailSize, bool aligned = false,
                  wxFileOffset length = -1, wxFileOffset position = -1);
    ~FileReadCache();

    FileReadCache(const FileReadCache&) = delete;
    FileReadCache& operator=(const FileReadCache&) = delete;

    // Whether the bytes were read; when not, the file is used directly.
    bool isActive() const { return m_active; }

private:
    friend class FileBase<F>;

    struct Window {
        wxFileOffset start = 0;
        std::size_t size = 0;
        char* bytes = nullptr;

        bool covers(wxFileOffset pos, wxFileOffset end) const
        {
            return pos >= start && end <= start + wxFileOffset(size);
        }
    };

    static std::size_t BufferSize(std::size_t headSize, std::size_t tailSize, bool aligned)
    {
        return headSize + HeadMargin + tailSize + (aligned ? PageSize : 0);
    }
    // Reads the head: true when all of it was read.
    bool readHead();
    // The cached bytes for [pos, pos + count), or nullptr.
    const char* find(wxFileOffset pos, std::size_t count) const;
    // Reads up to count bytes at pos from the file into buffer, and the
    // HeadMargin bytes behind them into the margin window; how many of the
    // count were read, -1 on an error.
    std::int64_t readThrough(wxFileOffset pos, char* buffer, std::size_t count);

    FileBase<F>& m_file;
    bool m_active = false;
    wxFileOffset m_length = 0;   // of the file
    wxFileOffset m_position = 0; // the file's, while active
    ReadCacheBuffer m_buffer;
    Window m_head, m_margin, m_tail;
};

// The end of a file in memory for as long as this object lives: at least
// MinSize bytes (the whole file when shorter), from the start of the page
// they begin in. See FileReadCache.
template <class F>
class FileTailCache : public FileReadCache<F> {
public:
    static const std::size_t MinSize = 1024;
    using FileReadCache<F>::PageSize;

    explicit FileTailCache(FileBase<F>& file) : FileReadCache<F>(file, 0, MinSize, true) {}
};

using FileEx = FileBase<wxFile>;

template <class F>
bool FileBase<F>::SetLength(wxFileOffset length)
{
    DropTailCache();
    if (!this->IsOpened())
        return Fail(EBADF);
    if (length < 0)
        return Fail(EINVAL);
    if (FileFaults::fails(FileFaults::Truncate) || ::ftruncate(this->fd(), off_t(length)) != 0)
        return Fail(errno);
    return true;
}

template <class F>
inline bool FileBase<F>::Sync()
{
    if (!this->IsOpened())
        return Fail(EBADF);
    if (FileFaults::fails(FileFaults::Flush) || ::fsync(this->fd()) != 0)
        return Fail(errno);
    return true;
}

template <class F>
inline bool FileBase<F>::CloseChecked()
{
    if (!this->IsOpened())
        return Fail(EBADF);
    const int fd = this->Detach();
    if (FileFaults::fails(FileFaults::Close)) {
        const int error = errno;
        ::close(fd);
        return Fail(error);
    }
    return ::close(fd) == 0 || Fail(errno);
}

template <class F>
bool FileBase<F>::SeekTo(wxFileOffset pos)
{
    if (pos < 0)
        return Fail(EINVAL);
    errno = 0;
    if (this->Seek(pos, wxFromStart) != pos)
        return Fail(errno);
    return true;
}

template <class F>
bool FileBase<F>::ReadExact(void* buffer, std::size_t count)
{
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
        this->ClearLastError();
        ssize_t n = this->Read(p, count);
        if (n == wxInvalidOffset || n <= 0)
            return Fail(n == 0 ? EIO : this->GetLastError());
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

template <class F>
bool FileBase<F>::WriteExact(const void* buffer, std::size_t count)
{
    if (count == 0)
        return true;
    DropTailCache();
    const char* p = static_cast<const char*>(buffer);
    if (FileFaults::fails(FileFaults::Write)) {
        const int error = errno;
        this->Write(p, count / 2);
        FileFaults::afterHalfWrite();
        return Fail(error);
    }
    // A write may take part of the bytes (a disk that fills up); the next one
    // then tells why.
    while (count > 0) {
        this->ClearLastError();
        const std::size_t n = this->Write(p, count);
        if (n == 0 || n > count)
            return Fail(this->GetLastError());
        p += n;
        count -= n;
    }
    return true;
}

// Inline, like FileLength: a file class instantiated for the move alone (a
// test's) does not get unused copies of them.
template <class F>
inline bool FileBase<F>::ReadAt(wxFileOffset pos, void* buffer, std::size_t count)
{
    if (pos < 0 || wxFileOffset(count) > std::numeric_limits<wxFileOffset>::max() - pos)
        return Fail(EINVAL);
    const std::int64_t n = ReadUpTo(pos, buffer, count);
    if (n < 0)
        return false;
    return std::size_t(n) == count || Fail(EIO);
}

template <class F>
inline std::int64_t FileBase<F>::ReadUpTo(wxFileOffset pos, void* buffer, std::size_t count)
{
    if (pos < 0 || wxFileOffset(count) > std::numeric_limits<wxFileOffset>::max() - pos)
        {
        Fail(EINVAL);
        return -1;
    }
    if (m_tailCache) {
        ReadCache& cache = *m_tailCache;
        if (pos >= cache.m_length)
            return 0;
        const std::size_t inFile = std::size_t(std::min<wxFileOffset>(wxFileOffset(count), cache.m_length - pos));
        if (const char* bytes = cache.find(pos, inFile)) {
            if (inFile > 0)
                std::memcpy(buffer, bytes, inFile);
            return std::int64_t(inFile);
        }
        if (this->IsOpened())
            return cache.readThrough(pos, static_cast<char*>(buffer), count);
    }
    if (!this->IsOpened())
        {
        Fail(EBADF);
        return -1;
    }
    return PreadUpTo(pos, buffer, count);
}

template <class F>
inline std::int64_t FileBase<F>::PreadUpTo(wxFileOffset pos, void* buffer, std::size_t count)
{
    char* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(this->fd(), p + done, count - done, off_t(pos + wxFileOffset(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Fail(errno);
            return -1;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return std::int64_t(done);
}

template <class F>
inline wxFileOffset FileBase<F>::Seek(wxFileOffset ofs, wxSeekMode mode)
{
    if (!m_tailCache)
        return F::Seek(ofs, mode);
    wxFileOffset to = ofs;
    if (mode == wxFromCurrent)
        to = m_tailCache->m_position + ofs;
    else if (mode == wxFromEnd)
        to = m_tailCache->m_length + ofs;
    if (to < 0) {
        errno = EINVAL;
        return wxInvalidOffset;
    }
    m_tailCache->m_position = to;
    return to;
}

template <class F>
inline wxFileOffset FileBase<F>::Tell() const
{
    return m_tailCache ? m_tailCache->m_position : F::Tell();
}

template <class F>
inline ssize_t FileBase<F>::Read(void* buffer, std::size_t count)
{
    if (!m_tailCache)
        return F::Read(buffer, count);
    const std::int64_t n = ReadUpTo(m_tailCache->m_position, buffer, count);
    if (n < 0)
        return wxInvalidOffset;
    m_tailCache->m_position += n;
    return ssize_t(n);
}

template <class F>
inline wxFileOffset FileBase<F>::FileLength()
{
    if (m_tailCache)
        return m_tailCache->m_length;
    if (!this->IsOpened())
        return wxInvalidOffset;
    struct stat st;
    if (::fstat(this->fd(), &st) == 0 && S_ISREG(st.st_mode))
        return wxFileOffset(st.st_size);
    // Not a regular file: what wxFile makes of it.
    return this->Length();
}

template <class F>
void FileBase<F>::DropTailCache()
{
    if (m_tailCache) {
        ReadCache* cache = m_tailCache;
        cache->m_active = false;
        m_tailCache = nullptr;
        if (this->IsOpened())
            F::Seek(cache->m_position, wxFromStart);
    }
}

template <class F>
FileReadCache<F>::FileReadCache(FileBase<F>& file, std::size_t headSize, std::size_t tailSize, bool aligned,
                                wxFileOffset length, wxFileOffset position)
    : m_file(file), m_buffer(BufferSize(headSize, tailSize, aligned))
{
    wxCHECK_RET(!file.m_tailCache, "one read cache per file");
    if (length < 0)
        length = file.FileLength();
    if (length == wxInvalidOffset || length < 0 || !file.IsOpened())
        return;
    if (position < 0)
        position = file.F::Tell();
    if (position < 0)
        return;
    char* bytes = m_buffer.data();
    m_head.bytes = bytes;
    m_head.size = std::size_t(std::min<wxFileOffset>(length, wxFileOffset(headSize)));
    m_margin.bytes = bytes + headSize;
    m_tail.bytes = bytes + headSize + HeadMargin;
    wxFileOffset tailStart = std::max<wxFileOffset>(0, length - wxFileOffset(tailSize));
    if (aligned)
        tailStart = tailStart / wxFileOffset(PageSize) * wxFileOffset(PageSize);
    m_tail.start = std::max(tailStart, wxFileOffset(m_head.size));
    m_tail.size = std::size_t(length - m_tail.start);
    // A file that changed its length since the stat reads short: no cache.
    if (m_head.size > 0 && !readHead())
        return;
    if (m_tail.size > 0 && file.PreadUpTo(m_tail.start, m_tail.bytes, m_tail.size) != std::int64_t(m_tail.size))
        return;
    m_length = length;
    m_position = position;
    m_active = true;
    file.m_tailCache = this;
}

template <class F>
bool FileReadCache<F>::readHead()
{
    // A file not in the page cache comes from the disk, and the kernel would
    // read hundreds of kilobytes of audio ahead of each read, which nothing
    // here looks at: exactly the bytes asked for instead. A walk through the
    // audio asks for read-ahead again. (A read that only looks whether the
    // bytes are cached starts that read-ahead already: the advice comes first.)
    FilePaths::Advise(m_file.fd(), 0, 0, POSIX_FADV_RANDOM);
    return m_file.PreadUpTo(0, m_head.bytes, m_head.size) == std::int64_t(m_head.size);
}

template <class F>
const char* FileReadCache<F>::find(wxFileOffset pos, std::size_t count) const
{
    const wxFileOffset end = pos + wxFileOffset(count);
    for (const Window* window : {&m_head, &m_margin, &m_tail})
        if (window->covers(pos, end))
            return window->bytes + (pos - window->start);
    return nullptr;
}

template <class F>
std::int64_t FileReadCache<F>::readThrough(wxFileOffset pos, char* buffer, std::size_t count)
{
    m_margin.size = 0;
    const std::size_t margin = std::size_t(
        std::max<wxFileOffset>(0, std::min<wxFileOffset>(wxFileOffset(HeadMargin), m_length - pos - wxFileOffset(count))));
    struct iovec into[2] = {{buffer, count}, {m_margin.bytes, margin}};
    for (;;) {
        const ssize_t n = ::preadv(m_file.fd(), into, margin ? 2 : 1, off_t(pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || std::size_t(n) < count)
            break; // the file changed: plainly from the file
        m_margin.start = pos + wxFileOffset(count);
        m_margin.size = std::size_t(n) - count;
        return std::int64_t(count);
    }
    return m_file.PreadUpTo(pos, buffer, count);
}

template <class F>
FileReadCache<F>::~FileReadCache()
{
    if (m_file.m_tailCache == this)
        m_file.DropTailCache();
}

template <class F>
inline std::unique_ptr<char[]> FileBase<F>::MoveBuffer(wxFileOffset count, std::size_t& size)
{
    size = std::size_t(std::max<wxFileOffset>(1, std::min<wxFileOffset>(wxFileOffset(MoveBlockSize()), count)));
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

template <class F>
inline bool FileBase<F>::CopyFrom(FileBase& source, wxFileOffset pos, wxFileOffset count)
{
    DropTailCache();
    if (!this->IsOpened() || !source.IsOpened())
        return Fail(EBADF);
    if (pos < 0 || count < 0)
        return Fail(EINVAL);
    bool started = false;
    while (count > 0) {
        const std::size_t chunk = std::size_t(std::min<wxFileOffset>(wxFileOffset(CopyBlockSize), count));
        if (FileFaults::fails(FileFaults::Write)) {
            const int error = errno;
            FileFaults::afterHalfWrite();
            return Fail(error);
        }
        loff_t from = loff_t(pos);
        const ssize_t n = ::copy_file_range(source.fd(), &from, this->fd(), nullptr, chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !started &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
            return CopyThroughBuffer(source, pos, count);
        if (n <= 0)
            return Fail(n == 0 ? EIO : errno);
        started = true;
        pos += n;
        count -= n;
    }
    return true;
}

template <class F>
inline bool FileBase<F>::CopyThroughBuffer(FileBase& source, wxFileOffset pos, wxFileOffset count)
{
    const std::size_t size = std::size_t(std::min<wxFileOffset>(wxFileOffset(CopyBlockSize), count));
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer)
        return Fail(ENOMEM);
    while (count > 0) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(size), count));
        if (!source.ReadAt(pos, buffer.get(), n))
            return Fail(source.LastError());
        if (!WriteExact(buffer.get(), n))
            return false;
        pos += wxFileOffset(n);
        count -= wxFileOffset(n);
    }
    return true;
}

template <class F>
bool FileBase<F>::InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize)
{
    wxCHECK_MSG(ofs >= 0, false, "ofs >= 0");
    const wxFileOffset length = this->Length();
    wxCHECK_MSG(ofs <= length, false, "ofs <= Length()");
    wxCHECK_MSG(spaceSize > 0, false, "spaceSize > 0");
    m_insertionUndone = true;
    if (spaceSize > std::numeric_limits<wxFileOffset>::max() - length)
        return Fail(EFBIG);
    std::size_t blockSize = 0;
    const std::unique_ptr<char[]> block = MoveBuffer(length - ofs, blockSize);
    if (!block)
        return Fail(ENOMEM);

    if (!SetLength(length + spaceSize)) {
        // ftruncate either changes the length or fails without effect.
        return false;
    }

    // Backwards, so that no byte is overwritten before it was copied: the odd
    // remainder at the end first, then whole blocks down to ofs.
    const wxFileOffset step = wxFileOffset(blockSize);
    wxFileOffset blockEnd = length;
    while (blockEnd > ofs) {
        std::size_t n = std::size_t((blockEnd - ofs) % step);
        if (n == 0)
            n = blockSize;
        const wxFileOffset blockStart = blockEnd - wxFileOffset(n);
        // The kernel reads ahead only forwards: the block to come next is
        // asked for while this one is written.
        if (blockStart > ofs)
            Advise(std::max(ofs, blockStart - step), std::min(step, blockStart - ofs), POSIX_FADV_WILLNEED);
        const bool blockRead = SeekTo(blockStart) && ReadExact(block.get(), n);
        if (!blockRead || !SeekTo(blockStart + spaceSize) || !WriteExact(block.get(), n)) {
            // The cause of the failure, not of a failure while undoing it.
            const int error = m_lastError;
            m_insertionUndone =
                UndoMove(blockStart, blockEnd, block.get(), blockSize, blockRead, length, spaceSize);
            return Fail(error);
        }
        blockEnd = blockStart;
    }
    return true;
}

template <class F>
bool FileBase<F>::UndoMove(wxFileOffset blockStart, wxFileOffset blockEnd, char* block, std::size_t bufferSize,
                           bool blockRead, wxFileOffset length, wxFileOffset spaceSize)
{
    // A failed (possibly partial) write may have hit the block's own bytes when
    // the gap is smaller than a block; the buffer still holds them.
    if (blockRead && !(SeekTo(blockStart) && WriteExact(block, std::size_t(blockEnd - blockStart))))
        return false;
    // Forwards: each copy is read from further on than anything written so far.
    for (wxFileOffset pos = blockEnd; pos < length;) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(bufferSize), length - pos));
        if (!(SeekTo(pos + spaceSize) && ReadExact(block, n) && SeekTo(pos) && WriteExact(block, n)))
            return false; // keep the grown file: its tail still holds the only copy
        pos += wxFileOffset(n);
    }
    return SetLength(length);
}

template <class F>
inline bool FileBase<F>::RemoveSpace(wxFileOffset ofs, wxFileOffset spaceSize)
{
    const wxFileOffset length = FileLength();
    if (ofs < 0 || spaceSize < 0 || length == wxInvalidOffset || ofs + spaceSize > length)
        return Fail(EINVAL);
    std::size_t size = 0;
    const std::unique_ptr<char[]> chunk = MoveBuffer(length - ofs - spaceSize, size);
    if (!chunk)
        return Fail(ENOMEM);
    // Forwards: each block is read from further on than anything written so far.
    for (wxFileOffset pos = ofs + spaceSize; pos < length;) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(size), length - pos));
        if (!(SeekTo(pos) && ReadExact(chunk.get(), n) && SeekTo(pos - spaceSize) && WriteExact(chunk.get(), n)))
            return false;
        pos += wxFileOffset(n);
    }
    return SetLength(length - spaceSize);
}

extern template class FileBase<wxFile>;
extern template class FileReadCache<wxFile>;
