/*
 * Detects a fixed-size block that sits at the end of a file, just before any ID3v1 tag. It reads a
 * 68-byte probe ending at the block's end and compares the signature at offset 20 of that probe.
 * The two load overloads differ only in how they read bytes: each wraps its file type in one
 * readAt function for detect. size is the block size on success and 0 otherwise.
 */
#include "tags/MusicMatch.h"

#include <wx/debug.h>

#include <cstdint>
#include <cstring>

namespace {

// The last 48 bytes of the block are its footer, which opens with this.
const char kSignature[] = "Brava Software Inc.";
const std::size_t kSignatureLength = sizeof kSignature - 1;
const wxFileOffset kProbeSize = 68;
const std::size_t kSignatureAt = 20;

// The probe over a file of length bytes; readAt(pos, buffer, count) reads
// exactly count bytes or fails.
template <class ReadAt>
bool detect(wxFileOffset length, ReadAt readAt, wxFileOffset& size, wxFileOffset id3v1Size)
{
    // The file must hold the whole block plus the ID3v1 tag behind it.
    if (id3v1Size < 0 || length < id3v1Size + MusicMatchTag::BlockSize)
        return false;

    // For example, with length 10000 and id3v1Size 128, the probe starts at 9804 and the signature
    // at 9824.
    const wxFileOffset probeAt = length - id3v1Size - kProbeSize;
    std::uint8_t probe[kProbeSize];
    if (!readAt(probeAt, probe, sizeof probe))
        return false;
    if (std::memcmp(probe + kSignatureAt, kSignature, kSignatureLength) != 0)
        return false;
    size = MusicMatchTag::BlockSize;
    return true;
}

} // namespace

bool MusicMatchTag::load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    auto readAt = [&file](wxFileOffset pos, void* buffer, std::size_t count) {
        return file.Seek(pos, wxFromStart) == pos && file.Read(buffer, count) == ssize_t(count);
    };
    return detect(file.Length(), readAt, size, id3v1Size);
}

bool MusicMatchTag::load(FileEx& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    auto readAt = [&file](wxFileOffset pos, void* buffer, std::size_t count) {
        return file.ReadAt(pos, buffer, count);
    };
    return detect(file.FileLength(), readAt, size, id3v1Size);
}
