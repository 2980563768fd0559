#include "tags/Id3v2Frames.h"

#include "tags/Id3Genres.h"
#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/TagError.h"

#include <wx/debug.h>

#include <zlib.h>

#include <algorithm>

namespace {

std::unique_ptr<Id3v2FrameHeaderParser> makeHeader(MP3FieldCode code, int version)
{
    switch (version) {
    case 0:
        return std::make_unique<Id3v22FrameHeaderParser>(code);
    case 1:
        return std::make_unique<Id3v23FrameHeaderParser>(code);
    case 2:
        return std::make_unique<Id3v24FrameHeaderParser>(code);
    default:
        wxFAIL_MSG("0");
        return std::make_unique<Id3v23FrameHeaderParser>(code);
    }
}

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

} // namespace

// ---------------------------------------------------------------- TagId3v2Frame

TagId3v2Frame::TagId3v2Frame(MP3FieldCode code, int version) : m_header(makeHeader(code, version)), m_code(code)
{
    wxASSERT_MSG(m_header, "m_header");
}

TagId3v2Frame::~TagId3v2Frame() = default;

void TagId3v2Frame::setValue(const wxString& text)
{
    m_value = text;
}

wxString TagId3v2Frame::getValue() const
{
    return m_value;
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
    m_rawData.assign(body.current(), body.current() + body.bytesLeft());
    m_frameDataSize = std::uint32_t(m_rawData.size());
    return true;
}

bool TagId3v2Frame::parse(Id3TagDataInputStream& tagData, bool tagUnsynchronised)
{
    if (!m_header->parse(tagData))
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
    try {
        return parseValue(data);
    } catch (const TagFormatError&) {
        return false;
    }
}

std::uint32_t TagId3v2Frame::bodySize() const
{
    // A frame of any class that was kept raw writes its bytes, not its value.
    return isRaw() ? std::uint32_t(m_rawData.size()) : getPackedDataSize();
}

bool TagId3v2Frame::pack(Id3TagDataOutputStream& tagData)
{
    const std::uint32_t dataSize = bodySize();
    if (dataSize == 0 || tagData.bytesLeft() < getPackedSize())
        return false;
    const std::uint32_t start = tagData.position();
    if (!m_header->pack(tagData, dataSize))
        return false;
    if (isRaw())
        TagId3v2Frame::packValue(tagData);
    else
        packValue(tagData);
    wxASSERT_MSG(tagData.position() - start == getPackedSize(), "frame size matches the bytes written");
    return true;
}

std::uint32_t TagId3v2Frame::getPackedSize() const
{
    return m_header->headerSize() + bodySize();
}

std::uint32_t TagId3v2Frame::getPackedDataSize() const
{
    return std::uint32_t(m_rawData.size());
}

bool TagId3v2Frame::parseValue(Id3TagDataInputStream& tagData)
{
    m_rawData.resize(tagData.bytesLeft());
    tagData.readBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
    return true;
}

void TagId3v2Frame::packValue(Id3TagDataOutputStream& tagData)
{
    tagData.writeBytes(m_rawData.data(), std::uint32_t(m_rawData.size()));
}

// ---------------------------------------------------------------- text frames

TagId3v2FrameT::TagId3v2FrameT(MP3FieldCode code, int version) : TagId3v2Frame(code, version)
{
}

bool TagId3v2FrameT::parseValue(Id3TagDataInputStream& tagData)
{
    m_encoding = tagData.readByte();
    m_unicode = m_encoding != Id3EncodingLatin;
    // A body of only the encoding byte leaves the value as it was.
    if (tagData.bytesLeft() > 0) {
        m_value = tagData.readString(tagData.bytesLeft(), m_encoding);
        // Zeros inside the text separate ID3v2.4 values and stay; zeros at its
        // end are padding some writers add. Kept, each save would drop one.
        while (!m_value.empty() && m_value.Last() == wxUniChar(0))
            m_value.RemoveLast();
    }
    return true;
}

void TagId3v2FrameT::packValue(Id3TagDataOutputStream& tagData)
{
    tagData.writeByte(Id3EncodingUtf16);
    tagData.writeUnicodeString(m_value);
}

std::uint32_t TagId3v2FrameT::getPackedDataSize() const
{
    return 1 + Id3TagDataOutputStream::getUnicodeStringLen(m_value);
}

void TagId3v2FrameTCON::setValue(const wxString& text)
{
    m_value = Id3Genres::NumberedName(text);
}

wxString TagId3v2FrameTCON::getValue() const
{
    return Id3Genres::DisplayName(m_value);
}

void TagId3v2FrameNumeric::packValue(Id3TagDataOutputStream& tagData)
{
    tagData.writeByte(Id3EncodingLatin);
    tagData.writeLegacyString(m_value);
}

std::uint32_t TagId3v2FrameNumeric::getPackedDataSize() const
{
    return 1 + std::uint32_t(m_value.length());
}

// ---------------------------------------------------------------- URL frames

bool TagId3v2FrameW::parseValue(Id3TagDataInputStream& tagData)
{
    m_value = tagData.readLatin1String(tagData.bytesLeft());
    return true;
}

void TagId3v2FrameW::packValue(Id3TagDataOutputStream& tagData)
{
    tagData.writeAsciiString(m_value);
}

std::uint32_t TagId3v2FrameW::getPackedDataSize() const
{
    return Id3TagDataOutputStream::getAsciiStringLen(m_value);
}
