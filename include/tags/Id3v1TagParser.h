#pragma once

#include "tags/FileEx.h"
#include "tags/Id3v1TagView.h"

// Moves the seven values an ID3v1.1 block can carry (title, artist, album, year,
// comment, track, genre) between an Id3v1TagView and the 128-byte block at the
// end of an open file. Text goes through the legacy single-byte converter.
class Id3v1TagParser {
public:
    static const int BlockSize = 128;

    virtual ~Id3v1TagParser() = default;

    // Reads the block into view. Never fails: without a block, found() is false
    // and view keeps its values (callers clear it first). The last 128 bytes
    // are a block only when they lie at or behind floor: in front of it they
    // belong to another block (the ID3v2 tag).
    virtual void load(FileEx& file, Id3v1TagView& view, wxFileOffset floor = 0);

    // Writes view over the old block, or appends a block. A view without values
    // removes an old block (cutting the file) unless a Lyrics3 block was just
    // written in front of the ID3v1 position, which needs a block behind it.
    // An old block is only looked for at or behind floor (the end of the ID3v2
    // tag, or of the Lyrics3 block just written, whose own bytes may hold
    // "TAG"); a block that would start in front of floor is not written.
    // False on a file shorter than a block or a failed read, seek, write or cut.
    virtual bool store(FileEx& file, Id3v1TagView& view, bool lyrics3Written, wxFileOffset floor = 0);
    // The BlockSize bytes that store writes for view; false when store removes
    // the block instead (a view without values and no Lyrics3 block in front).
    static bool pack(Id3v1TagView& view, bool lyrics3Written, unsigned char* block);
    // Records a block written (or removed) as packed.
    void stored(bool blockWritten);

    // Whether the file has a block (after load, or after store wrote or removed it).
    virtual bool found() const { return m_found; }
    // 128 while the file has a block written or read by this parser, else 0.
    virtual int size() const { return m_size; }

private:
    bool m_found = false;
    int m_size = 0;
};
