#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Text encodings of ID3v2.3/2.4 frames, by their encoding byte.
enum Id3TextEncoding : std::uint8_t {
    Id3EncodingLatin = 0,   // single-byte text
    Id3EncodingUtf16 = 1,   // UTF-16 with a byte-order mark
    Id3EncodingUtf16BE = 2, // UTF-16 big-endian, no mark
    Id3EncodingUtf8 = 3
};

// The one cursor through which every byte of an ID3v2 tag is read. It never
// reads outside [0, size): an operation that does not fit returns what was
// there (or an empty value) and reports the bytes it consumed through lastRead().
// A read that cannot be done at all (a number or byte past the end, a
// required terminator that is not there, require()) also marks the stream
// failed; the mark stays, and it is how a frame's parse reports a fault.
// The buffer belongs to whoever built the stream; it must outlive the stream.
class Id3TagDataInputStream {
public:
    // Whether a terminated string must be there; an optional one that is not
    // leaves the stream as it was and does not mark it failed.
    enum Presence { Required, Optional };

    Id3TagDataInputStream(std::uint8_t* data, std::uint32_t size);
    explicit Id3TagDataInputStream(std::vector<std::uint8_t>& data);

    std::uint32_t size() const { return m_size; }
    std::uint32_t position() const { return m_position; }
    std::uint32_t bytesLeft() const { return m_size - m_position; }
    std::uint32_t lastRead() const { return m_lastRead; }
    const std::uint8_t* current() const { return m_data + m_position; }

    // Moves to pos, at most to the end of the data.
    void seek(std::uint32_t pos);
    // Moves forward by min(n, bytesLeft()).
    void skip(std::uint32_t n);
    // False, and the stream marked failed, when fewer than n bytes are left.
    bool require(std::uint32_t n);
    bool failed() const { return m_failed; }
    // Marks the stream failed: the bytes read do not make a value.
    void fail() { m_failed = true; }

    // A stream over the next min(n, bytesLeft()) bytes (same buffer); this stream
    // moves behind them. A frame body is parsed through such a stream, so that
    // nothing it does can reach the next frame.
    Id3TagDataInputStream sub(std::uint32_t n);

    std::uint8_t readByte();
    std::uint32_t readBytes(void* destination, std::uint32_t n);
    // Steps over a 4-byte field; 0 and nothing consumed when fewer are left.
    std::uint32_t readRawUInt32();
    // Big-endian 32-bit and 28-bit synchsafe integers; 0 and nothing consumed
    // when fewer than 4 bytes are left.
    std::uint32_t readUInt32BE();
    std::uint32_t readSynchsafe();

    // An unsigned big-endian counter over min(n, bytesLeft()) bytes, as decimal
    // text. Up to 8 significant bytes are exact; a larger value reads as the
    // largest 64-bit value.
    wxString readCounter(std::uint32_t n);

    // A string filling min(n, bytesLeft()) bytes in the given encoding; one
    // trailing U+0000 is dropped.
    wxString readString(std::uint32_t n, std::uint8_t encoding);
    // A terminated string within min(n, bytesLeft()) bytes; the terminator is
    // consumed. Without a terminator in reach: empty, lastRead() 0, no move,
    // and the stream failed unless the string is Optional.
    wxString readStringNT(std::uint32_t n, std::uint8_t encoding, Presence presence = Required);
    // The same for fields the standard defines as ISO-8859-1 whatever the
    // encoding byte says (URLs, MIME types, owners, e-mail, languages).
    wxString readLatin1String(std::uint32_t n);
    wxString readLatin1StringNT(std::uint32_t n, Presence presence = Required);

    // The next min(n, bytesLeft()) bytes as single-byte text; nothing consumed.
    wxString peekAsciiString(std::uint32_t n) const;

    // Drops every 00 byte that directly follows an FF byte, compacting the
    // buffer in place; the stream then starts again at 0 over the bytes kept.
    void removeUnsynchronisation();

    // Text decoders shared by the string readers. They never fail: a byte that
    // cannot be decoded becomes U+FFFD, and a last odd UTF-16 byte is ignored,
    // so a slightly damaged value is still shown (and not deleted on the next
    // save because it read as empty).
    static wxString decode(const std::uint8_t* bytes, std::uint32_t len, std::uint8_t encoding);
    static wxString decodeLatin1(const std::uint8_t* bytes, std::uint32_t len);
    static wxString decodeUtf16(const std::uint8_t* bytes, std::uint32_t len, bool bigEndian);
    static wxString decodeUtf8(const std::uint8_t* bytes, std::uint32_t len);
    // The numbers of the tag's fixed fields: a synchsafe one of 4 bytes (bit 7
    // of each byte is not part of it), a big-endian one of count bytes.
    static std::uint32_t decodeSynchsafe(const std::uint8_t* bytes);
    static std::uint32_t decodeBigEndian(const std::uint8_t* bytes, unsigned count = 4);

private:
    // The next n bytes, consumed; nullptr (and nothing consumed) when fewer are left.
    const std::uint8_t* take(std::uint32_t n);
    wxString takeString(std::uint32_t len, std::uint32_t consumed, std::uint8_t encoding);

    std::uint32_t m_size;
    std::uint8_t* m_data;
    std::uint32_t m_position = 0;
    std::uint32_t m_lastRead = 0;
    bool m_failed = false;
};
