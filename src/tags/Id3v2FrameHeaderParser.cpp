/*
 * Reads and writes ID3v2 frame headers in three layouts that share one base class. ID3v2.2 has a
 * 3-byte identifier and a 3-byte big-endian size. ID3v2.3 and ID3v2.4 have 10-byte headers with a
 * 4-byte identifier, a 4-byte size (plain or synchsafe) and two flag bytes. parse fills m_header
 * from the tag stream and sets the frame size. readExtras then consumes the bytes announced by the
 * flags and sets the data size and announced size. pack encodes a size and writes the header.
 * Id3v2FrameHeaderHolder builds the matching subclass inside its own storage.
 */
#include "tags/Id3v2FrameHeaderParser.h"

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameIds.h"
#include "tags/LegacyConv.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstring>

namespace {

// Straight from the identifier tables, without a wxString: a header is built
// for every frame of every file a folder load reads.
const char* idForCode(MP3FieldCode code, bool v22)
{
    // A frame without a field code gets a placeholder identifier of X's, sized for the version.
    if (code == MP3FieldCode::None)
        return v22 ? "XXX" : "XXXX";
    wxCHECK_MSG(code.isId3v2Code() || code.isId3v2ExCode(), "", "code.isId3v2Code() || code.isId3v2ExCode()");
    // The index follows the identifier tables' layout, code minus Title.
    return (v22 ? FrameIds22 : FrameIds23)[code.m_code - MP3FieldCode::Title];
}

} // namespace

Id3v2FrameHeaderParser::Id3v2FrameHeaderParser(MP3FieldCode code) : m_code(code)
{
}

void Id3v2FrameHeaderParser::setId(const wxString& id)
{
    const std::string bytes = LegacyConv::encode(id);
    // Identifiers shorter than the header's are padded with 'X' and longer ones are cut. For
    // example, "TIT" in a 4-byte header becomes "TITX".
    for (unsigned i = 0; i < idLength(); ++i)
        m_header[i] = i < bytes.size() ? std::uint8_t(bytes[i]) : 'X';
}

void Id3v2FrameHeaderParser::setAsciiId(const char* id)
{
    const std::size_t len = std::strlen(id);
    wxASSERT_MSG(len == idLength(), "len == idLength()");
    for (unsigned i = 0; i < idLength(); ++i)
        m_header[i] = i < len ? std::uint8_t(id[i]) : 'X';
}

void Id3v2FrameHeaderParser::assign(const wxString& id, std::uint8_t status, std::uint8_t format)
{
    setId(id);
    // Only 10-byte headers carry flag bytes; for ID3v2.2 the status and format values are ignored.
    if (headerSize() == 10) {
        m_header[8] = status;
        m_header[9] = format;
    }
}

void Id3v2FrameHeaderParser::setIdBytes(const std::uint8_t* id)
{
    std::copy(id, id + idLength(), m_header);
}

wxString Id3v2FrameHeaderParser::id() const
{
    return LegacyConv::decode(m_header, idLength());
}

bool Id3v2FrameHeaderParser::parse(Id3TagDataInputStream& tagData, Id3v2FrameSizeForm sizeForm)
{
    const unsigned n = headerSize();
    // On failure the stream is moved to its end, so no further frame is read from the tag.
    if (tagData.bytesLeft() < n) {
        tagData.seek(tagData.size());
        return false;
    }
    tagData.readBytes(m_header, n);
    // A plain or synchsafe form chosen by the caller overrides the version's own size coding in
    // 10-byte headers. Any other form uses decodeSize.
    if (n == 10 && sizeForm == Id3v2FrameSizeForm::Plain)
        m_frameSize = Id3TagDataInputStream::decodeBigEndian(m_header + 4);
    else if (n == 10 && sizeForm == Id3v2FrameSizeForm::Synchsafe)
        m_frameSize = Id3TagDataInputStream::decodeSynchsafe(m_header + 4);
    else
        m_frameSize = decodeSize();
    // The data size starts as the whole frame until readExtras removes the flag bytes. The
    // announced size is reset so a previous frame's value is not kept.
    m_dataSize = m_frameSize;
    m_announcedSize = 0;
    if (m_frameSize > tagData.bytesLeft()) {
        tagData.seek(tagData.size());
        return false;
    }
    return true;
}

bool Id3v2FrameHeaderParser::readExtras(Id3TagDataInputStream& body)
{
    // The base header has no extras: the whole body is data.
    m_dataSize = body.bytesLeft();
    return true;
}

bool Id3v2FrameHeaderParser::pack(Id3TagDataOutputStream& tagData, std::uint32_t dataSize)
{
    // Nothing is written when there is no room or the size exceeds what the header can encode.
    if (tagData.bytesLeft() < headerSize() || dataSize > maxSize())
        return false;
    encodeSize(dataSize);
    m_frameSize = dataSize;
    m_dataSize = dataSize;
    tagData.writeBytes(m_header, headerSize());
    return true;
}

// ---------------------------------------------------------------- ID3v2.2

Id3v22FrameHeaderParser::Id3v22FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code)
{
    setAsciiId(idForCode(code, true));
}

std::uint32_t Id3v22FrameHeaderParser::decodeSize() const
{
    return Id3TagDataInputStream::decodeBigEndian(m_header + 3, 3);
}

void Id3v22FrameHeaderParser::encodeSize(std::uint32_t size)
{
    Id3TagDataOutputStream::encodeBigEndian(size, m_header + 3, 3);
}

// ---------------------------------------------------------------- ID3v2.3

Id3v23FrameHeaderParser::Id3v23FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code)
{
    setAsciiId(idForCode(code, false));
}

std::uint32_t Id3v23FrameHeaderParser::decodeSize() const
{
    return Id3TagDataInputStream::decodeBigEndian(m_header + 4);
}

void Id3v23FrameHeaderParser::encodeSize(std::uint32_t size)
{
    Id3TagDataOutputStream::encodeBigEndian(size, m_header + 4);
}

bool Id3v23FrameHeaderParser::readExtras(Id3TagDataInputStream& body)
{
    // In flag order (id3v2.3.0 3.3.1): decompressed size, encryption method,
    // group identifier.
    const std::uint32_t extras = (isCompressed() ? 4 : 0) + (isEncrypted() ? 1 : 0) + (hasGroupingId() ? 1 : 0);
    if (body.bytesLeft() < extras)
        return false;
    if (isCompressed())
        m_announcedSize = body.readUInt32BE();
    // The size has been read, so only the encryption and group bytes remain to be skipped.
    body.skip(extras - (isCompressed() ? 4 : 0));
    m_dataSize = body.bytesLeft();
    return true;
}

// ---------------------------------------------------------------- ID3v2.4

Id3v24FrameHeaderParser::Id3v24FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code)
{
    setAsciiId(idForCode(code, false));
}

std::uint32_t Id3v24FrameHeaderParser::decodeSize() const
{
    return Id3TagDataInputStream::decodeSynchsafe(m_header + 4);
}

void Id3v24FrameHeaderParser::encodeSize(std::uint32_t size)
{
    Id3TagDataOutputStream::encodeSynchsafe(size, m_header + 4);
}

bool Id3v24FrameHeaderParser::readExtras(Id3TagDataInputStream& body)
{
    // In flag order (id3v2.4.0-structure 4.1.2): group identifier, encryption
    // method, data length indicator. Compression adds no byte of its own: the
    // decompressed size is the data length indicator.
    const std::uint32_t extras =
        (hasGroupingId() ? 1 : 0) + (isEncrypted() ? 1 : 0) + (hasDataLengthIndicator() ? 4 : 0);
    if (body.bytesLeft() < extras)
        return false;
    // The data length indicator comes last here, so the group and encryption bytes are skipped
    // first. With a group identifier and a length indicator, 1 byte is skipped and 4 synchsafe
    // bytes are read.
    body.skip(extras - (hasDataLengthIndicator() ? 4 : 0));
    if (hasDataLengthIndicator())
        m_announcedSize = body.readSynchsafe();
    m_dataSize = body.bytesLeft();
    return true;
}

void Id3v2FrameHeaderHolder::make(MP3FieldCode code, int version)
{
    // The header was built with placement new, so it is destroyed explicitly rather than deleted.
    if (m_header) {
        m_header->~Id3v2FrameHeaderParser();
        m_header = nullptr;
    }
    switch (version) {
    case 0:
        m_header = new (&m_storage) Id3v22FrameHeaderParser(code);
        break;
    case 2:
        m_header = new (&m_storage) Id3v24FrameHeaderParser(code);
        break;
    default:
        // Version 1, and any unexpected version after the assertion, gets the ID3v2.3 layout.
        wxASSERT_MSG(version == 1, "version == 1");
        m_header = new (&m_storage) Id3v23FrameHeaderParser(code);
        break;
    }
}
