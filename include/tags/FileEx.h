#pragma once

#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/FileReadCache.h"

#include <wx/debug.h>
#include <wx/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

template <class F>
class FileTailCache;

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
        // A write cut short keeps whole 512-byte sectors of the file: the
        // kernel stops a write only between pages, and a disk writes a
        // sector whole. Those up to about half of the bytes.
        std::size_t part = count / 2;
        const wxFileOffset pos = this->Tell();
        if (pos >= 0) {
            const std::uint64_t end = std::uint64_t(pos) + part;
            part = end - end % 512 > std::uint64_t(pos) ? std::size_t(end - end % 512 - std::uint64_t(pos)) : 0;
        }
        this->Write(p, part);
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
    if (FileFaults::readFails(pos, count)) {
        Fail(errno);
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
