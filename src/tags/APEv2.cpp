#include "tags/APEv2.h"

#include <wx/debug.h>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

const std::uint32_t kHasHeader = 0x80000000u;
const wxFileOffset kFooterSize = 32;

// The probe over a file of length bytes; readAt(pos, buffer, count) reads
// exactly count bytes or fails.
template <class ReadAt>
bool measure(wxFileOffset length, ReadAt readAt, wxFileOffset& size, wxFileOffset id3v1Size)
{
    if (id3v1Size < 0 || length < id3v1Size + 160)
        return false;

    const wxFileOffset footerAt = length - id3v1Size - kFooterSize;
    std::uint8_t footer[kFooterSize];
    if (!readAt(footerAt, footer, sizeof footer) || std::memcmp(footer, "APETAGEX", 8) != 0)
        return false;

    // The tag size counts the items and the footer, not the optional header.
    wxFileOffset tagSize = le32(footer + 12);
    if (le32(footer + 20) & kHasHeader)
        tagSize += kFooterSize;
    // A size that reaches before the start of the file is not a tag we can trust.
    if (tagSize > length - id3v1Size)
        return false;
    size = tagSize;
    return true;
}

} // namespace

bool APEv2Tag::load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    auto readAt = [&file](wxFileOffset pos, void* buffer, std::size_t count) {
        return file.Seek(pos, wxFromStart) == pos && file.Read(buffer, count) == ssize_t(count);
    };
    return measure(file.Length(), readAt, size, id3v1Size);
}

bool APEv2Tag::load(FileEx& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    auto readAt = [&file](wxFileOffset pos, void* buffer, std::size_t count) {
        return file.ReadAt(pos, buffer, count);
    };
    return measure(file.FileLength(), readAt, size, id3v1Size);
}
