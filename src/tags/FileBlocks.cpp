#include "tags/FileBlocks.h"

#include "tags/Id3TagDataInputStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

FileExtent FileBlocks::audio(wxFileOffset fileLength) const
{
    FileExtent audio{std::min(m_extents[Id3v2].end, fileLength), fileLength};
    for (Kind kind : {APEv2, MusicMatch, Lyrics3, Id3v1})
        if (!m_extents[kind].empty())
            audio.end = std::min(audio.end, m_extents[kind].start);
    return audio;
}

bool FileBlocks::touchesOnly(const FileExtent& range, std::initializer_list<Kind> own) const
{
    for (int kind = 0; kind < KindCount; ++kind) {
        if (std::find(own.begin(), own.end(), Kind(kind)) == own.end() && range.overlaps(m_extents[kind]))
            return false;
    }
    return true;
}

wxFileOffset FileBlocks::Id3v2DeclaredEnd(FileEx& file)
{
    const wxFileOffset length = file.FileLength();
    std::uint8_t header[10];
    if (length >= 3 && length < wxFileOffset(sizeof header)) {
        // A header cut short claims its own bytes at least: whatever is
        // appended would complete it, and be taken as the tag's.
        return file.ReadAt(0, header, 3) && std::memcmp(header, "ID3", 3) == 0 ? wxFileOffset(sizeof header) : 0;
    }
    if (length < wxFileOffset(sizeof header) || !file.ReadAt(0, header, sizeof header) ||
        std::memcmp(header, "ID3", 3) != 0)
        return 0;
    // The size bytes are read as every reader of the tag reads them, bit 7
    // left out; a tag with bits set there is refused by the parser, but the
    // bytes still belong to it.
    const wxFileOffset size = Id3TagDataInputStream::decodeSynchsafe(header + 6);
    const bool footer = header[3] == 4 && (header[5] & 0x10);
    return sizeof header + size + (footer ? 10 : 0);
}
