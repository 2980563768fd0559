#pragma once

#include "core/MemorySize.h"
#include "tags/Cover.h"
#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Id3v2Version.h"
#include "tags/Lyrics.h"
#include "tags/MarkedItemList.h"
#include "tags/MP3FieldCode.h"
#include "tags/WrittenFields.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Mcdi;
class TagId3v2Frame;
class Ufid;

// The frames of a tag in tag order; the list owns them.
using Id3v2FramesList = std::vector<std::unique_ptr<TagId3v2Frame>>;

// The ID3v2 tag as frames: what the parser reads and writes. Frames that the
// editable view cannot represent stay here between a load and a save, so that
// they survive.
class Id3v2TagRawView : public MemorySize {
public:
    Id3v2TagRawView();
    ~Id3v2TagRawView() override;

    // Id3v2r3 for a new tag.
    Id3v2Version version() const { return m_version; }
    void setVersion(Id3v2Version version) { m_version = version; }
    Id3v2FramesList& frames() { return m_frames; }
    const Id3v2FramesList& frames() const { return m_frames; }
    // The version and a clone of every frame of other (frames are not
    // shared: a save changes the frames of its own tag in place).
    void copyFrom(const Id3v2TagRawView& other);

    // The bytes of a tag behind the frames a load takes apart: a tag of more
    // frames of one identifier than any real tag holds keeps the rest as it
    // is, in the form of the version it was read in, and a save writes it
    // back behind the frames. Shared by copies: it never changes (a save
    // that drops frames of it sets another).
    using Remainder = std::shared_ptr<const std::vector<std::uint8_t>>;
    const Remainder& remainder() const { return m_remainder; }
    Id3v2Version remainderVersion() const { return m_remainderVersion; }
    // How the frame sizes of the remainder are written, as the load found it.
    Id3v2FrameSizeForm remainderSizeForm() const { return m_remainderSizeForm; }
    void setRemainder(Remainder bytes, Id3v2Version version,
                      Id3v2FrameSizeForm sizeForm = Id3v2FrameSizeForm::Standard);
    // No frames and no remainder.
    void clear();

    MemSize memSize() const override { return 32 + (m_remainder ? MemSize(m_remainder->size()) : 0); }

private:
    Id3v2Version m_version = Id3v2r3;
    Id3v2FramesList m_frames;
    Remainder m_remainder;
    Id3v2Version m_remainderVersion = Id3v2r3;
    Id3v2FrameSizeForm m_remainderSizeForm = Id3v2FrameSizeForm::Standard;
};

// The ID3v2 tag as the user edits it: one text per field 7-42 with the
// Unicode flag of the frame it came from, the pictures, the lyrics, the
// user-defined texts and links, the unique file identifiers and the CD
// identifier. Fields 16 (Art) and 15 (Lyrics) hold "1" while there is a
// picture, a lyric.
class Id3v2TagView : public MemorySize {
public:
    static constexpr int FieldCount = 36; // codes 7-42

    using StringMap = std::map<wxString, wxString>;
    using UfidMap = std::map<wxString, std::shared_ptr<Ufid>>;

    Id3v2TagView();
    // Copies share the pictures, lyrics, identifiers and the CD identifier.
    Id3v2TagView(const Id3v2TagView& tag);
    Id3v2TagView& operator=(const Id3v2TagView& tag);
    ~Id3v2TagView() override;

    // Preconditions: code.isId3v2Code().
    wxString getField(MP3FieldCode code) const;
    // The same without a copy: an empty text for a field without one.
    const wxString& fieldText(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& text);
    // The same taking the text over.
    void setField(MP3FieldCode code, wxString&& text);
    bool isFieldInUnicode(MP3FieldCode code) const;
    void setIsFieldInUnicode(MP3FieldCode code, bool unicode);
    bool isFieldToWriteInUnicode(MP3FieldCode code) const;

    const std::vector<Cover>& covers() const { return m_covers; }
    int addCover(const Cover& cover);
    // Stores an independent copy.
    void setCover(std::size_t i, const Cover& cover);
    // The index the picture sharing cover's data had, -1 when none does.
    int removeCoverByData(const Cover& cover);
    void removeCover(std::size_t i);
    void insertCover(std::size_t i, const Cover& cover);
    void removeAllCovers();

    const std::vector<Lyric>& lyrics() const { return m_lyrics; }
    int addLyric(const Lyric& lyric);
    void setLyric(std::size_t i, const Lyric& lyric);
    int removeLyricByData(const Lyric& lyric);
    void removeLyric(std::size_t i);
    void insertLyric(std::size_t i, const Lyric& lyric);
    void removeAllLyrics();

    // TXXX: description -> value; WXXX: description -> URL; UFID: owner ->
    // identifier. Ordered by key.
    StringMap& userTexts() { return m_userTexts; }
    const StringMap& userTexts() const { return m_userTexts; }
    StringMap& userLinks() { return m_userLinks; }
    const StringMap& userLinks() const { return m_userLinks; }
    UfidMap& ufids() { return m_ufids; }
    const UfidMap& ufids() const { return m_ufids; }
    // Shared by copies of the view; never null.
    const std::shared_ptr<Mcdi>& mcdi() const { return m_mcdi; }
    void setMcdi(std::shared_ptr<Mcdi> mcdi);

    // Empty fields, Unicode flags true, no pictures, lyrics or map entries; the
    // shared CD identifier is emptied in place.
    void clear();

    // Texts of fields gathered before they go into a view at once (a load
    // fills every field it finds in one step).
    class FieldTexts {
    public:
        // The text for code's field, to be filled in place.
        wxString& slot(MP3FieldCode code);
        // The text given for code, else the view's.
        const wxString& text(MP3FieldCode code, const Id3v2TagView& view) const;

    private:
        friend class Id3v2TagView;
        // Made only for the fields given: most of the 36 are not.
        std::array<std::optional<wxString>, FieldCount> m_texts;
    };
    // Each text given replaces its field (an empty one removes it), taken over
    // rather than copied. A view that is filled this way from empty gets its
    // list at its size, with room for spare fields more (see compact).
    void takeFields(FieldTexts& texts, std::size_t spare = 0);

    // The texts of the fields as they are in the file, for a save to find out
    // whether anything changed. Rather than a copy of every text, the view
    // keeps, from markFieldsWritten on, the text that a field had then, for
    // the fields changed since (every change of a field passes through the
    // view's own functions).
    // From now on the fields' texts are those in the file.
    void markFieldsWritten();
    // The same for one field.
    void markFieldWritten(MP3FieldCode code);
    // setField and markFieldWritten at once.
    void setWrittenField(MP3FieldCode code, const wxString& text);
    // No text is known to be in the file any more (a load fills the view anew).
    void forgetWritten();
    // Every field holds the text it had at the last markFieldsWritten (or that
    // markFieldWritten took). Meaningful only after a mark.
    bool fieldsAsWritten() const;

    MemSize memSize() const override;
    // Gives back the room that filling the fields one by one left over.
    void compact();

private:
    MarkedItemList<Cover> coverList();
    MarkedItemList<Lyric> lyricList();

    // A field's text that moves by swapping: wxString copies on every move, and
    // the fields shift as the load fills them in.
    struct FieldText : wxString {
        FieldText() = default;
        FieldText(const wxString& text) : wxString(text) {}
        FieldText(const FieldText&) = default;
        FieldText(FieldText&& other) noexcept { swap(other); }
        FieldText& operator=(const FieldText&) = default;
        FieldText& operator=(FieldText&& other) noexcept
        {
            swap(other);
            return *this;
        }
        FieldText& operator=(const wxString& text)
        {
            wxString::operator=(text);
            return *this;
        }
    };
    // The fields that hold a text, by index from Title on, in index order:
    // most of the 36 are empty in a file, and thousands of files are loaded.
    using Field = std::pair<std::uint8_t, FieldText>;
    std::vector<Field> m_fields;
    // Stores a field's text, taking it over; an empty one removes the field.
    void storeField(std::size_t index, wxString&& text);
    // Before field index changes: keeps the text it had at the mark, once.
    void noteChange(std::size_t index);
    WrittenFields m_written;
    std::bitset<FieldCount> m_unicode;
    std::vector<Cover> m_covers;
    std::vector<Lyric> m_lyrics;
    StringMap m_userTexts;
    StringMap m_userLinks;
    UfidMap m_ufids;
    std::shared_ptr<Mcdi> m_mcdi;
};

// After a load (the view was cleared): the frames' values go into the view.
// Pictures, lyrics, user texts and links and identifiers leave the frame list
// for the view; other frames stay. Several text frames of one identifier, and
// the multiple values of an ID3v2.4 text frame, show joined with "/". A tag
// without TYER (TORY) shows the year of its recording time TDRC (original
// release time TDOR), in ID3v2.3 tags as in ID3v2.4 ones.
void FillTagView(Id3v2TagRawView& raw, Id3v2TagView& view);

// Units of work done on this thread by FillTagView and UpdateRawTagView since
// it started: frames visited and moved, characters of values joined. Tests
// check with it that the work grows with the tag, not with its square.
std::uint64_t Id3v2ViewWork();
// Before a save: the frame list is brought up to date from the view as
// ID3v2.3 frames. A tag read as ID3v2.2 or ID3v2.4 is converted frame by frame
// first; ID3v2.4 frames that ID3v2.3 does not define keep their identifiers.
// Frames whose field did not change stay as they are: several text frames of
// one identifier, a TDRC or TDOR that showed as a year. Of the bytes an
// ID3v2.3 tag's load kept past its frames bound, the frames of the fields
// written anew go (Id3v2KeptFrames).
void UpdateRawTagView(Id3v2TagRawView& raw, Id3v2TagView& view);
