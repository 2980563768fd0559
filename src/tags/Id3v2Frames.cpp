#include "tags/Id3v2Frames.h"

#include "tags/Id3Genres.h"
#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Mcdi.h"
#include "tags/PictureFile.h"
#include "tags/Ufid.h"

#include <wx/debug.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Inflates zlib data (id3v2.3.0 3.3.1: compressed with zlib). announced is the
// decompressed size the frame states, 0 when unknown. False for data that does
// not inflate completely, or inflates to more than it announced or than the cap.
bool inflateFrame(const std::uint8_t* data, std::uint32_t size, std::uint32_t announced,
                  std::vector<std::uint8_t>& out)
{
    if (announced > TagId3v2Frame::MaxInflatedSize)
        return false;
    const std::uint32_t limit = announced ? announced : TagId3v2Frame::MaxInflatedSize;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = size;
    out.assign(std::min<std::uint32_t>(limit, std::max<std::uint32_t>(size * 4, 4096)), 0);
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.total_out == out.size()) {
            if (out.size() >= limit)
                break;
            out.resize(std::min<std::size_t>(limit, out.size() * 2));
        }
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = uInt(out.size() - zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
    }
    const bool complete = rc == Z_STREAM_END;
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return complete;
}

std::uint64_t nextIdentity()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Trailing zeros are padding some writers add behind a value; kept, each save
// would drop one of them. Trimmed in place: a wxString is copied, never moved.
wxString& trimZeros(wxString& text)
{
    while (!text.empty() && text.Last() == wxUniChar(0))
        text.RemoveLast();
    return text;
}

wxString&& trimZeros(wxString&& text)
{
    trimZeros(text);
    return std::move(text);
}

// Gives a member a freshly read text without copying it.
void take(wxString& member, wxString&& text)
{
    member.swap(text);
}

} // namespace

// ---------------------------------------------------------------- TagId3v2Frame

TagId3v2Frame::TagId3v2Frame(MP3FieldCode code, int version)
    : m_header(code, version), m_code(code), m_identity(nextIdentity())
{
}

void TagId3v2Frame::renewIdentity()
{
    m_identity = nextIdentity();
}

std::unique_ptr<TagId3v2Frame> TagId3v2Frame::clone()
{
    std::vector<std::uint8_t> bytes(getPackedSize());
    Id3TagDataOutputStream out(bytes);
    if (bytes.empty() || !pack(out))
        return nullptr;
    // Read back as the tag parser reads it: the strategy of the frame's own
    // version picks the class by identifier. Formats were undone by the first
    // read (unsynchronisation, compression), so the bytes are plain, unless
    // the frame was kept raw, which it then is again.
    std::unique_ptr<Id3v2TagParseStrategy> strategy;
    switch (version()) {
    case Id3v2r2:
        strategy = std::make_unique<Id3v22TagParseStrategy>();
        break;
    case Id3v2r4:
        strategy = std::make_unique<Id3v24TagParseStrategy>();
        break;
    default:
        strategy = std::make_unique<Id3v23TagParseStrategy>();
        break;
    }
    Id3TagDataInputStream in(bytes);
    std::unique_ptr<TagId3v2Frame> copy = strategy->createFrame(in);
    if (!copy || !copy->parse(in)) {
        wxFAIL_MSG("a frame reads back what it writes");
        return nullptr;
    }
    copy->m_identity = m_identity;
    // A picture's bytes never change in place: the copy shares them rather
    // than keeping a second copy of every picture (an undo record of a tag).
    const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(this);
    auto* copied = dynamic_cast<TagId3v2FrameAPIC*>(copy.get());
    if (apic && copied && isRaw() == copy->isRaw())
        copied->shareBytesOf(*apic);
    return copy;
}

TagId3v2Frame::~TagId3v2Frame() = default;

std::unique_ptr<TagId3v2Frame> TagId3v2Frame::makeRaw(const std::uint8_t* id, int version)
{
    auto frame = std::make_unique<TagId3v2Frame>(MP3FieldCode::None, version);
    // A frame read from a tag takes the identifier from its header again; one
    // built here may be packed as it is.
    frame->m_header->setIdBytes(id);
    return frame;
}

void TagId3v2Frame::setValue(const wxString& text)
{
    m_value = text;
}

wxString TagId3v2Frame::getValue() const
{
    return m_value;
}

void TagId3v2Frame::copyValueTo(wxString& into) const
{
    into = m_value;
}

bool TagId3v2Frame::isUnicode() const
{
    return m_unicode;
}

bool TagId3v2Frame::keepRaw(const Id3TagDataInputStream& body)
{
    // A frame must be at least 1 byte big (id3v2.4.0-structure 4).
    if (body.bytesLeft() < m_minDataSize)
        return false;
    m_code = MP3FieldCode::None;
    m_value.clear();
    m_frameDataSize = body.bytesLeft();
    if (leaveRawInFile(body)) {
        m_rawData.clear();
        return true;
    }
    m_rawData.assign(body.current(), body.current() + body.bytesLeft());
    return true;
}

bool TagId3v2Frame::parse(Id3TagDataInputStream& tagData, bool tagUnsynchronised, Id3v2FrameSizeForm sizeForm)
{
    if (!m_header->parse(tagData, sizeForm))
        return false;
    // From here on the tag stream stands behind the frame, whatever happens to it.
    Id3TagDataInputStream body = tagData.sub(m_header->frameSize());

    // ID3v2.4 unsynchronises each frame on its own, its size counting the
    // stuffed bytes (id3v2.4.0-structure 4.1.2); ID3v2.3 tags are handled
    // whole by the tag parser before any frame is read.
    std::vector<std::uint8_t> plain;
    if (m_header->isUnsynchronised() || (tagUnsynchronised && m_header->version() == 2)) {
        plain.assign(body.current(), body.current() + body.bytesLeft());
        Id3TagDataInputStream stuffed(plain);
        stuffed.removeUnsynchronisation();
        plain.resize(stuffed.size());
        body = Id3TagDataInputStream(plain);
        m_header->clearUnsynchronisedFlag();
    }

    if (isRaw() && m_header->hasDataLengthIndicator() && !m_header->isCompressed() && !m_header->isEncrypted() &&
        !m_header->hasGroupingId()) {
        // A data length alone tells nothing the body does not. Dropped, the
        // body is plain bytes like any other: an ID3v2.4 time stamp or text
        // frame is then read and converted as if the writer had left it out.
        Id3TagDataInputStream data = body;
        if (!m_header->readExtras(data))
            return false;
        m_header->clearFormatFlags();
        return keepRaw(data);
    }
    if (isRaw() || m_header->isEncrypted())
        return keepRaw(body);

    Id3TagDataInputStream data = body;
    if (!m_header->readExtras(data))
        return false;
    std::vector<std::uint8_t> inflated;
    if (m_header->isCompressed()) {
        if (!inflateFrame(data.current(), data.bytesLeft(), m_header->announcedSize(), inflated))
            return keepRaw(body);
        data = Id3TagDataInputStream(inflated);
    }
    m_header->clearFormatFlags();
    m_frameDataSize = data.bytesLeft();
    if (m_frameDataSize < m_minDataSize)
        return false;
    parseValue(data);
    return !data.failed();
}

void TagId3v2Frame::packBody(Id3TagDataOutputStream& tagData) const
{
    // A frame of any class that was kept raw writes its bytes, not its value.
    if (isRaw())
        TagId3v2Frame::packValue(tagData);
    else
        packValue(tagData);
}

bool TagId3v2Frame::pack(Id3TagDataOutputStream& tagData)
{
    const std::uint32_t dataSize = getPackedDataSize();
    if (dataSize == 0 || tagData.bytesLeft() < m_header->headerSize() + dataSize)
        return false;
    const std::uint32_t start = tagData.position();
    if (!m_header->pack(tagData, dataSize))
        return false;
    packBody(tagData);
    wxASSERT_MSG(tagData.position() - start == m_header->headerSize() + dataSize,
                 "frame size matches the bytes written");
    return true;
}

std::uint32_t TagId3v2Frame::getPackedSize() const
{
    // A frame with nothing to write is left out whole: a header counted for it
    // would leave a gap of zeros inside the tag, where readers stop.
    const std::uint32_t body = getPackedDataSize();
    return body == 0 ? 0 : m_header->headerSize() + body;
}

std::uint32_t TagId3v2Frame::getPackedDataSize() const
{
    return Id3TagDataOutputStream::countBytes([this](Id3TagDataOutputStream& out) { packBody(out); });
}

void TagId3v2Frame::parseValue(Id3TagDataInputStream& tagData)
{
    m_rawData.resize(tagData.bytesLeft());
    tagData.readBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

void TagId3v2Frame::packValue(Id3TagDataOutputStream& tagData) const
{
    const std::vector<std::uint8_t>& raw = rawData();
    tagData.writeBytes(raw.data(), std::uint32_t(raw.size()));
}

void TagId3v2Frame::setRawData(std::vector<std::uint8_t> data)
{
    m_rawData = std::move(data);
    m_frameDataSize = std::uint32_t(m_rawData.size());
}

std::vector<wxString> TagId3v2Frame::rawTextValues() const
{
    std::vector<wxString> values;
    const std::vector<std::uint8_t>& raw = rawData();
    if (raw.empty())
        return values;
    const std::uint8_t encoding = raw[0];
    // The stream only reads the body: no copy of it is needed.
    Id3TagDataInputStream in(const_cast<std::uint8_t*>(raw.data()) + 1, std::uint32_t(raw.size() - 1));
    while (in.bytesLeft() > 0) {
        values.emplace_back(in.readStringNT(in.bytesLeft(), encoding));
        if (in.lastRead() == 0)
            take(values.back(), trimZeros(in.readString(in.bytesLeft(), encoding)));
    }
    while (!values.empty() && values.back().empty())
        values.pop_back();
    return values;
}

bool TagId3v2Frame::convertTo23(const wxString& id)
{
    const int from = version();
    std::uint8_t status = m_header->statusFlags();
    std::uint8_t format = m_header->formatFlags();
    std::vector<std::uint8_t> raw;
    bool newRaw = false;
    if (from == 0) {
        status = format = 0;
    } else if (from == 2) {
        // id3v2.4.0-structure 4.1.1 against id3v2.3.0 3.3.1: the discard and
        // read-only bits move up by one.
        status = std::uint8_t((status & 0x40 ? 0x80 : 0) | (status & 0x20 ? 0x40 : 0) | (status & 0x10 ? 0x20 : 0));
        format = 0;
        if (isRaw() && m_header->formatFlags()) {
            // A frame kept raw still holds the extras its flags announce, in
            // ID3v2.4 order: group, encryption method, data length.
            const std::vector<std::uint8_t>& body = rawData();
            const bool group = m_header->hasGroupingId();
            const bool encrypted = m_header->isEncrypted();
            const bool compressed = m_header->isCompressed();
            const bool length = m_header->hasDataLengthIndicator();
            const std::size_t extras = (group ? 1 : 0) + (encrypted ? 1 : 0) + (length ? 4 : 0);
            if (body.size() < extras)
                return false;
            std::size_t pos = 0;
            const std::uint8_t groupId = group ? body[pos++] : 0;
            const std::uint8_t method = encrypted ? body[pos++] : 0;
            std::uint32_t dataLength = 0;
            if (length) {
                dataLength = Id3TagDataInputStream::decodeSynchsafe(&body[pos]);
                pos += 4;
            } else if (compressed) {
                // ID3v2.3 states the decompressed size of a compressed frame;
                // written without its data length indicator, the frame tells
                // it only by inflating, which encrypted data does not.
                std::vector<std::uint8_t> inflated;
                if (encrypted || !inflateFrame(body.data() + pos, std::uint32_t(body.size() - pos), 0,
                                               inflated))
                    return false;
                dataLength = std::uint32_t(inflated.size());
            }
            if (compressed) {
                format |= 0x80;
                for (int shift = 24; shift >= 0; shift -= 8)
                    raw.push_back(std::uint8_t(dataLength >> shift));
            }
            if (encrypted) {
                format |= 0x40;
                raw.push_back(method);
            }
            if (group) {
                format |= 0x20;
                raw.push_back(groupId);
            }
            raw.insert(raw.end(), body.begin() + std::ptrdiff_t(pos), body.end());
            newRaw = true;
        }
    }
    // Everything the old header told is taken: an ID3v2.3 header replaces it.
    if (from != 1)
        m_header.make(m_code, 1);
    m_header->assign(id, status, format);
    if (newRaw)
        setRawData(std::move(raw));
    return true;
}

// ---------------------------------------------------------------- text frames

TagId3v2FrameT::TagId3v2FrameT(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
}

namespace {

thread_local TagId3v2FrameT::TextStore* t_textStore = nullptr;
thread_local std::vector<std::uint8_t> t_textBytes;
thread_local bool t_textBytesInUse = false;

} // namespace

TagId3v2FrameT::TextStore::TextStore()
    : m_outer(t_textStore), m_bytes(t_textBytesInUse ? m_own : t_textBytes)
{
    if (&m_bytes == &t_textBytes)
        t_textBytesInUse = true;
    m_bytes.clear();
    t_textStore = this;
}

TagId3v2FrameT::TextStore::~TextStore()
{
    t_textStore = m_outer;
    if (&m_bytes == &t_textBytes) {
        t_textBytesInUse = false;
        // A huge tag's texts are not kept in the thread's room.
        if (m_bytes.capacity() > 64 * 1024)
            std::vector<std::uint8_t>().swap(m_bytes);
    }
}

TagId3v2FrameT::TextStore* TagId3v2FrameT::TextStore::Current()
{
    return t_textStore;
}

void TagId3v2FrameT::TextStore::finish(const std::vector<std::unique_ptr<TagId3v2Frame>>& frames)
{
    if (m_bytes.empty())
        return;
    const TextBlock block = std::make_shared<const std::vector<std::uint8_t>>(m_bytes.begin(), m_bytes.end());
    for (const auto& frame : frames)
        frame->adoptTextBlock(block);
    m_bytes.clear();
}

void TagId3v2FrameT::adoptTextBlock(const TextBlock& block)
{
    if (!m_textGathered)
        return;
    m_textBlock = block;
    m_textGathered = false;
}

void TagId3v2FrameT::parseValue(Id3TagDataInputStream& tagData)
{
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    // A body of only the encoding byte leaves the value as it was.
    if (tagData.bytesLeft() == 0)
        return;
    TextStore* store = TextStore::Current();
    if (store && tagData.bytesLeft() <= UINT32_MAX - store->m_bytes.size()) {
        // Decoded when asked for (storedValue), exactly as it is below.
        m_value.clear();
        m_textBlock.reset();
        m_textOffset = std::uint32_t(store->m_bytes.size());
        m_textLength = tagData.bytesLeft();
        m_textGathered = true;
        store->m_bytes.insert(store->m_bytes.end(), tagData.current(), tagData.current() + m_textLength);
        tagData.skip(m_textLength);
        return;
    }
    // Zeros inside the text separate ID3v2.4 values and stay; zeros at its
    // end are padding some writers add. Kept, each save would drop one.
    m_textBlock.reset();
    m_textGathered = false;
    const std::uint8_t* bytes = tagData.current();
    const std::uint32_t length = tagData.bytesLeft();
    take(m_value, trimZeros(tagData.readString(length, m_encoding)));
    // A text with a zero inside is written back as its bytes while it is not
    // set (keepsBodyRead): they are kept, as a tag load keeps every text's.
    if (m_value.find(wxUniChar(0)) != wxString::npos) {
        m_textBlock = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + length);
        m_textOffset = 0;
        m_textLength = length;
        m_value.clear();
    }
}

void TagId3v2FrameT::storedValueTo(wxString& into) const
{
    if (!m_textBlock) {
        into = m_value;
        return;
    }
    take(into, Id3TagDataInputStream::decode(m_textBlock->data() + m_textOffset, m_textLength, m_encoding));
    trimZeros(into);
}

wxString TagId3v2FrameT::storedValue() const
{
    // One named result: a wxString returned from two places would be copied.
    wxString text;
    storedValueTo(text);
    return text;
}

void TagId3v2FrameT::setValue(const wxString& text)
{
    m_textBlock.reset();
    m_textGathered = false;
    TagId3v2Frame::setValue(text);
}

wxString TagId3v2FrameT::getValue() const
{
    return storedValue();
}

void TagId3v2FrameT::copyValueTo(wxString& into) const
{
    storedValueTo(into);
}

namespace {

// The encodings of ID3v2.3 text (id3v2.3.0 3.3): ISO-8859-1 and UTF-16 with
// a byte-order mark.
bool encodingOf23(std::uint8_t encoding)
{
    return encoding == Id3EncodingLatin || encoding == Id3EncodingUtf16;
}

bool holdsZero(const wxString& text)
{
    return text.find(wxUniChar(0)) != wxString::npos;
}

} // namespace

bool TagId3v2FrameT::keepsBodyRead() const
{
    return m_textBlock && encodingOf23(m_encoding) && holdsZero(storedValue());
}

void TagId3v2FrameT::packValue(Id3TagDataOutputStream& tagData) const
{
    if (keepsBodyRead()) {
        tagData.writeByte(m_encoding);
        tagData.writeBytes(m_textBlock->data() + m_textOffset, m_textLength);
        return;
    }
    tagData.writeByte(Id3EncodingUtf16);
    tagData.writeUnicodeString(storedValue());
}

void TagId3v2FrameTCON::setValue(const wxString& text)
{
    TagId3v2FrameT::setValue(Id3Genres::NumberedName(text));
}

wxString TagId3v2FrameTCON::getValue() const
{
    return Id3Genres::DisplayName(storedValue());
}

void TagId3v2FrameTCON::copyValueTo(wxString& into) const
{
    storedValueTo(into);
    Id3Genres::ToDisplayName(into);
}

void TagId3v2FrameNumeric::packValue(Id3TagDataOutputStream& tagData) const
{
    if (keepsBodyRead()) {
        TagId3v2FrameT::packValue(tagData);
        return;
    }
    tagData.writeByte(Id3EncodingLatin);
    tagData.writeLegacyString(storedValue());
}

// ---------------------------------------------------------------- URL frames

void TagId3v2FrameW::parseValue(Id3TagDataInputStream& tagData)
{
    take(m_value, tagData.readLatin1String(tagData.bytesLeft()));
}

void TagId3v2FrameW::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeAsciiString(m_value);
}

// ---------------------------------------------------------------- structured frames

namespace {

// The language field: 3 fixed bytes, ISO-8859-1 (id3v2.3.0 4.11). Zero bytes
// that some writers leave in it are not part of the code.
wxString readLanguage(Id3TagDataInputStream& tagData)
{
    if (!tagData.require(Id3TagDataOutputStream::LanguageLen))
        return wxString();
    wxString language = tagData.readLatin1String(Id3TagDataOutputStream::LanguageLen);
    trimZeros(language);
    return language;
}

struct ImageFormat {
    const char* format;
    const char* mime;
};
// ID3v2.2 PIC image formats (id3v2-00 4.15) and their MIME types.
const ImageFormat ImageFormats[] = {
    {"JPG", "image/jpeg"}, {"PNG", "image/png"}, {"GIF", "image/gif"}, {"BMP", "image/bmp"},
    {"TIF", "image/tiff"}, {"ICO", "image/x-icon"}, {"-->", "-->"},
};

} // namespace

// COMM

TagId3v2FrameCOMM::TagId3v2FrameCOMM(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 5;
}

void TagId3v2FrameCOMM::setValue(const wxString& text)
{
    TagId3v2Frame::setValue(text);
    m_bodyRead.clear();
}

void TagId3v2FrameCOMM::parseValue(Id3TagDataInputStream& tagData)
{
    m_bodyRead.clear();
    const std::uint8_t* body = tagData.current();
    const std::uint32_t bodySize = tagData.bytesLeft();
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    take(m_lang, readLanguage(tagData));
    if (m_lang.empty())
        m_lang = "   ";
    // Without a terminator the description is empty and the text takes the rest.
    take(m_description, tagData.readStringNT(tagData.bytesLeft(), m_encoding, Id3TagDataInputStream::Optional));
    wxString text = tagData.readString(tagData.bytesLeft(), m_encoding);
    const bool read = !text.empty();
    take(m_value, trimZeros(std::move(text)));
    // A text of zeros alone shows empty; written anew, it would lose them.
    const bool zerosOnly = read && m_value.empty();
    if (encodingOf23(m_encoding) && (zerosOnly || holdsZero(m_description) || holdsZero(m_value)))
        m_bodyRead.assign(body, body + bodySize);
}

void TagId3v2FrameCOMM::packValue(Id3TagDataOutputStream& tagData) const
{
    if (keepsBodyRead()) {
        tagData.writeBytes(m_bodyRead.data(), std::uint32_t(m_bodyRead.size()));
        return;
    }
    tagData.writeByte(Id3EncodingUtf16);
    tagData.writeLanguage(m_lang);
    tagData.writeUnicodeStringNT(m_description);
    tagData.writeUnicodeString(m_value);
}

// APIC

TagId3v2FrameAPIC::TagId3v2FrameAPIC(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 5;
}

wxString TagId3v2FrameAPIC::MimeFromImageFormat(const wxString& format)
{
    const wxString upper = format.Upper();
    for (const ImageFormat& f : ImageFormats)
        if (upper == f.format)
            return f.mime;
    return "image/" + format.Lower();
}

wxString TagId3v2FrameAPIC::ImageFormatFromMime(const wxString& mime)
{
    const wxString lower = mime.Lower();
    for (const ImageFormat& f : ImageFormats)
        if (lower == f.mime)
            return f.format;
    if (lower == "image/jpg")
        return "JPG";
    wxString format = lower.StartsWith("image/") ? lower.Mid(6).Upper() : lower.Upper();
    format = format.Left(3);
    while (format.length() < 3)
        format += ' ';
    return format;
}

void TagId3v2FrameAPIC::parseValue(Id3TagDataInputStream& tagData)
{
    m_cover.reset();
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    wxString mime;
    if (version() == 0) {
        // ID3v2.2 PIC: a 3-letter image format instead of a MIME type.
        if (tagData.require(3))
            mime = MimeFromImageFormat(trimZeros(tagData.readLatin1String(3)));
    } else {
        mime = tagData.readLatin1StringNT(tagData.bytesLeft());
    }
    // Only a 9-character type can be this one: most pictures skip the copy.
    if (mime.length() == 9 && mime.Lower() == wxS("image/jpg"))
        mime = wxS("image/jpeg");
    int type = tagData.readByte();
    if (type > 20)
        type = 0;
    const wxString description = tagData.readStringNT(tagData.bytesLeft(), m_encoding);

    const bool linked = mime == Cover::LinkMime;
    if (!linked && tagData.bytesLeft() == 0)
        tagData.fail();
    if (tagData.failed())
        return;
    // The bytes are kept whatever they hold: a picture no handler decodes
    // (WebP, an unknown MIME type) is still written back unchanged. A load of
    // a file leaves them there until they are needed, and a read of them from
    // there gives them to the picture that asked; otherwise they are copied
    // once, from the tag's bytes into the picture's own.
    Cover cover;
    if (!linked) {
        if (PictureFile::Bytes* into = PictureFile::ReadTarget())
            into->assign(tagData.current(), tagData.current() + tagData.bytesLeft());
        else if (PictureFile::Loading* loading = PictureFile::Loading::Current())
            cover = Cover::FromPictureBytes(loading->picture(tagData.bytesLeft()), mime);
        else
            cover = Cover::FromPictureData(tagData.current(), tagData.bytesLeft(), mime);
    }
    if (linked) {
        const std::uint32_t urlBytes = tagData.bytesLeft();
        cover.setMimeType(mime);
        cover.setUrl(trimZeros(tagData.readLatin1String(urlBytes)));
        cover.setDataSize(urlBytes);
    } else {
        tagData.skip(tagData.bytesLeft());
    }
    cover.setPictureType(type);
    cover.setDescription(description);
    m_cover = std::move(cover);
}

bool TagId3v2FrameAPIC::leaveRawInFile(const Id3TagDataInputStream& body)
{
    PictureFile::Loading* loading = PictureFile::Loading::Current();
    if (!loading)
        return false;
    m_cover = Cover::FromPictureBytes(loading->picture(body.bytesLeft(), true), wxString());
    return true;
}

const std::vector<std::uint8_t>& TagId3v2FrameAPIC::rawData() const
{
    // Bytes given since (a conversion to ID3v2.3) are the body from then on.
    if (isRaw() && m_rawData.empty() && m_cover.hasPictureData())
        return m_cover.pictureData();
    return m_rawData;
}

void TagId3v2FrameAPIC::shareBytesOf(const TagId3v2FrameAPIC& source)
{
    if (isRaw()) {
        // Only a body that is still the one loaded is the picture's.
        if (source.m_rawData.empty() && source.m_cover.hasPictureData() && m_rawData.size() ==
                                                                                source.rawData().size()) {
            m_rawData.clear();
            m_cover = source.m_cover;
        }
        return;
    }
    if (source.m_cover.hasPictureData() && m_cover.hasPictureData() && !m_cover.isLinked())
        m_cover.shareBytesOf(source.m_cover);
}

bool TagId3v2FrameAPIC::pack(Id3TagDataOutputStream& tagData)
{
    if (!TagId3v2Frame::pack(tagData))
        return false;
    if (!isRaw() && !m_cover.isLinked())
        m_cover.setDataSize(std::uint32_t(m_cover.pictureData().size()));
    return true;
}

void TagId3v2FrameAPIC::packValue(Id3TagDataOutputStream& tagData) const
{
    // A picture without bytes writes nothing, and so is left out of the tag.
    if (!m_cover.isOk() || (!m_cover.isLinked() && m_cover.pictureData().empty()))
        return;
    const wxString description = m_cover.description();
    // An empty description needs no UTF-16: encoding 0 and a single 00.
    tagData.writeByte(description.empty() ? Id3EncodingLatin : Id3EncodingUtf16);
    if (version() == 0)
        tagData.writeAsciiString(ImageFormatFromMime(m_cover.mimeType()));
    else
        tagData.writeAsciiStringNT(m_cover.mimeType());
    tagData.writeByte(std::uint8_t(m_cover.pictureType() >= 0 && m_cover.pictureType() <= 20 ? m_cover.pictureType()
                                                                                             : 0));
    if (description.empty())
        tagData.writeByte(0);
    else
        tagData.writeUnicodeStringNT(description);
    if (m_cover.isLinked()) {
        tagData.writeAsciiString(m_cover.url());
    } else {
        const Cover::Bytes& data = m_cover.pictureData();
        tagData.writeBytes(data.data(), std::uint32_t(data.size()));
    }
}

// USLT

TagId3v2FrameUSLT::TagId3v2FrameUSLT(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 5;
}

void TagId3v2FrameUSLT::parseValue(Id3TagDataInputStream& tagData)
{
    m_lyric = Lyric();
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    Lyric lyric;
    wxString language = readLanguage(tagData);
    lyric.setLanguage(language.empty() ? wxString("   ") : language);
    const wxString description = tagData.readStringNT(tagData.bytesLeft(), m_encoding);
    if (tagData.failed())
        return;
    lyric.setDescription(description);
    lyric.setText(trimZeros(tagData.readString(tagData.bytesLeft(), m_encoding)));
    m_lyric = lyric;
}

void TagId3v2FrameUSLT::packValue(Id3TagDataOutputStream& tagData) const
{
    // A refused lyric writes nothing, and so is left out of the tag.
    if (!m_lyric.isOk())
        return;
    tagData.writeByte(Id3EncodingUtf16);
    tagData.writeLanguage(m_lyric.language());
    tagData.writeUnicodeStringNT(m_lyric.description());
    tagData.writeUnicodeString(m_lyric.text());
}

// TXXX

TagId3v2FrameTXXX::TagId3v2FrameTXXX(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 3;
}

void TagId3v2FrameTXXX::parseValue(Id3TagDataInputStream& tagData)
{
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    take(m_description, tagData.readStringNT(tagData.bytesLeft(), m_encoding, Id3TagDataInputStream::Optional));
    take(m_value, trimZeros(readValue(tagData)));
}

void TagId3v2FrameTXXX::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(Id3EncodingUtf16);
    tagData.writeUnicodeStringNT(m_description);
    writeValue(tagData);
}

wxString TagId3v2FrameTXXX::readValue(Id3TagDataInputStream& tagData) const
{
    return tagData.readString(tagData.bytesLeft(), m_encoding);
}

void TagId3v2FrameTXXX::writeValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeUnicodeString(m_value);
}

// WXXX

wxString TagId3v2FrameWXXX::readValue(Id3TagDataInputStream& tagData) const
{
    return tagData.readLatin1String(tagData.bytesLeft());
}

void TagId3v2FrameWXXX::writeValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeAsciiString(m_value);
}

// UFID

TagId3v2FrameUFID::TagId3v2FrameUFID(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 1;
}

void TagId3v2FrameUFID::parseValue(Id3TagDataInputStream& tagData)
{
    m_rawData.clear();
    take(m_owner, tagData.readLatin1StringNT(tagData.bytesLeft(), Id3TagDataInputStream::Optional));
    const std::uint32_t length = tagData.bytesLeft();
    if (length > MaxIdentifierSize) {
        tagData.fail();
        return;
    }
    m_rawData.resize(length);
    tagData.readBytes(m_rawData.data(), length);
}

void TagId3v2FrameUFID::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeAsciiStringNT(m_owner);
    tagData.writeBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

std::shared_ptr<Ufid> TagId3v2FrameUFID::ufid() const
{
    return std::make_shared<Ufid>(m_rawData.data(), m_rawData.size());
}

void TagId3v2FrameUFID::setUfid(const Ufid& ufid)
{
    m_rawData = ufid.bytes();
    if (m_rawData.size() > MaxIdentifierSize)
        m_rawData.resize(MaxIdentifierSize);
}

// MCDI

TagId3v2FrameMCDI::TagId3v2FrameMCDI(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 12;
}

void TagId3v2FrameMCDI::parseValue(Id3TagDataInputStream& tagData)
{
    if (tagData.bytesLeft() > Mcdi::MaxBodySize) {
        tagData.fail();
        return;
    }
    m_rawData.resize(tagData.bytesLeft());
    tagData.readBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

void TagId3v2FrameMCDI::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

std::shared_ptr<Mcdi> TagId3v2FrameMCDI::mcdi() const
{
    return std::make_shared<Mcdi>(std::uint32_t(m_rawData.size()), m_rawData.data());
}

// POPM

TagId3v2FramePOPM::TagId3v2FramePOPM(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 2;
}

void TagId3v2FramePOPM::parseValue(Id3TagDataInputStream& tagData)
{
    m_rawData.clear();
    if (!tagData.require(2))
        return;
    // The e-mail must leave room for the rating byte behind its terminator.
    take(m_email, tagData.readLatin1StringNT(tagData.bytesLeft() - 1));
    const std::uint8_t rating = tagData.readByte();
    if (tagData.failed())
        return;
    m_value = wxString::Format("%d", int(rating));
    m_rawData.resize(tagData.bytesLeft());
    tagData.readBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

std::uint8_t TagId3v2FramePOPM::rating() const
{
    long value;
    if (m_value.ToLong(&value) && value >= 0 && value < 256)
        return std::uint8_t(value);
    return 0;
}

void TagId3v2FramePOPM::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeAsciiStringNT(m_email);
    tagData.writeByte(rating());
    tagData.writeBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

// PCNT

TagId3v2FramePCNT::TagId3v2FramePCNT(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
    m_minDataSize = 4;
}

void TagId3v2FramePCNT::parseValue(Id3TagDataInputStream& tagData)
{
    take(m_value, tagData.readCounter(tagData.bytesLeft()));
}

void TagId3v2FramePCNT::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeCounter(m_value);
}
