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

} // namespace

bool MusicMatchTag::load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size)
{
    size = 0;
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    const wxFileOffset length = file.Length();
    if (id3v1Size < 0 || length < id3v1Size + BlockSize)
        return false;

    const wxFileOffset probeAt = length - id3v1Size - kProbeSize;
    if (file.Seek(probeAt, wxFromStart) != probeAt)
        return false;
    std::uint8_t probe[kProbeSize];
    if (file.Read(probe, sizeof probe) != ssize_t(sizeof probe))
        return false;
    if (std::memcmp(probe + kSignatureAt, kSignature, kSignatureLength) != 0)
        return false;
    size = BlockSize;
    return true;
}
