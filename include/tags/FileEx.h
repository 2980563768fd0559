#pragma once

#include <wx/debug.h>
#include <wx/file.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

// A thin wrapper over a file class (wxFile) with the checked primitives the tag
// codecs need. Offsets and sizes are 64-bit; every operation reports failure.
// The member definitions live here so that a test can put the primitives over a
// file class of its own (one that fails on purpose).
template <class F>
class FileBase : public F {
public:
    using F::F;

    // Grows (with zero bytes) or cuts the file to length, through ftruncate.
    bool SetLength(wxFileOffset length);
    // Absolute seek; false when the position cannot be reached.
    bool SeekTo(wxFileOffset pos);
    // Reads exactly count bytes; false on an error or a short read.
    bool ReadExact(void* buffer, std::size_t count);
    // Writes exactly count bytes; false on an error or a short write.
    bool WriteExact(const void* buffer, std::size_t count);

    // Opens a gap of spaceSize bytes at ofs, moving the bytes behind it towards
    // the end of the file in place, with one fixed buffer. The gap keeps stale
    // bytes; the caller overwrites it. On failure the file is put back as it was
    // whenever the file still lets us write.
    bool InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize);

    static const std::size_t MoveBlockSize = 4096;

private:
    // Undoes a move that failed at [blockStart, blockEnd): the block itself from
    // the buffer when it was read whole, every block behind it from its copy
    // spaceSize bytes further on, then the old length.
    bool UndoMove(wxFileOffset blockStart, wxFileOffset blockEnd, const char* block, bool blockRead,
                  wxFileOffset length, wxFileOffset spaceSize);
};

using FileEx = FileBase<wxFile>;

template <class F>
bool FileBase<F>::SetLength(wxFileOffset length)
{
    if (!this->IsOpened() || length < 0)
        return false;
    return ::ftruncate(this->fd(), off_t(length)) == 0;
}

template <class F>
bool FileBase<F>::SeekTo(wxFileOffset pos)
{
    return pos >= 0 && this->Seek(pos, wxFromStart) == pos;
}

template <class F>
bool FileBase<F>::ReadExact(void* buffer, std::size_t count)
{
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t n = this->Read(p, count);
        if (n == wxInvalidOffset || n <= 0)
            return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

template <class F>
bool FileBase<F>::WriteExact(const void* buffer, std::size_t count)
{
    return count == 0 || this->Write(buffer, count) == count;
}

template <class F>
bool FileBase<F>::InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize)
{
    wxCHECK_MSG(ofs >= 0, false, "ofs >= 0");
    const wxFileOffset length = this->Length();
    wxCHECK_MSG(ofs <= length, false, "ofs <= Length()");
    wxCHECK_MSG(spaceSize > 0, false, "spaceSize > 0");
    if (spaceSize > std::numeric_limits<wxFileOffset>::max() - length)
        return false;

    if (!SetLength(length + spaceSize)) {
        // ftruncate either changes the length or fails without effect.
        return false;
    }

    // Backwards, so that no byte is overwritten before it was copied: the odd
    // remainder at the end first, then whole blocks down to ofs.
    char block[MoveBlockSize];
    wxFileOffset blockEnd = length;
    while (blockEnd > ofs) {
        std::size_t n = std::size_t((blockEnd - ofs) % wxFileOffset(MoveBlockSize));
        if (n == 0)
            n = MoveBlockSize;
        const wxFileOffset blockStart = blockEnd - wxFileOffset(n);
        const bool blockRead = SeekTo(blockStart) && ReadExact(block, n);
        if (!blockRead || !SeekTo(blockStart + spaceSize) || !WriteExact(block, n)) {
            UndoMove(blockStart, blockEnd, block, blockRead, length, spaceSize);
            return false;
        }
        blockEnd = blockStart;
    }
    return true;
}

template <class F>
bool FileBase<F>::UndoMove(wxFileOffset blockStart, wxFileOffset blockEnd, const char* block, bool blockRead,
                           wxFileOffset length, wxFileOffset spaceSize)
{
    // A failed (possibly partial) write may have hit the block's own bytes when
    // the gap is smaller than a block; the buffer still holds them.
    if (blockRead && !(SeekTo(blockStart) && WriteExact(block, std::size_t(blockEnd - blockStart))))
        return false;
    // Forwards: each copy is read from further on than anything written so far.
    char chunk[MoveBlockSize];
    for (wxFileOffset pos = blockEnd; pos < length;) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(MoveBlockSize), length - pos));
        if (!(SeekTo(pos + spaceSize) && ReadExact(chunk, n) && SeekTo(pos) && WriteExact(chunk, n)))
            return false; // keep the grown file: its tail still holds the only copy
        pos += wxFileOffset(n);
    }
    return SetLength(length);
}

extern template class FileBase<wxFile>;
