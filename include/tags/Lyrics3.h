#pragma once

#include "core/MemorySize.h"
#include "tags/Cover.h"
#include "tags/FileEx.h"
#include "tags/Lyrics.h"

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

class Id3v1TagView;

// The Lyrics3 block between the audio and the ID3v1 block: a lyric, the long
// forms of title, artist, album and comment, the writer, and links to picture
// files. Versions 1 ("LYRICSBEGIN" text "LYRICSEND") and 2.00 (fields, a size
// and "LYRICS200") are read; 2.00 is written. Text is legacy single-byte text
// (LegacyConv), and every length in the block counts its bytes.
class Lyrics3 : public MemorySize {
public:
    // Version 1 text is at most 5100 bytes; the window searched for its begin
    // marker holds that and the marker.
    static const int V1MaxText = 5100;
    // A field's length has five digits.
    static const int MaxFieldSize = 99999;
    // A version 2.00 block with no value (an IND field of "00"). Written in
    // front of an ID3v1 block where the bytes before it end like a Lyrics3
    // block: they are then not taken for one.
    static std::string EmptyBlock();
    // Whether a load would find a Lyrics3 block that ends at end (its end
    // marker and, in front of it, its begin), not in front of floor, in
    // endsLike. False when the bytes cannot be read (the file's LastError
    // tells why).
    static bool EndsLikeABlock(FileEx& file, wxFileOffset end, wxFileOffset floor, bool& endsLike);

    Lyrics3();
    Lyrics3(const Lyrics3& other);
    Lyrics3& operator=(const Lyrics3& other);

    // Whether an ID3v1 block follows; set by the caller before load.
    void setHasId3v1(bool has) { m_hasId3v1 = has; }
    // Forgets what the last load or store found.
    void resetFound();

    // Reads the block in front of the ID3v1 position (or at the end of the file).
    // A block is taken only when it lies wholly at or behind floor (the end of
    // the ID3v2 tag). True when a block was found and parsed; a damaged block
    // gives false and leaves the file as it is, and unreadable() tells it from
    // no block at all.
    bool load(FileEx& file, wxFileOffset floor = 0);
    // Copies the loaded values into the ID3v1 view (after a successful load).
    void copyToView(Id3v1TagView& view) const;
    // Takes the view's values and writes the block (or removes an old one) in
    // front of the ID3v1 block, moving that block behind it. Only an old block
    // and an ID3v1 block at or behind floor are taken as such. wroteBlock tells
    // whether a non-empty block was written, which then needs an ID3v1 block;
    // blockEnd() is then where the block ends.
    bool store(FileEx& file, const Id3v1TagView& view, bool& wroteBlock, wxFileOffset floor = 0);
    // What store writes, without writing: the view's values are taken, and
    // text (the new block, empty when there is nothing to write) replaces the
    // old block at writePos, or goes in front of the ID3v1 block or at the end
    // of the file. False when the file's end cannot be read as a store needs.
    bool prepareStore(FileEx& file, const Id3v1TagView& view, wxFileOffset& writePos, std::string& text,
                      wxFileOffset floor = 0);
    // Records a block of textSize bytes written at writePos as prepared.
    void stored(wxFileOffset writePos, std::size_t textSize);
    // The bytes of a version 2.00 block for the current values; empty when there
    // is nothing to write. Values the ID3v1 block holds in full are left out.
    std::string pack() const;

    // Empties the lyric, the five values and the links; the flags stay.
    void clear();

    bool exists() const { return m_exists; }
    // The last load found a block that it could not parse (a field length that
    // is not a number or runs past the block): no values were taken from it,
    // and writing over it would destroy what could not even be shown.
    bool unreadable() const { return m_unreadable; }
    // Offset of the first byte behind the block that the last store wrote.
    wxFileOffset blockEnd() const { return m_blockEnd; }
    bool written() const { return m_written; }
    bool hasId3v1() const { return m_hasId3v1; }
    std::int32_t size() const { return m_size; }
    int version() const { return m_version; }

    const Lyric& lyric() const { return m_lyric; }
    Lyric& lyric() { return m_lyric; }
    void setLyric(const Lyric& lyric) { m_lyric = lyric; }
    const std::vector<Cover>& covers() const { return m_covers; }
    std::vector<Cover>& covers() { return m_covers; }

    wxString m_eal; // extended album
    wxString m_ear; // extended artist
    wxString m_ett; // extended title
    wxString m_aut; // author (writer)
    wxString m_inf; // information (comment)

    MemSize memSize() const override;

    // Probes of the file, public for the wrapper and the tests. Each returns false
    // when the file cannot be read where the probe needs it. Nothing in front of
    // floor is found: those bytes belong to the ID3v2 tag.
    static bool hasId3v1(FileEx& file, bool& found, wxFileOffset& pos, wxFileOffset floor = 0);
    static bool copyId3v1(FileEx& file, std::string& buffer);
    static bool hasLyrics3End(FileEx& file, bool hasId3v1, bool& found, int& version, wxFileOffset& endPos,
                              wxFileOffset floor = 0);
    static bool hasLyrics3v1Begin(FileEx& file, wxFileOffset endPos, bool& found, wxFileOffset& begin,
                                  std::string& text, wxFileOffset floor = 0);
    // A "LYRICS200" without a size of six digits above 10 in front of it, or
    // whose size does not lead to "LYRICSBEGIN", ends no block.
    static bool hasLyrics3v2Begin(FileEx& file, wxFileOffset endPos, bool& found, wxFileOffset& begin,
                                  std::string& block, wxFileOffset floor = 0);

private:
    bool doLoad(FileEx& file, wxFileOffset floor);
    bool parseV2(const std::string& block);
    void parseImg(const wxString& data);
    std::string packImgs() const;

    bool m_exists = false;
    bool m_unreadable = false;
    wxFileOffset m_blockEnd = 0;
    bool m_written = false;
    bool m_hasId3v1 = false;
    std::int32_t m_size = 0;
    std::uint8_t m_version = 0;
    Lyric m_lyric;
    std::vector<Cover> m_covers;
};
