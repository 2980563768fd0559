#pragma once

#include "tags/Id3v1TextConv.h"
#include "tags/MP3Tag.h"

// The tag of the General mode: one view over a file's ID3v1 side and ID3v2
// tag. It shows the ID3v2 value of a field and falls back to the ID3v1 value
// where ID3v2 has none, and writes a change to every tag that exists. Pictures
// and lyrics are numbered ID3v2 items first, then the ID3v1 ones.
//
// The view owns neither tag and has no state of its own in the file: its
// flags stay false, and the two real tags decide what a save writes.
class MP3TagCommon : public MP3Tag {
public:
    MP3TagCommon(MP3TagId3v1& id3v1Tag, MP3TagId3v2& id3v2Tag);

    // The view itself only; its file counts the two tags.
    MemSize memSize() const override;

    void clear() override;
    void removeTag() override;
    wxString getField(MP3FieldCode code) const override;
    // The ID3v2 tag receives the value as given (display text); the ID3v1 side
    // receives it in its stored form, fitted by the ID3v1 transform of the code.
    // A value that the view charset cannot encode leaves the ID3v1 value as it
    // was rather than storing a different text.
    bool setField(MP3FieldCode code, const wxString& value) override;
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;
    // Never written itself.
    int sizeInFile() const override { return 0; }

    Cover getCover(std::size_t i) const override;
    void setCover(std::size_t i, const Cover& cover) override;
    // Always to the ID3v2 tag; returns the ID3v2 index.
    int addCover(const Cover& cover) override;
    int coversCount() const override;
    // The index within the tag that held the picture, or -1.
    int removeCoverByData(const Cover& cover) override;
    void removeCover(std::size_t i) override;
    // Inserting at the ID3v2 count appends to the ID3v2 tag.
    void insertCover(std::size_t i, const Cover& cover) override;
    void removeAllCovers() override;

    Lyric getLyric(std::size_t i) const override;
    void setLyric(std::size_t i, const Lyric& lyric) override;
    // Adds the lyric to the ID3v2 tag and a copy of it to the ID3v1 side, which
    // holds one lyric and so replaces its own.
    int addLyric(const Lyric& lyric) override;
    int lyricsCount() const override;
    int removeLyricByData(const Lyric& lyric) override;
    void removeLyric(std::size_t i) override;
    void insertLyric(std::size_t i, const Lyric& lyric) override;
    void removeAllLyrics() override;

    // Run before a save of a file that shows this view, or that showed it
    // while its ID3v1 side was new (MP3File::setCurrentTag). An ID3v1 side that
    // edits here brought into a file without one (a lyric, or one field of
    // the block) would otherwise be written with the block's other fields
    // empty, and readers of the block would show the song without them: each
    // field of the block that the side leaves empty takes the ID3v2 value.
    // A value the view charset cannot write exactly is left out, never
    // written with "?" in place of its letters.
    void completeNewId3v1();

private:
    // The tag whose value getField shows for the code.
    const MP3Tag& shownTag(MP3FieldCode code) const;

    MP3TagId3v1& m_id3v1Tag;
    MP3TagId3v2& m_id3v2Tag;
};

