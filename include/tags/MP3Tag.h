#pragma once

#include "core/MemorySize.h"
#include "tags/CoverContainer.h"
#include "tags/FileEx.h"
#include "tags/Id3v1TagView.h"
#include "tags/Id3v2TagView.h"
#include "tags/LyricContainer.h"
#include "tags/Lyrics3.h"
#include "tags/MP3FieldCode.h"
#include "tags/TagWrite.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <vector>

// One tag of a file, as the rest of the program sees it: fields by code,
// pictures and lyrics. The tag mode picks which implementation a caller gets
// (the ID3v1 side, the ID3v2 tag, or the merged view over both).
//
// Fields 15 ("Lyrics") and 16 ("Art") are markers: "1" while the tag has a lyric
// or a picture, empty otherwise. The picture and lyric operations keep them
// right; they write them through setField, so they count as edits.
class MP3Tag : public MemorySize, public CoverContainer, public LyricContainer {
public:
    MP3Tag() = default;
    ~MP3Tag() override = default;

    // Tags live inside their file and are copied only by their own copy of
    // contents.
    MP3Tag(const MP3Tag&) = delete;
    MP3Tag& operator=(const MP3Tag&) = delete;

    // Empties every value; the flags stay.
    virtual void clear() = 0;
    // Marks an existing tag as removed (the next save takes it out of the file)
    // and empties it. An absent tag keeps its flags.
    virtual void removeTag();

    virtual wxString getField(MP3FieldCode code) const = 0;
    // Stores the value and marks the tag modified and existing (an empty value
    // too). True when the value was stored.
    virtual bool setField(MP3FieldCode code, const wxString& value) = 0;
    // Whether the value was read as Unicode text.
    virtual bool isFieldInUnicode(MP3FieldCode code) const = 0;
    // Whether the value will be written as Unicode text; false means legacy
    // single-byte text, which the user sees through the view charset.
    virtual bool isFieldToWriteInUnicode(MP3FieldCode code) const = 0;

    // Changed since it was loaded or stored.
    virtual bool isModified() const { return m_modified; }
    // In the file, or created by an edit.
    virtual bool exists() const { return m_exists; }
    // Bytes the tag takes in the file, 0 when absent.
    virtual int sizeInFile() const { return m_sizeInFile; }
    // After a copy of contents from source: when source exists, this tag
    // exists too, as if its values had been typed in (the merged view then
    // writes to it). Otherwise the flags stay.
    void existLike(const MP3Tag& source)
    {
        if (source.m_exists)
            m_exists = true;
    }

protected:
    bool m_modified = false;
    bool m_exists = false;
    std::int32_t m_sizeInFile = 0;
};

// The ID3v1 side of a file: the 128-byte ID3v1 block with the Lyrics3 block in
// front of it. Codes 7-16; the pictures are the Lyrics3 links to picture files
// and the one lyric is the Lyrics3 lyric. Values are stored text (the legacy
// single-byte charset), never written as Unicode.
class MP3TagId3v1 : public MP3Tag {
public:
    MP3TagId3v1() = default;

    MemSize memSize() const override;

    void clear() override;
    void removeTag() override;
    wxString getField(MP3FieldCode code) const override;
    bool setField(MP3FieldCode code, const wxString& value) override;
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

    Cover getCover(std::size_t i) const override;
    void setCover(std::size_t i, const Cover& cover) override;
    int addCover(const Cover& cover) override;
    int coversCount() const override;
    int removeCoverByData(const Cover& cover) override;
    void removeCover(std::size_t i) override;
    void insertCover(std::size_t i, const Cover& cover) override;
    void removeAllCovers() override;

    // The side holds a single lyric: adding or inserting replaces it, and the
    // index is ignored.
    Lyric getLyric(std::size_t i) const override;
    void setLyric(std::size_t i, const Lyric& lyric) override;
    int addLyric(const Lyric& lyric) override;
    int lyricsCount() const override;
    int removeLyricByData(const Lyric& lyric) override;
    void removeLyric(std::size_t i) override;
    void insertLyric(std::size_t i, const Lyric& lyric) override;
    void removeAllLyrics() override;

    // Reads the ID3v1 block, then the Lyrics3 block in front of it, from the open
    // file. Never fails: what cannot be read counts as absent. Blocks are taken
    // only at or behind floor, the end of the file's ID3v2 tag; the first form
    // finds that end itself.
    void load(FileEx& file);
    void load(FileEx& file, wxFileOffset floor);
    // Writes the side to the end of the open file: the Lyrics3 block, then the
    // ID3v1 block behind it; a side without values is removed. When the values
    // are those last loaded or stored, nothing is written and the bytes in the
    // file stay as they are (an ID3v1.0 comment, a version 1 Lyrics3 block...).
    // False when a read, write or cut failed, or when the file holds a Lyrics3
    // block that the load could not read (lyrics3Unreadable()), which is never
    // written over; the tag then stays modified.
    bool store(FileEx& file);
    bool lyrics3Unreadable() const { return m_lyrics3Unreadable; }
    // What store writes, computed without writing anything: the new Lyrics3
    // and ID3v1 blocks, which replace the file's end from where the old side
    // starts (needed false when nothing is to be written). False when the end
    // of the file cannot be read as the store needs (a file under 128 bytes).
    bool prepareStore(FileEx& file, TagWrite& write);
    // The prepared bytes were written: they are now the side in the file.
    void commitStore();

    // Copies the values, the lyric (cloned) and the picture links (sharing their
    // pictures) of another ID3v1 side: the whole side. The flags of this tag
    // stay; the caller marks its file modified.
    void copyData(const MP3TagId3v1& tag);

    const Id3v1TagView& view() const { return m_view; }
    const Lyrics3& lyrics3() const { return m_lyrics3; }

private:
    // The values a store writes, as they are in the file. Pictures and lyrics
    // are handles whose data can change in place: their texts are kept.
    struct Link {
        bool linked;
        wxString url, description, timestamp;
        bool operator==(const Link& other) const;
    };
    // Vectors rather than wxArrayString: a snapshot is moved into place, not
    // copied string by string. The values' texts are not copied: the view
    // keeps the written text of each value changed since
    // (Id3v1TagView::fieldsAsWritten).
    struct Written {
        bool known = false; // false until a load or store
        wxString lyric;
        std::vector<Link> links;
        bool operator==(const Written& other) const;
    };
    Written current() const;
    void resetLyric();
    MarkedItemList<Cover> coverList();

    Id3v1TagView m_view;
    Lyrics3 m_lyrics3;
    Written m_written;
    // A fact about the file, not about the values: a copy of another side's
    // values leaves it as it is.
    bool m_lyrics3Unreadable = false;
    // What prepareStore laid out, for commitStore.
    struct Pending {
        bool prepared = false;
        wxFileOffset lyrics3Pos = 0;
        std::size_t lyrics3Size = 0;
        bool id3v1Written = false;
    };
    Pending m_pending;
};

// The ID3v2 tag of a file: codes 7-42 with their Unicode flags, pictures,
// lyrics, user texts and links, identifiers, over the frame list that is read
// and written. Tags of every version are read; ID3v2.3 is written.
class MP3TagId3v2 : public MP3Tag {
public:
    MP3TagId3v2() = default;

    MemSize memSize() const override;

    void clear() override;
    void removeTag() override;
    wxString getField(MP3FieldCode code) const override;
    bool setField(MP3FieldCode code, const wxString& value) override;
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

    Cover getCover(std::size_t i) const override;
    void setCover(std::size_t i, const Cover& cover) override;
    int addCover(const Cover& cover) override;
    int coversCount() const override;
    int removeCoverByData(const Cover& cover) override;
    void removeCover(std::size_t i) override;
    void insertCover(std::size_t i, const Cover& cover) override;
    void removeAllCovers() override;

    Lyric getLyric(std::size_t i) const override;
    void setLyric(std::size_t i, const Lyric& lyric) override;
    int addLyric(const Lyric& lyric) override;
    int lyricsCount() const override;
    int removeLyricByData(const Lyric& lyric) override;
    void removeLyric(std::size_t i) override;
    void insertLyric(std::size_t i, const Lyric& lyric) override;
    void removeAllLyrics() override;

    // Reads the tag at the start of the open file. A tag that cannot be read
    // counts as absent (and is never written over, see store).
    void load(FileEx& file);
    // Writes the tag as ID3v2.3 at the start of the open file. When the values
    // are those of the last load, markUnchanged or store, nothing is written and
    // the bytes in the file stay as they are (an ID3v2.4 tag stays ID3v2.4).
    // False when the write failed, or when the file starts with a tag that could
    // not be read (oldTagUnreadable()); the tag then stays modified.
    bool store(FileEx& file);
    // What store writes, computed without writing anything: the new tag,
    // which replaces the old tag's extent (needed false when nothing is to be
    // written). False as for store.
    bool prepareStore(FileEx& file, TagWrite& write);
    // The prepared bytes were written: they are now the tag in the file.
    void commitStore();
    bool oldTagUnreadable() const { return m_oldTagUnreadable; }
    // The extent from offset 0 that the tag in the file declares (header,
    // data, footer); 0 without a tag. It reaches past the end of a file that
    // cuts the tag: a block appended to such a file would land inside it.
    std::uint32_t declaredSizeInFile() const { return m_declaredSizeInFile; }
    // After a load: where the frames of the tag in the file end (see
    // Id3v2TagParser::framesEnd); 0 without a readable tag.
    std::uint32_t framesEndInFile() const { return m_framesEndInFile; }
    // Takes the current values as those in the file: values the program itself
    // derived while loading (the audio length) do not make a save rewrite the
    // tag on their own.
    void markUnchanged();
    // The same for one field: the load takes the values once, and the audio
    // length derived behind it is the only value that changed since.
    void markFieldUnchanged(MP3FieldCode code);
    // setField and markFieldUnchanged at once, for a value derived from the
    // file itself (the audio length).
    void setFieldUnchanged(MP3FieldCode code, const wxString& value);

    // Copies the view (sharing pictures, lyrics and identifiers) of another
    // ID3v2 tag. The frames that only the file's own tag holds stay; so do the
    // flags.
    void copyData(const MP3TagId3v2& tag);
    // The whole tag: the view as copyData copies it, and the version and a
    // clone of every frame, so that frames the view does not show (private
    // data, objects, synchronised texts, unknown identifiers) come along. The
    // clones keep their sources' identities: a tag copied back over the one it
    // was taken from counts as unchanged when nothing else changed.
    void copyAll(const MP3TagId3v2& tag);

    Id3v2TagView& view() { return m_view; }
    const Id3v2TagView& view() const { return m_view; }
    const Id3v2TagRawView& rawView() const { return m_rawView; }

private:
    // The values a store would write. Pictures are kept as clones: they share
    // the encoded bytes (which never change in place) but not the properties,
    // which a command may change on the tag's own handle. The fields' texts
    // are not copied: the view keeps the written text of each field changed
    // since (Id3v2TagView::fieldsAsWritten).
    struct Written {
        bool known = false;
        Id3v2Version version = Id3v2r3;
        std::vector<Cover> covers;
        std::vector<wxString> lyrics; // language, description, text of each
        Id3v2TagView::StringMap userTexts, userLinks;
        std::map<wxString, std::vector<std::uint8_t>> ufids;
        std::vector<std::uint32_t> mcdi;
        std::vector<std::uint64_t> frames; // identities
        bool operator==(const Written& other) const;
    };
    Written current() const;

    Id3v2TagView m_view;
    Id3v2TagRawView m_rawView;
    Written m_written;
    bool m_oldTagUnreadable = false;
    std::uint32_t m_declaredSizeInFile = 0;
    std::uint32_t m_framesEndInFile = 0;
    // Size in file of the prepared tag; -1 when nothing was prepared.
    std::int32_t m_pendingSize = -1;
};
