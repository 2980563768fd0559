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

} // namespace

bool APEv2Tag::load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    const wxFileOffset length = file.Length();
    if (id3v1Size < 0 || length < id3v1Size + 160)
        return false;

    const wxFileOffset footerAt = length - id3v1Size - kFooterSize;
    if (file.Seek(footerAt, wxFromStart) != footerAt)
        return false;
    std::uint8_t footer[kFooterSize];
    if (file.Read(footer, sizeof footer) != ssize_t(sizeof footer) || std::memcmp(footer, "APETAGEX", 8) != 0)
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
