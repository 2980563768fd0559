#pragma once

#include <wx/file.h>

#include <cstddef>

// A thin wrapper over a file class (wxFile) with the checked primitives the tag
// codecs need. Offsets and sizes are 64-bit; every operation reports failure.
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
    // the end of the file in place, with one fixed buffer.
    bool InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize);
};

using FileEx = FileBase<wxFile>;

extern template class FileBase<wxFile>;
