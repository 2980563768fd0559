#include "tags/Id3v2TagView.h"

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2KeptFrames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/LegacyConv.h"
#include "tags/Mcdi.h"
#include "tags/Ufid.h"

#include <wx/debug.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace {

thread_local std::uint64_t t_loadWork = 0;

std::size_t indexOf(MP3FieldCode code)
{
    return std::size_t(code.m_code - MP3FieldCode::Title);
}

} // namespace

// ---------------------------------------------------------------- raw view

Id3v2TagRawView::Id3v2TagRawView() = default;
Id3v2TagRawView::~Id3v2TagRawView() = default;

void Id3v2TagRawView::copyFrom(const Id3v2TagRawView& other)
{
    if (&other == this)
        return;
    Id3v2FramesList frames;
    frames.reserve(other.m_frames.size());
    for (const auto& frame : other.m_frames)
        if (auto copy = frame->clone())
            frames.push_back(std::move(copy));
    m_frames = std::move(frames);
    m_version = other.m_version;
    m_remainder = other.m_remainder;
    m_remainderVersion = other.m_remainderVersion;
    m_remainderSizeForm = other.m_remainderSizeForm;
}

void Id3v2TagRawView::setRemainder(Remainder bytes, Id3v2Version version, Id3v2FrameSizeForm sizeForm)
{
    m_remainder = bytes && !bytes->empty() ? std::move(bytes) : nullptr;
    m_remainderVersion = version;
    m_remainderSizeForm = sizeForm;
}

void Id3v2TagRawView::clear()
{
    m_frames.clear();
    m_remainder.reset();
}

// ---------------------------------------------------------------- view

Id3v2TagView::Id3v2TagView() : m_mcdi(std::make_shared<Mcdi>())
{
    m_unicode.set();
}

Id3v2TagView::Id3v2TagView(const Id3v2TagView& tag) : Id3v2TagView()
{
    *this = tag;
}

Id3v2TagView::~Id3v2TagView() = default;

Id3v2TagView& Id3v2TagView::operator=(const Id3v2TagView& tag)
{
    if (this == &tag)
        return *this;
    if (m_written.tracking())
        for (std::size_t i = 0; i < FieldCount; ++i) {
            const MP3FieldCode code(int(i) + MP3FieldCode::Title);
            if (fieldText(code) != tag.fieldText(code))
                noteChange(i);
        }
    m_fields = tag.m_fields;
    m_unicode = tag.m_unicode;
    m_covers = tag.m_covers;
    m_lyrics = tag.m_lyrics;
    m_userTexts = tag.m_userTexts;
    m_userLinks = tag.m_userLinks;
    m_ufids = tag.m_ufids;
    m_mcdi = tag.m_mcdi;
    return *this;
}

wxString Id3v2TagView::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), wxString(), "code.isId3v2Code()");
    return fieldText(code);
}

const wxString& Id3v2TagView::fieldText(MP3FieldCode code) const
{
    static const wxString none;
    wxCHECK_MSG(code.isId3v2Code(), none, "code.isId3v2Code()");
    const std::size_t index = indexOf(code);
    for (const Field& field : m_fields)
        if (field.first == index)
            return field.second;
    return none;
}

void Id3v2TagView::compact()
{
    if (m_fields.capacity() == m_fields.size())
        return;
    // Moved, not copied: see FieldText.
    std::vector<Field> exact;
    exact.reserve(m_fields.size());
    for (Field& field : m_fields)
        exact.push_back(std::move(field));
    m_fields.swap(exact);
}

void Id3v2TagView::setField(MP3FieldCode code, const wxString& text)
{
    wxString copy(text);
    setField(code, std::move(copy));
}

void Id3v2TagView::setField(MP3FieldCode code, wxString&& text)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    const std::size_t index = indexOf(code);
    if (m_written.tracking() && fieldText(code) != text)
        noteChange(index);
    storeField(index, std::move(text));
}

void Id3v2TagView::setWrittenField(MP3FieldCode code, const wxString& text)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    const std::size_t index = indexOf(code);
    storeField(index, wxString(text));
    m_written.mark(index);
}

void Id3v2TagView::storeField(std::size_t index, wxString&& text)
{
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [index](const Field& f) { return f.first >= index; });
    if (it != m_fields.end() && it->first == index) {
        if (text.empty())
            m_fields.erase(it);
        else
            it->second.swap(text);
    } else if (!text.empty()) {
        if (m_fields.size() < m_fields.capacity()) {
            it = m_fields.emplace(it, std::uint8_t(index), FieldText());
            it->second.swap(text);
            return;
        }
        // Grown by one field rather than doubled: a loaded file's list is
        // kept at its size (see compact), and one pass moves every field
        // into place.
        const std::size_t at = std::size_t(it - m_fields.begin());
        std::vector<Field> grown;
        grown.reserve(m_fields.size() + 1);
        for (std::size_t i = 0; i < at; ++i)
            grown.push_back(std::move(m_fields[i]));
        grown.emplace_back(std::uint8_t(index), FieldText());
        grown.back().second.swap(text);
        for (std::size_t i = at; i < m_fields.size(); ++i)
            grown.push_back(std::move(m_fields[i]));
        m_fields.swap(grown);
    }
}

wxString& Id3v2TagView::FieldTexts::slot(MP3FieldCode code)
{
    const std::size_t index = indexOf(code);
    wxASSERT_MSG(code.isId3v2Code(), "code.isId3v2Code()");
    std::optional<wxString>& text = m_texts[index];
    if (!text)
        text.emplace();
    return *text;
}

const wxString& Id3v2TagView::FieldTexts::text(MP3FieldCode code, const Id3v2TagView& view) const
{
    const std::optional<wxString>& text = m_texts[indexOf(code)];
    return text ? *text : view.fieldText(code);
}

void Id3v2TagView::takeFields(FieldTexts& texts, std::size_t spare)
{
    if (m_written.tracking()) {
        for (std::size_t i = 0; i < FieldCount; ++i)
            if (texts.m_texts[i])
                setField(MP3FieldCode(int(i) + MP3FieldCode::Title), std::move(*texts.m_texts[i]));
        return;
    }
    // A view filled by a load (a picture may have set its marker already):
    // the list is made once, in index order, at its size.
    const auto kept = [&texts](std::size_t i, bool had) {
        const std::optional<wxString>& text = texts.m_texts[i];
        return text ? !text->empty() : had;
    };
    std::size_t count = 0;
    auto field = m_fields.begin();
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const bool had = field != m_fields.end() && field->first == i;
        count += kept(i, had);
        field += had;
    }
    std::vector<Field> merged;
    merged.reserve(count + spare);
    field = m_fields.begin();
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const bool had = field != m_fields.end() && field->first == i;
        if (kept(i, had)) {
            if (texts.m_texts[i]) {
                merged.emplace_back(std::uint8_t(i), FieldText());
                merged.back().second.swap(*texts.m_texts[i]);
            } else {
                merged.push_back(std::move(*field));
            }
        }
        field += had;
    }
    m_fields.swap(merged);
}

void Id3v2TagView::noteChange(std::size_t index)
{
    m_written.noteChange(index, fieldText(MP3FieldCode(int(index) + MP3FieldCode::Title)));
}

void Id3v2TagView::markFieldsWritten()
{
    m_written.markAll();
}

void Id3v2TagView::markFieldWritten(MP3FieldCode code)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    m_written.mark(indexOf(code));
}

void Id3v2TagView::forgetWritten()
{
    m_written.forget();
}

bool Id3v2TagView::fieldsAsWritten() const
{
    return m_written.unchanged(
        [this](std::size_t index) -> const wxString& { return fieldText(MP3FieldCode(int(index) + MP3FieldCode::Title)); });
}

bool Id3v2TagView::isFieldInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), true, "code.isId3v2Code()");
    return m_unicode[indexOf(code)];
}

void Id3v2TagView::setIsFieldInUnicode(MP3FieldCode code, bool unicode)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    m_unicode[indexOf(code)] = unicode;
}

bool Id3v2TagView::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), true, "code.isId3v2Code()");
    return true;
}

MarkedItemList<Cover> Id3v2TagView::coverList()
{
    return {m_covers, "m_covers", [this](const wxString& marker) { setField(MP3FieldCode::Art, marker); }};
}

MarkedItemList<Lyric> Id3v2TagView::lyricList()
{
    return {m_lyrics, "m_lyrics", [this](const wxString& marker) { setField(MP3FieldCode::Lyrics, marker); }};
}

int Id3v2TagView::addCover(const Cover& cover)
{
    return coverList().add(cover);
}

void Id3v2TagView::setCover(std::size_t i, const Cover& cover)
{
    coverList().replace(i, cover);
}

int Id3v2TagView::removeCoverByData(const Cover& cover)
{
    return coverList().removeByData(cover);
}

void Id3v2TagView::removeCover(std::size_t i)
{
    coverList().remove(i);
}

void Id3v2TagView::insertCover(std::size_t i, const Cover& cover)
{
    coverList().insert(i, cover);
}

void Id3v2TagView::removeAllCovers()
{
    coverList().clear();
}

int Id3v2TagView::addLyric(const Lyric& lyric)
{
    return lyricList().add(lyric);
}

void Id3v2TagView::setLyric(std::size_t i, const Lyric& lyric)
{
    lyricList().replace(i, lyric);
}

int Id3v2TagView::removeLyricByData(const Lyric& lyric)
{
    return lyricList().removeByData(lyric);
}

void Id3v2TagView::removeLyric(std::size_t i)
{
    lyricList().remove(i);
}

void Id3v2TagView::insertLyric(std::size_t i, const Lyric& lyric)
{
    lyricList().insert(i, lyric);
}

void Id3v2TagView::removeAllLyrics()
{
    lyricList().clear();
}

void Id3v2TagView::setMcdi(std::shared_ptr<Mcdi> mcdi)
{
    m_mcdi = mcdi ? std::move(mcdi) : std::make_shared<Mcdi>();
}

void Id3v2TagView::clear()
{
    if (m_written.tracking())
        for (const Field& field : m_fields)
            noteChange(field.first);
    m_fields.clear();
    m_unicode.set();
    m_covers.clear();
    m_lyrics.clear();
    m_userTexts.clear();
    m_userLinks.clear();
    m_ufids.clear();
    m_mcdi->clear();
}

MemSize Id3v2TagView::memSize() const
{
    // As for all the fields in a list, the empty ones included.
    MemSize size = 208 + FieldCount + FieldCount * ListedStringMemSize(0);
    for (const Field& field : m_fields)
        size += ListedStringMemSize(field.second.length()) - ListedStringMemSize(0);
    size += m_written.memSize();
    for (const Cover& cover : m_covers)
        size += cover.memSize();
    for (const Lyric& lyric : m_lyrics)
        size += lyric.memSize();
    size += StringMapMemSize(m_userTexts) + StringMapMemSize(m_userLinks);
    for (const auto& [owner, ufid] : m_ufids)
        size += 4 * MemSize(owner.length()) + (ufid ? ufid->memSize() : 0);
    return size + m_mcdi->memSize();
}

// ---------------------------------------------------------------- frames <-> view

namespace {

// ID3v2.4 separates several values of a text frame by zeros
// (id3v2.4.0-structure 4.2); ID3v2.3 readers expect one text, and "/" is how
// ID3v2.3 itself separates names (id3v2.3.0 4.2.1, TPE1). Each UTF-16 value
// after the first carries its own byte-order mark.
void joinValuesInPlace(wxString& text)
{
    if (text.Find(wxUniChar(0)) == wxNOT_FOUND)
        return;
    wxString joined;
    for (std::size_t i = 0; i < text.length(); ++i) {
        const wxUniChar ch = text[i];
        if (ch == wxUniChar(0)) {
            joined += '/';
            if (i + 1 < text.length() && text[i + 1] == wxUniChar(0xFEFF))
                ++i;
        } else {
            joined += ch;
        }
    }
    text.swap(joined);
}

wxString joinValues(wxString text)
{
    joinValuesInPlace(text);
    return text;
}

wxString joinValues(const std::vector<wxString>& values)
{
    std::size_t length = values.empty() ? 0 : values.size() - 1;
    for (const wxString& value : values)
        length += value.length();
    wxString joined;
    joined.reserve(length);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            joined += '/';
        joined += values[i];
    }
    t_loadWork += length;
    return joined;
}

// Removes the frames whose flag is set, in one pass that keeps the order of
// the others: erased one by one, a tag of many frames would move the rest of
// the list once for each.
void dropFrames(Id3v2FramesList& frames, const char* drop)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (drop[i])
            continue;
        if (kept != i)
            frames[kept] = std::move(frames[i]);
        ++kept;
    }
    t_loadWork += frames.size();
    frames.resize(kept);
}

bool isDigits(const wxString& text, std::size_t from, std::size_t count)
{
    if (text.length() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// An ID3v2.4 time stamp, yyyy[-MM[-dd[THH[:mm[:ss]]]]] (id3v2.4.0-structure
// 4), as far as ID3v2.3 has room for it: the year (TYER), the day (TDAT) and
// the time of day (TIME). A part is known only with the parts before it.
struct Timestamp {
    wxString year;          // 4 digits, empty when the stamp does not start with them
    wxString month, day;    // 2 digits each, or both empty
    wxString hour, minute;  // 2 digits each, or both empty

    static Timestamp Parse(const wxString& text)
    {
        Timestamp stamp;
        if (!isDigits(text, 0, 4))
            return stamp;
        stamp.year.assign(text, 0, 4);
        if (text.length() < 10 || text[4] != '-' || text[7] != '-' || !isDigits(text, 5, 2) || !isDigits(text, 8, 2))
            return stamp;
        stamp.month.assign(text, 5, 2);
        stamp.day.assign(text, 8, 2);
        if (text.length() < 16 || text[10] != 'T' || text[13] != ':' || !isDigits(text, 11, 2) ||
            !isDigits(text, 14, 2))
            return stamp;
        stamp.hour.assign(text, 11, 2);
        stamp.minute.assign(text, 14, 2);
        return stamp;
    }

    // Of a time stamp frame: its first value.
    static Timestamp OfFrame(const TagId3v2Frame& frame)
    {
        const std::vector<wxString> values = frame.rawTextValues();
        return values.empty() ? Timestamp() : Parse(values[0]);
    }

    bool hasDay() const { return !day.empty(); }
    bool hasTime() const { return !minute.empty(); }
};

// The body of a text frame as written: encoding 0 when the text allows it (the
// windows-1252 converter reads it back byte for byte), else UTF-16.
std::vector<std::uint8_t> textBody(std::uint8_t encoding, const std::vector<wxString>& values)
{
    return Id3TagDataOutputStream::build([&](Id3TagDataOutputStream& out) {
        out.writeByte(encoding);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool last = i + 1 == values.size();
            if (encoding == Id3EncodingLatin) {
                const std::string bytes = LegacyConv::encode(values[i]);
                out.writeBytes(bytes.data(), std::uint32_t(bytes.size()));
                if (!last)
                    out.writeByte(0);
            } else if (last) {
                out.writeUnicodeString(values[i]);
            } else {
                out.writeUnicodeStringNT(values[i]);
            }
        }
    });
}

// The fields of the frames that this program keeps raw but whose body has an
// encoding byte (id3v2.4.0-frames 4.9, 4.15, 4.22, 4.23, 4.24).
enum class Field {
    Latin,     // ISO-8859-1 text with a 00 terminator
    Date,      // 8 bytes
    Language,  // 3 bytes
    Byte,      // 1 byte
    Text,      // text in the frame's encoding, terminated
    TextRest,  // text in the frame's encoding up to the end of the body
    LatinRest, // the MIME type of a COMR seller logo: absent when there is no logo
    Binary,    // bytes up to the end of the body
    Synced,    // SYLT: terminated text and a 4-byte time stamp, repeated
};

struct EncodedFrame {
    const char* id;
    std::vector<Field> fields;
};

const EncodedFrame EncodedFrames[] = {
    {"COMR", {Field::Latin, Field::Date, Field::Latin, Field::Byte, Field::Text, Field::Text, Field::LatinRest,
              Field::Binary}},
    {"GEOB", {Field::Latin, Field::Text, Field::Text, Field::Binary}},
    {"OWNE", {Field::Latin, Field::Date, Field::TextRest}},
    {"SYLT", {Field::Language, Field::Byte, Field::Byte, Field::Text, Field::Synced}},
    {"USER", {Field::Language, Field::TextRest}},
};

// The body of such a frame with its texts in UTF-8 or UTF-16BE (encodings 3
// and 2, which ID3v2.3 does not define) rewritten as UTF-16 with a byte-order
// mark. False when the body does not have the frame's layout; it is then not
// touched.
bool recodeTo23(const wxString& id, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out)
{
    const auto* layout = std::find_if(std::begin(EncodedFrames), std::end(EncodedFrames),
                                      [&id](const EncodedFrame& f) { return id == f.id; });
    if (layout == std::end(EncodedFrames) || in.empty())
        return false;
    const std::uint8_t encoding = in[0];
    if (encoding != Id3EncodingUtf16BE && encoding != Id3EncodingUtf8)
        return false;
    std::vector<std::uint8_t> body(in.begin() + 1, in.end());
    Id3TagDataInputStream data(body);
    out.assign(1, Id3EncodingUtf16);
    auto copy = [&](std::uint32_t n) {
        if (data.bytesLeft() < n)
            return false;
        out.insert(out.end(), data.current(), data.current() + n);
        data.skip(n);
        return true;
    };
    auto copyLatin = [&]() {
        const void* nul = data.bytesLeft() ? std::memchr(data.current(), 0, data.bytesLeft()) : nullptr;
        return nul && copy(std::uint32_t(static_cast<const std::uint8_t*>(nul) - data.current()) + 1);
    };
    auto text = [&](bool terminated) {
        wxString value;
        if (terminated) {
            value = data.readStringNT(data.bytesLeft(), encoding);
            if (data.lastRead() == 0)
                return false;
        } else {
            value = data.readString(data.bytesLeft(), encoding);
        }
        const std::vector<std::uint8_t> bytes = Id3TagDataOutputStream::build([&](Id3TagDataOutputStream& os) {
            if (terminated)
                os.writeUnicodeStringNT(value);
            else
                os.writeUnicodeString(value);
        });
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    };
    for (Field field : layout->fields) {
        bool ok = true;
        switch (field) {
        case Field::Latin:
            ok = copyLatin();
            break;
        case Field::Date:
            ok = copy(8);
            break;
        case Field::Language:
            ok = copy(3);
            break;
        case Field::Byte:
            ok = copy(1);
            break;
        case Field::Text:
            ok = text(true);
            break;
        case Field::TextRest:
            ok = text(false);
            break;
        case Field::LatinRest:
            ok = data.bytesLeft() == 0 || copyLatin();
            break;
        case Field::Binary:
            ok = copy(data.bytesLeft());
            break;
        case Field::Synced:
            while (ok && data.bytesLeft() > 0)
                ok = text(true) && copy(4);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Whether a frame's body is its data as it stands: format bits that no
// version defines change nothing in it.
bool hasPlainBody(const TagId3v2Frame& frame)
{
    const Id3v2FrameHeaderParser& header = frame.header();
    return !header.isCompressed() && !header.isEncrypted() && !header.hasGroupingId() &&
           !header.hasDataLengthIndicator() && !header.isUnsynchronised();
}

std::unique_ptr<TagId3v2Frame> rawFrame23(const wxString& id, std::vector<std::uint8_t> body)
{
    auto frame = TagId3v2FrameFactory::createFrameObject(id, Id3v2r3);
    frame->setRawData(std::move(body));
    return frame;
}

std::unique_ptr<TagId3v2Frame> textFrame23(MP3FieldCode code, const wxString& value)
{
    auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
    frame->setValue(value);
    return frame;
}

bool hasCode(const Id3v2FramesList& frames, MP3FieldCode code)
{
    return std::any_of(frames.begin(), frames.end(), [code](const auto& f) { return f->code() == code; });
}

// What the conversion of one tag's frames carries from frame to frame.
struct Conversion23 {
    Id3v2FramesList out;   // the converted frames, in tag order
    bool hadYear;          // the tag has TYER itself: its time stamps give no year
    bool hadOriginalYear;  // likewise TORY
    TagId3v2Frame* involved = nullptr; // the IPLS that TIPL and TMCL go into
    std::vector<wxString> people;      // their involvement and name pairs

    explicit Conversion23(const Id3v2FramesList& frames)
        : hadYear(hasCode(frames, MP3FieldCode::Year)), hadOriginalYear(hasCode(frames, MP3FieldCode::OriginalYear))
    {
    }

    void keep(std::unique_ptr<TagId3v2Frame> frame, const wxString& id23)
    {
        if (frame->convertTo23(id23))
            out.push_back(std::move(frame));
    }
};

// ---- ID3v2.2 identifiers -> ID3v2.3 identifiers
// Frames with no ID3v2.3 counterpart go. A LINK names the linked frame inside
// its body, and that identifier grows too.
void convertV22Frame(std::unique_ptr<TagId3v2Frame> frame, Conversion23& conversion)
{
    const wxString id23 = ConvertId3v22FrameId(frame->id());
    if (id23.empty())
        return;
    if (id23 == "LINK") {
        std::vector<std::uint8_t> body = frame->rawData();
        const wxString linked =
            body.size() >= 3 ? ConvertId3v22FrameId(LegacyConv::decode(body.data(), 3)) : wxString();
        if (linked.empty())
            return;
        body.insert(body.begin() + 3, std::uint8_t(linked[3].GetValue()));
        std::copy_n(LegacyConv::encode(linked).begin(), 3, body.begin());
        frame->setRawData(std::move(body));
    }
    conversion.keep(std::move(frame), id23);
}

// ---- TDRC -> TYER, TDAT, TIME
// Unless the tag holds TYER itself. id3v2.3.0 4.2.1: TDAT is DDMM, TIME is HHMM.
void convertRecordingTime(const TagId3v2Frame& frame, Conversion23& conversion)
{
    const Timestamp stamp = Timestamp::OfFrame(frame);
    if (conversion.hadYear || stamp.year.empty())
        return;
    conversion.out.push_back(textFrame23(MP3FieldCode::Year, stamp.year));
    if (!stamp.hasDay())
        return;
    conversion.out.push_back(rawFrame23("TDAT", textBody(Id3EncodingLatin, {stamp.day + stamp.month})));
    if (stamp.hasTime())
        conversion.out.push_back(rawFrame23("TIME", textBody(Id3EncodingLatin, {stamp.hour + stamp.minute})));
}

// ---- TDOR -> TORY
// Unless the tag holds TORY itself; ID3v2.3 keeps the year alone.
void convertOriginalReleaseTime(const TagId3v2Frame& frame, Conversion23& conversion)
{
    const Timestamp stamp = Timestamp::OfFrame(frame);
    if (!conversion.hadOriginalYear && !stamp.year.empty())
        conversion.out.push_back(textFrame23(MP3FieldCode::OriginalYear, stamp.year));
}

// ---- TIPL, TMCL -> IPLS
// Every pair of both goes into one IPLS, in the place of the first of them;
// finishInvolvedPeople writes its body once all are known.
void collectInvolvedPeople(const TagId3v2Frame& frame, Conversion23& conversion)
{
    const std::vector<wxString> values = frame.rawTextValues();
    conversion.people.insert(conversion.people.end(), values.begin(), values.end());
    if (!conversion.involved) {
        conversion.out.push_back(rawFrame23("IPLS", {}));
        conversion.involved = conversion.out.back().get();
    }
}

void finishInvolvedPeople(Conversion23& conversion)
{
    TagId3v2Frame* involved = conversion.involved;
    if (!involved)
        return;
    std::vector<wxString>& people = conversion.people;
    if (people.empty()) {
        Id3v2FramesList& out = conversion.out;
        out.erase(std::find_if(out.begin(), out.end(), [involved](const auto& f) { return f.get() == involved; }));
        return;
    }
    // IPLS: involvement and name pairs as terminated strings (id3v2.3.0 4.2.4).
    if (people.size() % 2)
        people.emplace_back();
    involved->setRawData(Id3TagDataOutputStream::build([&people](Id3TagDataOutputStream& os) {
        os.writeByte(Id3EncodingUtf16);
        for (const wxString& value : people)
            os.writeUnicodeStringNT(value);
    }));
}

// ---- ID3v2.4 encodings -> ID3v2.3 encodings
// Encodings 2 and 3 (UTF-16BE, UTF-8) are new in ID3v2.4, and so are several
// values in one text frame: texts become UTF-16 with a byte-order mark, values
// are joined with "/".
void reencodeTextFrame(TagId3v2Frame& frame)
{
    const std::uint8_t encoding = frame.rawTextEncoding();
    const std::vector<wxString> values = frame.rawTextValues();
    if (encoding > Id3EncodingUtf16 || values.size() > 1)
        frame.setRawData(
            textBody(encoding == Id3EncodingLatin ? Id3EncodingLatin : Id3EncodingUtf16, {joinValues(values)}));
}

void reencodeStructuredFrame(TagId3v2Frame& frame)
{
    std::vector<std::uint8_t> body;
    if (recodeTo23(frame.id(), frame.rawData(), body))
        frame.setRawData(std::move(body));
}

// An ID3v2.4 frame the program keeps raw. Frames that ID3v2.3 has no
// counterpart for (TMOO, RVA2, SIGN and the like) keep their identifiers:
// ID3v2.3 readers skip frames they do not know, and other programs' data is not
// ours to drop. A frame whose body is compressed, encrypted or otherwise
// transformed is passed on as it is.
void convertV24Frame(std::unique_ptr<TagId3v2Frame> frame, Conversion23& conversion)
{
    const wxString id = frame->id();
    const bool plainBody = hasPlainBody(*frame);
    const bool plainText = plainBody && id.StartsWith("T");
    if (plainText && id == "TDRC")
        return convertRecordingTime(*frame, conversion);
    if (plainText && id == "TDOR")
        return convertOriginalReleaseTime(*frame, conversion);
    if (plainText && (id == "TIPL" || id == "TMCL"))
        return collectInvolvedPeople(*frame, conversion);
    if (plainText)
        reencodeTextFrame(*frame);
    else if (plainBody)
        reencodeStructuredFrame(*frame);
    conversion.keep(std::move(frame), id);
}

// Turns the frames of an ID3v2.2 or ID3v2.4 tag into their ID3v2.3 form, in
// their order, keeping everything ID3v2.3 can hold. Frames the program
// understands convert themselves; the steps above take those it keeps raw.
void convertFramesTo23(Id3v2FramesList& frames, Id3v2Version version)
{
    Conversion23 conversion(frames);
    for (auto& frame : frames) {
        if (!frame->isRaw()) {
            const wxString id23 = GetId3v23FrameIdByCode(frame->code());
            conversion.keep(std::move(frame), id23);
        } else if (version == Id3v2r2) {
            convertV22Frame(std::move(frame), conversion);
        } else {
            convertV24Frame(std::move(frame), conversion);
        }
    }
    finishInvolvedPeople(conversion);
    frames = std::move(conversion.out);
}

// A time stamp frame (TDRC, TDOR) that ID3v2.4 introduced and that programs
// write into ID3v2.3 tags too; kept raw, as plain bytes. Its identifier is
// compared as the header's bytes: every frame the program keeps raw passes here.
bool isTimestamp(const TagId3v2Frame& frame, const char* id)
{
    return frame.isRaw() && frame.version() != Id3v2r2 && hasPlainBody(frame) &&
           std::memcmp(frame.header().headerBytes(), id, 4) == 0;
}

// The year a tag shows from its time stamps of one kind: that of the last one
// that holds a year, when the tag has no frame of the year field itself.
wxString timestampYear(const Id3v2FramesList& frames, MP3FieldCode code, const char* id)
{
    if (hasCode(frames, code))
        return wxString();
    wxString year;
    for (const auto& frame : frames) {
        if (!isTimestamp(*frame, id))
            continue;
        const wxString stamp = Timestamp::OfFrame(*frame).year;
        if (!stamp.empty())
            year = stamp;
    }
    return year;
}

// A field's value as a text frame gives it to the view: several values of an
// ID3v2.4 frame joined with "/".
wxString shownValue(const TagId3v2Frame& frame, bool v24)
{
    return v24 ? joinValues(frame.getValue()) : frame.getValue();
}

bool isTextFrame(const TagId3v2Frame& frame)
{
    return frame.code().isId3v2Code() && dynamic_cast<const TagId3v2FrameT*>(&frame) != nullptr;
}

// The fields that several frames may feed and that one of them carries: text,
// URL and counter frames. The comment and the rating pick their own frame.
bool isSharedField(MP3FieldCode code)
{
    return code.isId3v2Code() && code != MP3FieldCode::Comment && code != MP3FieldCode::Rating &&
           code != MP3FieldCode::Art && code != MP3FieldCode::Lyrics;
}

// The key under which the view keeps a user text (its description), a user
// link (its description) or an identifier (its owner); nothing for other frames.
std::optional<wxString> keyOf(const TagId3v2Frame& frame, bool v24)
{
    // Every frame of a tag passes here: the code rules out most of them
    // before any cast.
    const int code = frame.code().m_code;
    if (code != MP3FieldCode::Wxxx && code != MP3FieldCode::Txxx && code != MP3FieldCode::Ufid)
        return std::nullopt;
    // A user link is a user text too: it is asked for first.
    if (auto* wxxx = dynamic_cast<const TagId3v2FrameWXXX*>(&frame))
        return wxxx->description();
    if (auto* txxx = dynamic_cast<const TagId3v2FrameTXXX*>(&frame))
        return v24 ? joinValues(txxx->description()) : txxx->description();
    if (auto* ufid = dynamic_cast<const TagId3v2FrameUFID*>(&frame))
        return ufid->owner();
    return std::nullopt;
}

using KeyedFrames = std::map<std::pair<int, wxString>, std::vector<TagId3v2Frame*>>;

// The user texts, links and identifiers of the frame list, by kind and key.
KeyedFrames keyedFrames(const Id3v2FramesList& frames, bool v24)
{
    KeyedFrames keyed;
    for (const auto& frame : frames)
        if (const auto key = keyOf(*frame, v24))
            keyed[{frame->code().m_code, *key}].push_back(frame.get());
    return keyed;
}

// Visits the frames in tag order; those for which leaves answers true are
// removed after, in one pass.
template <typename Leaves>
void visitFrames(Id3v2FramesList& frames, Leaves leaves)
{
    // One flag a frame; on the stack for the frames of most tags.
    std::array<char, 64> dropShort{};
    std::vector<char> dropLong(frames.size() > dropShort.size() ? frames.size() : 0, 0);
    char* const drop = dropLong.empty() ? dropShort.data() : dropLong.data();
    for (std::size_t index = 0; index < frames.size(); ++index)
        drop[index] = leaves(*frames[index]);
    dropFrames(frames, drop);
}

// ---------------------------------------------------------------- frames -> view

// One load's frames going into the view, one step per kind of frame.
// Pictures, lyrics, user texts and links and identifiers leave the frame list
// for the view; the other frames stay for the next save.
class ViewFill {
public:
    ViewFill(Id3v2TagRawView& raw, Id3v2TagView& view);
    void run();

private:
    // Whether the frame leaves the list.
    bool take(const TagId3v2Frame& frame);
    void takeTimestamp(const TagId3v2Frame& frame);
    void takeComment(const TagId3v2Frame& frame);
    void takePicture(const TagId3v2Frame& frame);
    void takeLyric(const TagId3v2Frame& frame);
    void takeUserLink(const TagId3v2Frame& frame);
    void takeUserText(const TagId3v2Frame& frame);
    void takeIdentifier(const TagId3v2Frame& frame);
    void takeCdIdentifier(const TagId3v2Frame& frame);
    void takeField(MP3FieldCode code, const TagId3v2Frame& frame);
    void setFieldOf(MP3FieldCode code, const TagId3v2Frame& frame);
    bool sharesKey(const TagId3v2Frame& frame) const;
    wxString& shown(wxString& value) const;
    void joinFurtherValues();

    Id3v2FramesList& m_frames;
    Id3v2TagView& m_view;
    const bool m_v24;
    // The fields' texts are gathered here and given to the view at the end:
    // a wxString is copied wherever it moves, and the view's list is then
    // built once, in order and at its size. Each text is the one copy of the
    // frame's value, joined in place.
    Id3v2TagView::FieldTexts m_texts;
    // Fields that a text frame has filled: a further frame of the same
    // identifier adds its value behind a "/" (some taggers write one frame
    // per artist), and a save writes them all back (UpdateRawTagView).
    std::bitset<Id3v2TagView::FieldCount> m_filled;
    // Values of further text frames of a field, joined once at the end.
    std::array<std::vector<wxString>, Id3v2TagView::FieldCount> m_further;
    // ID3v2.4 replaced the year by time stamps, and some programs write those
    // into ID3v2.3 tags too: such a file still shows its year, unless the tag
    // holds the year field's own frame.
    const bool m_timestamps;
    const bool m_yearFrame;
    const bool m_originalYearFrame;
    // A user text, link or identifier whose key several frames share shows the
    // last value; its frames stay in the list, so that a save that leaves the
    // value alone writes every one of them back (UpdateRawTagView).
    const KeyedFrames m_keyed;
};

ViewFill::ViewFill(Id3v2TagRawView& raw, Id3v2TagView& view)
    : m_frames(raw.frames()), m_view(view), m_v24(raw.version() == Id3v2r4), m_timestamps(raw.version() != Id3v2r2),
      m_yearFrame(hasCode(m_frames, MP3FieldCode::Year)),
      m_originalYearFrame(hasCode(m_frames, MP3FieldCode::OriginalYear)), m_keyed(keyedFrames(m_frames, m_v24))
{
}

void ViewFill::run()
{
    visitFrames(m_frames, [this](const TagId3v2Frame& frame) {
        ++t_loadWork;
        return take(frame);
    });
    joinFurtherValues();
    // Room for one field more: a file's load adds the audio length it derives
    // from the audio when the tag has none, and compacts the list after.
    m_view.takeFields(m_texts, 1);
}

bool ViewFill::take(const TagId3v2Frame& frame)
{
    const MP3FieldCode code = frame.code();
    switch (code.m_code) {
    case MP3FieldCode::None:
        takeTimestamp(frame);
        return false;
    case MP3FieldCode::Comment:
        takeComment(frame);
        return false;
    case MP3FieldCode::Art:
        takePicture(frame);
        return true;
    case MP3FieldCode::Lyrics:
        takeLyric(frame);
        return true;
    case MP3FieldCode::Wxxx:
        takeUserLink(frame);
        return !sharesKey(frame);
    case MP3FieldCode::Txxx:
        takeUserText(frame);
        return !sharesKey(frame);
    case MP3FieldCode::Ufid:
        takeIdentifier(frame);
        return !sharesKey(frame);
    case MP3FieldCode::Mcdi:
        takeCdIdentifier(frame);
        return false;
    default:
        if (code.isId3v2Code())
            takeField(code, frame);
        return false;
    }
}

// ---- TDRC, TDOR -> year, original year
// A frame kept raw: a time stamp shows its year in the year field (TDRC) or
// the original year field (TDOR) when the tag has no frame of that field.
void ViewFill::takeTimestamp(const TagId3v2Frame& frame)
{
    if (!m_timestamps)
        return;
    const bool recording = !m_yearFrame && isTimestamp(frame, "TDRC");
    if (!recording && (m_originalYearFrame || !isTimestamp(frame, "TDOR")))
        return;
    wxString year = Timestamp::OfFrame(frame).year;
    if (year.empty())
        return;
    const MP3FieldCode field = recording ? MP3FieldCode::Year : MP3FieldCode::OriginalYear;
    m_texts.slot(field).swap(year);
    m_view.setIsFieldInUnicode(field, frame.rawTextEncoding() != Id3EncodingLatin);
}

// ---- COMM -> comment
// Only a comment without description is the comment field; the frames stay.
void ViewFill::takeComment(const TagId3v2Frame& frame)
{
    auto* comm = dynamic_cast<const TagId3v2FrameCOMM*>(&frame);
    wxASSERT_MSG(comm, "commFrame");
    if (comm && comm->description().empty())
        setFieldOf(MP3FieldCode::Comment, *comm);
}

// ---- APIC -> pictures
void ViewFill::takePicture(const TagId3v2Frame& frame)
{
    if (auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(&frame)) {
        m_view.addCover(apic->cover());
        m_view.setIsFieldInUnicode(MP3FieldCode::Art, frame.isUnicode());
    }
}

// ---- USLT -> lyrics
void ViewFill::takeLyric(const TagId3v2Frame& frame)
{
    if (auto* uslt = dynamic_cast<const TagId3v2FrameUSLT*>(&frame)) {
        m_view.addLyric(uslt->lyric());
        m_view.setIsFieldInUnicode(MP3FieldCode::Lyrics, frame.isUnicode());
    }
}

// ---- WXXX -> user links
void ViewFill::takeUserLink(const TagId3v2Frame& frame)
{
    if (auto* wxxx = dynamic_cast<const TagId3v2FrameWXXX*>(&frame))
        m_view.userLinks()[wxxx->description()] = wxxx->getValue();
}

// ---- TXXX -> user texts
void ViewFill::takeUserText(const TagId3v2Frame& frame)
{
    if (auto* txxx = dynamic_cast<const TagId3v2FrameTXXX*>(&frame)) {
        wxString description = txxx->description();
        wxString value = txxx->getValue();
        m_view.userTexts()[shown(description)] = shown(value);
    }
}

// ---- UFID -> identifiers
void ViewFill::takeIdentifier(const TagId3v2Frame& frame)
{
    if (auto* ufid = dynamic_cast<const TagId3v2FrameUFID*>(&frame))
        m_view.ufids()[ufid->owner()] = ufid->ufid();
}

// ---- MCDI -> CD identifier
// The frame stays: a save writes it back as it was read.
void ViewFill::takeCdIdentifier(const TagId3v2Frame& frame)
{
    if (auto* mcdi = dynamic_cast<const TagId3v2FrameMCDI*>(&frame))
        m_view.setMcdi(mcdi->mcdi());
}

// ---- text, URL, rating and counter frames -> their field
void ViewFill::takeField(MP3FieldCode code, const TagId3v2Frame& frame)
{
    if (isSharedField(code)) {
        const std::size_t i = indexOf(code);
        if (m_filled[i]) {
            // URLs hold "/" themselves: of several URL frames (two
            // WCOM) the first shows, and so does the first counter.
            if (isTextFrame(frame)) {
                m_further[i].emplace_back();
                frame.copyValueTo(m_further[i].back());
                shown(m_further[i].back());
                m_view.setIsFieldInUnicode(code, m_view.isFieldInUnicode(code) || frame.isUnicode());
            }
            return;
        }
        m_filled[i] = true;
    }
    setFieldOf(code, frame);
}

// The field of code: its text is the frame's value (joined), its flag the
// frame's.
void ViewFill::setFieldOf(MP3FieldCode code, const TagId3v2Frame& frame)
{
    wxString& slot = m_texts.slot(code);
    frame.copyValueTo(slot);
    shown(slot);
    m_view.setIsFieldInUnicode(code, frame.isUnicode());
}

bool ViewFill::sharesKey(const TagId3v2Frame& frame) const
{
    const auto key = keyOf(frame, m_v24);
    return key && m_keyed.at({frame.code().m_code, *key}).size() > 1;
}

// A value as the view shows it: the several values of an ID3v2.4 frame joined
// in place.
wxString& ViewFill::shown(wxString& value) const
{
    if (m_v24)
        joinValuesInPlace(value);
    return value;
}

void ViewFill::joinFurtherValues()
{
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::PaymentWebPage; ++c) {
        const MP3FieldCode code(c);
        std::vector<wxString>& values = m_further[indexOf(code)];
        if (values.empty())
            continue;
        values.insert(values.begin(), m_texts.text(code, m_view));
        wxString joined = joinValues(values);
        m_texts.slot(code).swap(joined);
    }
}

// ---------------------------------------------------------------- view -> frames

// The frames of a tag, already in their ID3v2.3 form, brought up to date from
// the view before a save, one step per kind of frame. Frames whose value the
// view still shows stay as they are; pictures, lyrics, user texts and links
// and identifiers are written anew from the view, behind the frames that
// stayed.
class RawUpdate {
public:
    // v24: the frames were read from an ID3v2.4 tag, whose several values in
    // one frame the view shows joined.
    RawUpdate(Id3v2FramesList& frames, Id3v2TagView& view, bool v24);
    void run();
    // The fields whose frames the run replaced, dropped or made anew: those
    // whose value the view no longer shows as the frames held it.
    const Id3v2KeptFrames::Fields& rewritten() const { return m_rewritten; }
    // The language of the comment field's frame, as its 3 bytes are written:
    // the frame the load showed, or the one made anew.
    std::vector<std::uint8_t> commentLanguage() const
    {
        return Id3TagDataOutputStream::build(
            [this](Id3TagDataOutputStream& out) { out.writeLanguage(m_commentLanguage); });
    }

private:
    void findSeveralFrames();
    void keepKeysAsRead();
    bool showsLast(const std::pair<int, wxString>& kind, const TagId3v2Frame& last) const;
    void findShownTimestamps();
    void findShownCommentAndRating();
    // Whether the frame leaves the list.
    bool update(TagId3v2Frame& frame);
    bool updateRawFrame(const TagId3v2Frame& frame);
    bool updateSharedField(MP3FieldCode code, TagId3v2Frame& frame);
    bool updateField(MP3FieldCode code, TagId3v2Frame& frame);
    bool keptKey(const TagId3v2Frame& frame) const;
    void appendFieldFrames();
    void appendPictures();
    void appendLyrics();
    void appendDescribed(MP3FieldCode code, const Id3v2TagView::StringMap& values);
    void appendIdentifiers();
    void keepNewFramesInReach(std::size_t stayed);

    Id3v2FramesList& m_frames;
    Id3v2TagView& m_view;
    const bool m_v24;
    // The frames of the fields that several frames feed, by code, and the
    // codes whose field still shows what they held.
    std::map<int, std::vector<TagId3v2Frame*>> m_several;
    std::set<int> m_keptAsRead;
    // The kinds and keys of user texts, links and identifiers whose frames
    // stay as they are.
    std::set<std::pair<int, wxString>> m_keptKeys;
    // The time stamps of one kind and the field they may show as.
    struct Stamps {
        const char* id;
        MP3FieldCode code;
        bool shown;   // the field showed their year
        bool kept;    // and still does
        bool cleared; // the field was emptied while its own frame held a year
    };
    Stamps m_stamps[2] = {{"TDRC", MP3FieldCode::Year, false, false, false},
                          {"TDOR", MP3FieldCode::OriginalYear, false, false, false}};
    // The comment and the rating that the load showed.
    const TagId3v2Frame* m_comment = nullptr;
    const TagId3v2Frame* m_rating = nullptr;
    wxString m_commentLanguage;
    // The fields that a frame of the list holds after the walk: no frame is
    // made for them.
    std::bitset<Id3v2TagView::FieldCount> m_carried;
    Id3v2KeptFrames::Fields m_rewritten;
};

RawUpdate::RawUpdate(Id3v2FramesList& frames, Id3v2TagView& view, bool v24)
    : m_frames(frames), m_view(view), m_v24(v24)
{
}

void RawUpdate::run()
{
    findSeveralFrames();
    keepKeysAsRead();
    findShownTimestamps();
    findShownCommentAndRating();
    visitFrames(m_frames, [this](TagId3v2Frame& frame) { return update(frame); });
    const std::size_t stayed = m_frames.size();
    // The markers of the pictures and the lyrics are no frames of their own:
    // appendPictures and appendLyrics set them again.
    m_view.setField(MP3FieldCode::Art, wxString());
    m_view.setField(MP3FieldCode::Lyrics, wxString());
    appendFieldFrames();
    appendPictures();
    appendLyrics();
    appendDescribed(MP3FieldCode::Txxx, m_view.userTexts());
    appendDescribed(MP3FieldCode::Wxxx, m_view.userLinks());
    appendIdentifiers();
    keepNewFramesInReach(stayed);
}

// The next load takes apart at most Id3v2TagParser::MaxFramesPerTag frames
// and keeps the rest of the tag as its bytes. The frames made anew, behind
// those that stayed, go in front of as many of the last of these as pass that
// bound: what the user set shows after the save, and the frames that the
// bound then reaches are written back all the same.
void RawUpdate::keepNewFramesInReach(std::size_t stayed)
{
    const std::size_t bound = Id3v2TagParser::MaxFramesPerTag;
    if (m_frames.size() <= bound)
        return;
    const std::size_t passing = std::min(m_frames.size() - bound, stayed);
    std::rotate(m_frames.begin() + std::ptrdiff_t(stayed - passing), m_frames.begin() + std::ptrdiff_t(stayed),
                m_frames.end());
}

// Several frames of one identifier were shown as one value: text frames
// joined with "/", URL and counter frames by the first one. Unchanged,
// they are all written back as they are; a new value goes into the first
// of them and replaces the others.
void RawUpdate::findSeveralFrames()
{
    for (const auto& frame : m_frames)
        if (isSharedField(frame->code()))
            m_several[frame->code().m_code].push_back(frame.get());
    for (auto it = m_several.begin(); it != m_several.end();) {
        if (it->second.size() < 2) {
            it = m_several.erase(it);
            continue;
        }
        wxString shown = shownValue(*it->second.front(), m_v24);
        if (isTextFrame(*it->second.front())) {
            std::vector<wxString> values;
            for (const TagId3v2Frame* frame : it->second)
                values.push_back(shownValue(*frame, m_v24));
            shown = joinValues(values);
        }
        if (m_view.getField(MP3FieldCode(it->first)) == shown)
            m_keptAsRead.insert(it->first);
        ++it;
    }
}

// Likewise the user texts, links and identifiers whose key several frames
// share (the load left those frames in the list): while the view holds the
// value they showed, the last one's, they stay as they are and the key is
// not written again; otherwise they give way to the view's value.
void RawUpdate::keepKeysAsRead()
{
    for (const auto& [kind, group] : keyedFrames(m_frames, m_v24)) {
        if (group.size() < 2 || !showsLast(kind, *group.back()))
            continue;
        m_keptKeys.insert(kind);
        for (TagId3v2Frame* frame : group) {
            // An ID3v2.4 user text's several values, as ID3v2.3 can hold them.
            auto* txxx = frame->code() == MP3FieldCode::Txxx ? dynamic_cast<TagId3v2FrameTXXX*>(frame) : nullptr;
            if (txxx && m_v24) {
                txxx->setDescription(kind.second);
                txxx->setValue(shownValue(*txxx, m_v24));
            }
        }
    }
}

// Whether the view holds, under the kind and key, the value of the last frame.
bool RawUpdate::showsLast(const std::pair<int, wxString>& kind, const TagId3v2Frame& last) const
{
    if (kind.first == MP3FieldCode::Txxx) {
        const auto value = m_view.userTexts().find(kind.second);
        return value != m_view.userTexts().end() && value->second == shownValue(last, m_v24);
    }
    if (kind.first == MP3FieldCode::Wxxx) {
        const auto value = m_view.userLinks().find(kind.second);
        return value != m_view.userLinks().end() && value->second == last.getValue();
    }
    if (kind.first == MP3FieldCode::Ufid) {
        const auto value = m_view.ufids().find(kind.second);
        const auto ufid = static_cast<const TagId3v2FrameUFID&>(last).ufid();
        return value != m_view.ufids().end() && value->second && ufid && *value->second == *ufid;
    }
    return false;
}

// Time stamps that showed as the year (TDRC) or the original year (TDOR)
// stay as they are while that field keeps the year they showed; a changed
// field is written to its own frame (TYER, TORY) and the time stamps,
// which would contradict it, go.
// A field emptied while its own frame held a year drops the time stamps
// behind that frame too: they would bring a year back on the next load.
void RawUpdate::findShownTimestamps()
{
    for (Stamps& stamp : m_stamps) {
        const wxString year = timestampYear(m_frames, stamp.code, stamp.id);
        stamp.shown = !year.empty();
        stamp.kept = stamp.shown && m_view.getField(stamp.code) == year;
        if (m_view.getField(stamp.code).empty()) {
            for (const auto& frame : m_frames) {
                if (frame->code() == stamp.code && !frame->getValue().empty())
                    stamp.cleared = true;
            }
        }
    }
}

// Field 13 is the comment without description; the load showed the last
// one, and that one alone follows the field, set or emptied. Described
// comments, and further undescribed ones in other languages, are other
// programs' data.
// Field 21 likewise is the last rating the load met: each player keeps
// its own under its e-mail, and one player's rating is not another's.
void RawUpdate::findShownCommentAndRating()
{
    for (const auto& frame : m_frames) {
        // A comment kept as bytes (encrypted, say) has no description to
        // read, and is not the one the load showed.
        if (auto* comm = dynamic_cast<const TagId3v2FrameCOMM*>(frame.get());
            comm && !comm->isRaw() && comm->description().empty()) {
            m_comment = comm;
            m_commentLanguage = comm->language();
        }
        if (frame->code() == MP3FieldCode::Rating)
            m_rating = frame.get();
    }
}

bool RawUpdate::update(TagId3v2Frame& frame)
{
    const MP3FieldCode code = frame.code();
    switch (code.m_code) {
    case MP3FieldCode::None:
        return updateRawFrame(frame);
    case MP3FieldCode::Lyrics:
    case MP3FieldCode::Art:
        return true; // rebuilt from the view below
    case MP3FieldCode::Wxxx:
    case MP3FieldCode::Txxx:
    case MP3FieldCode::Ufid:
        return !keptKey(frame);
    case MP3FieldCode::Mcdi:
        return false;
    case MP3FieldCode::Comment:
        return &frame == m_comment && updateField(code, frame);
    case MP3FieldCode::Rating:
        return &frame == m_rating && updateField(code, frame);
    default:
        return code.isId3v2Code() && updateSharedField(code, frame);
    }
}

// ---- frames kept raw
// They stay unless their header asks to go when the tag is altered; a time
// stamp follows its field (findShownTimestamps).
bool RawUpdate::updateRawFrame(const TagId3v2Frame& frame)
{
    bool remove = frame.goesWhenTagAltered();
    for (const Stamps& stamp : m_stamps) {
        if (!isTimestamp(frame, stamp.id))
            continue;
        if (stamp.cleared || (stamp.shown && !stamp.kept))
            remove = true;
        else if (stamp.shown && !remove)
            m_carried[indexOf(stamp.code)] = true;
    }
    return remove;
}

// ---- text, URL and counter frames
// Several frames of one field stay as they were read while the field shows
// them; otherwise the first takes the field's value and the others go.
bool RawUpdate::updateSharedField(MP3FieldCode code, TagId3v2Frame& frame)
{
    const auto several = m_several.find(code.m_code);
    if (several != m_several.end()) {
        if (m_keptAsRead.count(code.m_code)) {
            if (isTextFrame(frame))
                frame.setValue(shownValue(frame, m_v24));
            m_carried[indexOf(code)] = true;
            return false;
        }
        m_rewritten[indexOf(code)] = true;
        if (&frame != several->second.front())
            return true;
    }
    return updateField(code, frame);
}

// A frame that holds its field's value: it goes with an emptied field.
bool RawUpdate::updateField(MP3FieldCode code, TagId3v2Frame& frame)
{
    const wxString value = m_view.getField(code);
    const wxString shown = shownValue(frame, m_v24);
    if (value != shown)
        m_rewritten[indexOf(code)] = true;
    if (value.empty()) {
        // A frame that showed nothing and is written back with its own
        // bytes (a comment of zeros) still shows what it showed: the user
        // did not touch it, and it stays.
        if (!shown.empty() || !frame.keepsBodyRead())
            return true;
        m_carried[indexOf(code)] = true;
        return false;
    }
    // A value the user left as it was keeps the frame's bytes
    // where writing it anew would change it.
    if (!(frame.keepsBodyRead() && value == frame.getValue()))
        frame.setValue(value);
    m_carried[indexOf(code)] = true;
    return false;
}

bool RawUpdate::keptKey(const TagId3v2Frame& frame) const
{
    const auto key = keyOf(frame, m_v24);
    return key && m_keptKeys.count({frame.code().m_code, *key}) > 0;
}

// ---- fields without a frame -> new frames, in code order
void RawUpdate::appendFieldFrames()
{
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::PaymentWebPage; ++c) {
        const MP3FieldCode code(c);
        const wxString value = m_view.getField(code);
        if (m_carried[indexOf(code)] || value.empty())
            continue;
        if (auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code)) {
            frame->setValue(value);
            if (auto* comm = dynamic_cast<const TagId3v2FrameCOMM*>(frame.get()))
                m_commentLanguage = comm->language();
            m_frames.push_back(std::move(frame));
            m_rewritten[indexOf(code)] = true;
        }
    }
}

// ---- pictures -> APIC
void RawUpdate::appendPictures()
{
    if (m_view.covers().empty())
        return;
    m_view.setField(MP3FieldCode::Art, "1");
    for (const Cover& cover : m_view.covers()) {
        auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Art);
        static_cast<TagId3v2FrameAPIC&>(*frame).setCover(cover);
        m_frames.push_back(std::move(frame));
    }
}

// ---- lyrics -> USLT
void RawUpdate::appendLyrics()
{
    if (m_view.lyrics().empty())
        return;
    m_view.setField(MP3FieldCode::Lyrics, "1");
    for (const Lyric& lyric : m_view.lyrics()) {
        auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Lyrics);
        static_cast<TagId3v2FrameUSLT&>(*frame).setLyric(lyric);
        m_frames.push_back(std::move(frame));
    }
}

// ---- user texts -> TXXX, user links -> WXXX, by description
// A user link is a user text whose value is a URL.
void RawUpdate::appendDescribed(MP3FieldCode code, const Id3v2TagView::StringMap& values)
{
    for (const auto& [description, value] : values) {
        if (m_keptKeys.count({code.m_code, description}))
            continue;
        auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
        static_cast<TagId3v2FrameTXXX&>(*frame).setDescription(description);
        frame->setValue(value);
        m_frames.push_back(std::move(frame));
    }
}

// ---- identifiers -> UFID, by owner
void RawUpdate::appendIdentifiers()
{
    for (const auto& [owner, ufid] : m_view.ufids()) {
        if (m_keptKeys.count({MP3FieldCode::Ufid, owner}))
            continue;
        auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Ufid);
        auto& ufidFrame = static_cast<TagId3v2FrameUFID&>(*frame);
        ufidFrame.setOwner(owner);
        if (ufid)
            ufidFrame.setUfid(*ufid);
        m_frames.push_back(std::move(frame));
    }
}

} // namespace

std::uint64_t Id3v2ViewWork()
{
    return t_loadWork;
}

void FillTagView(Id3v2TagRawView& raw, Id3v2TagView& view)
{
    ViewFill(raw, view).run();
}

void UpdateRawTagView(Id3v2TagRawView& raw, Id3v2TagView& view)
{
    const bool v24 = raw.version() == Id3v2r4;
    if (raw.version() != Id3v2r3) {
        convertFramesTo23(raw.frames(), raw.version());
        raw.setVersion(Id3v2r3);
    }
    RawUpdate update(raw.frames(), view, v24);
    update.run();
    // Frames of the fields written anew that the load kept as bytes would
    // stand beside the new ones, and readers would show the old values too.
    // Only the bytes of an ID3v2.3 tag are written back (Id3v2TagParser::pack
    // refuses those of the other versions).
    if (raw.remainder() && raw.remainderVersion() == Id3v2r3)
        raw.setRemainder(Id3v2KeptFrames::Without(raw.remainder(), raw.remainderSizeForm(), update.rewritten(),
                                                  update.commentLanguage()),
                         Id3v2r3, raw.remainderSizeForm());
}
