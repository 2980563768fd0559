#pragma once

#include "tags/FileEx.h"

#include <array>
#include <initializer_list>

// Bytes [start, end) of a file; empty when end <= start.
struct FileExtent {
    wxFileOffset start = 0;
    wxFileOffset end = 0;

    bool empty() const { return end <= start; }
    bool overlaps(const FileExtent& other) const
    {
        return !empty() && !other.empty() && start < other.end && other.start < end;
    }
    bool operator==(const FileExtent& other) const
    {
        return (empty() && other.empty()) || (start == other.start && end == other.end);
    }
    bool operator!=(const FileExtent& other) const { return !(*this == other); }
};

// Where the tag blocks of a file lay when it was read, in file order: the
// ID3v2 tag at the start, then (behind the audio) an APEv2 or MusicMatch
// block, the Lyrics3 block and the ID3v1 block. The extents never overlap: a
// block is taken only where it lies wholly behind the blocks found before it,
// the ID3v2 tag first, then the end blocks from the end of the file inwards.
//
// The ID3v2 extent is the one its header declares. A cut tag whose size runs
// past the end of the file keeps its declared end, so that bytes appended to
// the file would land inside it.
class FileBlocks {
public:
    enum Kind { Id3v2, APEv2, MusicMatch, Lyrics3, Id3v1, KindCount };

    const FileExtent& operator[](Kind kind) const { return m_extents[kind]; }
    void set(Kind kind, const FileExtent& extent) { m_extents[kind] = extent; }
    void clear() { m_extents = {}; }

    // Where the audio may lie: behind the ID3v2 tag and in front of the first
    // end block; empty when the tag covers the rest of the file.
    FileExtent audio(wxFileOffset fileLength) const;

    // Whether writing the bytes of range leaves every block but the given ones
    // untouched; a save checks its writes with it before it makes them.
    bool touchesOnly(const FileExtent& range, std::initializer_list<Kind> own) const;

    // The end of the ID3v2 tag that the header at the start of the file
    // declares (header, data and the ID3v2.4 footer), also when the tag could
    // not be read; 0 when the file does not start with one. May lie past the
    // end of the file: a file shorter than a header that starts with "ID3"
    // claims the 10 bytes of the header.
    static wxFileOffset Id3v2DeclaredEnd(FileEx& file);

private:
    std::array<FileExtent, KindCount> m_extents{};
};
