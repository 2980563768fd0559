/*
 * Presents an ID3v1 and an ID3v2 tag, held by reference, as one tag. Reads prefer the ID3v2 value
 * and fall back to ID3v1 only for fields that ID3v1 can hold. Writes go to each existing tag that
 * can take the field, and to ID3v2 when no existing tag took it. Pictures and lyrics share one
 * index range, with the ID3v2 tag's items first and the ID3v1 side's after them. shownTag repeats
 * getField's choice, so the Unicode queries describe the tag whose value is actually displayed.
 */
#include "tags/MP3TagCommon.h"

#include "core/FieldService.h"
#include "tags/Id3v1TextConv.h"

#include <wx/debug.h>

MP3TagCommon::MP3TagCommon(MP3TagId3v1& id3v1Tag, MP3TagId3v2& id3v2Tag)
    : m_id3v1Tag(id3v1Tag), m_id3v2Tag(id3v2Tag)
{
}

MemSize MP3TagCommon::memSize() const
{
    // Counts only this object; the two tags are held by reference and their memory is not added
    // here.
    return MemSize(sizeof(MP3TagCommon));
}

void MP3TagCommon::clear()
{
    m_id3v1Tag.clear();
    m_id3v2Tag.clear();
}

void MP3TagCommon::removeTag()
{
    m_id3v1Tag.removeTag();
    m_id3v2Tag.removeTag();
}

wxString MP3TagCommon::getField(MP3FieldCode code) const
{
    // A code that is not a tag code asserts and yields an empty string.
    wxCHECK_MSG(code.isTagCode(), wxString(), "code.isTagCode()");
    const wxString value = m_id3v2Tag.getField(code);
    // For example, with the ID3v2 title empty and the ID3v1 title "Song", this returns "Song"; an
    // empty non-ID3v1 field stays empty.
    if (value.empty() && code.isId3v1Code())
        return m_id3v1Tag.getField(code);
    return value;
}

const MP3Tag& MP3TagCommon::shownTag(MP3FieldCode code) const
{
    // Picks the tag that getField takes its value from, so an ID3v1 field that is empty in ID3v2
    // is described by the ID3v1 tag.
    if (!code.isId3v1Code() || !m_id3v2Tag.getField(code).empty())
        return m_id3v2Tag;
    return m_id3v1Tag;
}

bool MP3TagCommon::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isTagCode(), false, "code.isTagCode()");
    bool stored = false;
    // Each existing tag gets the value independently; the result is true in every case once the
    // code check passes.
    if (m_id3v2Tag.exists()) {
        m_id3v2Tag.setField(code, value);
        stored = true;
    }
    const bool toId3v1 = m_id3v1Tag.exists() && code.isId3v1Code();
    if (toId3v1) {
        wxString text;
        // The ID3v1 copy is written only when the text converts to ID3v1 text, and
        // TransformFieldV1 then adapts it to the field.
        if (toId3v1Text(value, &text))
            m_id3v1Tag.setField(code, TransformFieldV1(code)(text));
    }
    // Reached when no ID3v2 tag exists and either no ID3v1 tag exists or the field has no place in
    // ID3v1.
    if (!stored && !toId3v1)
        m_id3v2Tag.setField(code, value);
    return true;
}

void MP3TagCommon::completeNewId3v1()
{
    // Acts only on an ID3v1 tag that exists but has no bytes in the file yet, that is, one just
    // created; a tag read from the file keeps its own values.
    if (!m_id3v1Tag.exists() || m_id3v1Tag.sizeInFile() != 0)
        return;
    // The fields of the 128-byte block; the others live in a Lyrics3 block
    // that a lyric or a link brings with it.
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Comment; ++c) {
        const MP3FieldCode code(c);
        const wxString shown = m_id3v2Tag.getField(code);
        if (shown.empty() || !m_id3v1Tag.getField(code).empty())
            continue;
        wxString stored;
        // Skips values that do not survive the round trip through ID3v1 text, so no ID3v1 field is
        // filled with a changed version of the shown text.
        if (!toId3v1Text(shown, &stored) || fromId3v1Text(stored) != shown)
            continue;
        const wxString valid = ValidateFieldV1(code)(stored);
        // An empty result from ValidateFieldV1 means the value is not acceptable for this field,
        // so the field stays empty.
        if (!valid.empty())
            m_id3v1Tag.setField(code, TransformFieldV1(code)(valid));
    }
}

bool MP3TagCommon::isFieldInUnicode(MP3FieldCode code) const
{
    // An invalid code asserts and answers true.
    wxCHECK_MSG(code.isTagCode(), true, "code.isTagCode()");
    return shownTag(code).isFieldInUnicode(code);
}

bool MP3TagCommon::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isTagCode(), true, "code.isTagCode()");
    return shownTag(code).isFieldToWriteInUnicode(code);
}

// ---------------------------------------------------------------- merged numbering

namespace {

// What the merged numbering calls on each tag for pictures and for lyrics.
template <class T>
struct ItemOps;

template <>
struct ItemOps<Cover> {
    static int count(const MP3Tag& tag) { return tag.coversCount(); }
    static Cover get(const MP3Tag& tag, std::size_t i) { return tag.getCover(i); }
    static void set(MP3Tag& tag, std::size_t i, const Cover& cover) { tag.setCover(i, cover); }
    static void remove(MP3Tag& tag, std::size_t i) { tag.removeCover(i); }
    static constexpr const char* Id3v1Check = "idx < m_id3v1Tag.coversCount()";
};

template <>
struct ItemOps<Lyric> {
    static int count(const MP3Tag& tag) { return tag.lyricsCount(); }
    static Lyric get(const MP3Tag& tag, std::size_t i) { return tag.getLyric(i); }
    static void set(MP3Tag& tag, std::size_t i, const Lyric& lyric) { tag.setLyric(i, lyric); }
    static void remove(MP3Tag& tag, std::size_t i) { tag.removeLyric(i); }
    static constexpr const char* Id3v1Check = "idx < m_id3v1Tag.lyricsCount()";
};

// The pictures or the lyrics of both tags in one numbering: the ID3v2 tag's
// items first, then the ID3v1 side's. An index past both is reported under
// the ID3v1 side's count.
template <class T>
T mergedGet(const MP3Tag& id3v2, const MP3Tag& id3v1, std::size_t i)
{
    using Ops = ItemOps<T>;
    // For example, with 2 ID3v2 items and 1 ID3v1 item, index 2 maps to ID3v1 item 0 and index 3
    // fails.
    const std::size_t n2 = std::size_t(Ops::count(id3v2));
    if (i < n2)
        return Ops::get(id3v2, i);
    if (i - n2 >= std::size_t(Ops::count(id3v1))) {
        wxFAIL_MSG(Ops::Id3v1Check);
        T none;
        // An out-of-range index gives a reset item instead of a value.
        none.reset();
        return none;
    }
    return Ops::get(id3v1, i - n2);
}

template <class T>
void mergedSet(MP3Tag& id3v2, MP3Tag& id3v1, std::size_t i, const T& item)
{
    using Ops = ItemOps<T>;
    const std::size_t n2 = std::size_t(Ops::count(id3v2));
    if (i < n2)
        return Ops::set(id3v2, i, item);
    // An index past both tags asserts and changes nothing.
    wxCHECK_RET(i - n2 < std::size_t(Ops::count(id3v1)), Ops::Id3v1Check);
    Ops::set(id3v1, i - n2, item);
}

template <class T>
void mergedRemove(MP3Tag& id3v2, MP3Tag& id3v1, std::size_t i)
{
    using Ops = ItemOps<T>;
    const std::size_t n2 = std::size_t(Ops::count(id3v2));
    if (i < n2)
        return Ops::remove(id3v2, i);
    wxCHECK_RET(i - n2 < std::size_t(Ops::count(id3v1)), Ops::Id3v1Check);
    Ops::remove(id3v1, i - n2);
}

} // namespace

// ---------------------------------------------------------------- pictures

Cover MP3TagCommon::getCover(std::size_t i) const
{
    return mergedGet<Cover>(m_id3v2Tag, m_id3v1Tag, i);
}

void MP3TagCommon::setCover(std::size_t i, const Cover& cover)
{
    mergedSet(m_id3v2Tag, m_id3v1Tag, i, cover);
}

int MP3TagCommon::addCover(const Cover& cover)
{
    // New pictures go only to ID3v2. Because its items come first, its index is also the merged
    // index.
    return m_id3v2Tag.addCover(cover);
}

int MP3TagCommon::coversCount() const
{
    return m_id3v1Tag.coversCount() + m_id3v2Tag.coversCount();
}

int MP3TagCommon::removeCoverByData(const Cover& cover)
{
    // A result other than -1 means ID3v2 removed the picture, so the ID3v1 tag is searched only
    // when ID3v2 reports -1.
    const int index = m_id3v2Tag.removeCoverByData(cover);
    if (index != -1)
        return index;
    return m_id3v1Tag.removeCoverByData(cover);
}

void MP3TagCommon::removeCover(std::size_t i)
{
    mergedRemove<Cover>(m_id3v2Tag, m_id3v1Tag, i);
}

void MP3TagCommon::insertCover(std::size_t i, const Cover& cover)
{
    const std::size_t n2 = std::size_t(m_id3v2Tag.coversCount());
    // An index equal to the ID3v2 count appends to ID3v2. For example, with n2 = 2, index 2 lands
    // at ID3v2 position 2 and index 3 at ID3v1 position 1.
    if (i <= n2)
        return m_id3v2Tag.insertCover(i, cover);
    m_id3v1Tag.insertCover(i - n2, cover);
}

void MP3TagCommon::removeAllCovers()
{
    m_id3v2Tag.removeAllCovers();
    m_id3v1Tag.removeAllCovers();
}

// ---------------------------------------------------------------- lyrics

Lyric MP3TagCommon::getLyric(std::size_t i) const
{
    return mergedGet<Lyric>(m_id3v2Tag, m_id3v1Tag, i);
}

void MP3TagCommon::setLyric(std::size_t i, const Lyric& lyric)
{
    mergedSet(m_id3v2Tag, m_id3v1Tag, i, lyric);
}

int MP3TagCommon::addLyric(const Lyric& lyric)
{
    // A lyric is added to both tags, the ID3v1 side getting a clone. lyricsCount therefore grows
    // by two, and the ID3v2 index is returned.
    const int index = m_id3v2Tag.addLyric(lyric);
    m_id3v1Tag.addLyric(lyric.clone());
    return index;
}

int MP3TagCommon::lyricsCount() const
{
    return m_id3v1Tag.lyricsCount() + m_id3v2Tag.lyricsCount();
}

int MP3TagCommon::removeLyricByData(const Lyric& lyric)
{
    const int index = m_id3v2Tag.removeLyricByData(lyric);
    if (index != -1)
        return index;
    return m_id3v1Tag.removeLyricByData(lyric);
}

void MP3TagCommon::removeLyric(std::size_t i)
{
    mergedRemove<Lyric>(m_id3v2Tag, m_id3v1Tag, i);
}

void MP3TagCommon::insertLyric(std::size_t i, const Lyric& lyric)
{
    const std::size_t n2 = std::size_t(m_id3v2Tag.lyricsCount());
    // The boundary index goes to ID3v2. On the ID3v1 side the position must name an existing
    // lyric, so a lyric cannot be inserted past the last ID3v1 lyric.
    if (i <= n2)
        return m_id3v2Tag.insertLyric(i, lyric);
    const std::size_t idx = i - n2;
    wxCHECK_RET(idx < std::size_t(m_id3v1Tag.lyricsCount()), "idx < m_id3v1Tag.lyricsCount()");
    m_id3v1Tag.insertLyric(idx, lyric);
}

void MP3TagCommon::removeAllLyrics()
{
    m_id3v2Tag.removeAllLyrics();
    m_id3v1Tag.removeAllLyrics();
}
