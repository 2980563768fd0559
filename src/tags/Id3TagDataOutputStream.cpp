/*
 * Writes ID3 tag fields into a fixed buffer owned by the caller, tracking the position and the
 * bytes the last call wrote. Fixed-size and string writes check fits first and write all or
 * nothing, setting m_lastWritten to 0 when the data does not fit; writeBytes instead writes as
 * much as fits. A counting stream has no buffer and a size of UINT32_MAX, so the same writers only
 * advance the position; each get…Len function hands its matching writer to countBytes. Text goes
 * out as Latin-1 with '?' for characters it cannot hold, as UTF-16LE behind an FF FE mark, or
 * through LegacyConv. unsynchronise returns a new copy and leaves its input unchanged.
 */
#include "tags/Id3TagDataOutputStream.h"

#include "tags/LegacyConv.h"

#include <algorithm>
#include <cstring>

Id3TagDataOutputStream::Id3TagDataOutputStream(std::uint8_t* data, std::uint32_t size)
    : m_size(data ? size : 0), m_data(data)
{
}

Id3TagDataOutputStream::Id3TagDataOutputStream(std::vector<std::uint8_t>& data)
    : Id3TagDataOutputStream(data.data(), std::uint32_t(std::min<std::size_t>(data.size(), UINT32_MAX)))
{
}

Id3TagDataOutputStream Id3TagDataOutputStream::counting()
{
    Id3TagDataOutputStream stream(nullptr, 0);
    stream.m_size = UINT32_MAX;
    // m_data stays null; put sees m_counting and skips the copy, so only m_position and
    // m_lastWritten move.
    stream.m_counting = true;
    return stream;
}

bool Id3TagDataOutputStream::fits(std::uint32_t need)
{
    if (need > bytesLeft()) {
        m_lastWritten = 0;
        return false;
    }
    return true;
}

void Id3TagDataOutputStream::put(const void* source, std::uint32_t n)
{
    // A zero-length put copies nothing but still records 0 in m_lastWritten.
    if (n && !m_counting)
        std::memcpy(m_data + m_position, source, n);
    m_position += n;
    m_lastWritten = n;
}

void Id3TagDataOutputStream::encodeBigEndian(std::uint32_t value, std::uint8_t* out, unsigned count)
{
    // Most significant byte first.
    for (unsigned i = 0; i < count; ++i)
        out[i] = std::uint8_t(value >> (8 * (count - 1 - i)));
}

// Example: 257 gives 00 00 02 01. Bits from 2^28 upward are dropped.
void Id3TagDataOutputStream::encodeSynchsafe(std::uint32_t value, std::uint8_t* out)
{
    // 7 bits a byte, so that no size field holds an FF byte
    // (id3v2.4.0-structure 6.2).
    for (unsigned i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (7 * (3 - i)) & 0x7F);
}

void Id3TagDataOutputStream::writeByte(std::uint8_t b)
{
    if (fits(1))
        put(&b, 1);
}

void Id3TagDataOutputStream::writeBytes(const void* source, std::uint32_t n)
{
    put(source, std::min(n, bytesLeft()));
}

void Id3TagDataOutputStream::writeUInt32BE(std::uint32_t v)
{
    std::uint8_t b[4];
    encodeBigEndian(v, b);
    if (fits(4))
        put(b, 4);
}

void Id3TagDataOutputStream::writeSynchsafe(std::uint32_t v)
{
    std::uint8_t b[4];
    encodeSynchsafe(v, b);
    if (fits(4))
        put(b, 4);
}

bool Id3TagDataOutputStream::parseCounter(const wxString& text, std::uint64_t& value)
{
    value = 0;
    if (text.empty())
        return false;
    for (wxUniChar ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        const unsigned digit = unsigned(ch.GetValue() - '0');
        // This keeps value*10 + digit within UINT64_MAX. Any non-digit, or an empty string, also
        // fails.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

std::uint32_t Id3TagDataOutputStream::counterBytes(std::uint64_t value)
{
    // At least 4 bytes (id3v2.4.0-frames 4.16), one more per further byte of
    // the value.
    std::uint32_t len = 4;
    // Example: 2^32 needs 5 bytes, because value>>32 is 1 and value>>40 is 0. The limit of 8 also
    // keeps the shift below 64.
    while (len < 8 && (value >> (8 * len)) != 0)
        ++len;
    return len;
}

void Id3TagDataOutputStream::writeCounter(const wxString& text)
{
    std::uint64_t value;
    // Text that is not a valid counter is written as zero, which takes 4 bytes.
    if (!parseCounter(text, value))
        value = 0;
    const std::uint32_t len = counterBytes(value);
    std::uint8_t bytes[8];
    for (std::uint32_t i = 0; i < len; ++i)
        bytes[i] = std::uint8_t(value >> (8 * (len - 1 - i)));
    if (fits(len))
        put(bytes, len);
}

std::uint32_t Id3TagDataOutputStream::getCounterLen(const wxString& text)
{
    return countBytes([&](Id3TagDataOutputStream& out) { out.writeCounter(text); });
}

std::uint32_t Id3TagDataOutputStream::getUnicodeStringLen(const wxString& text)
{
    return countBytes([&](Id3TagDataOutputStream& out) { out.writeUnicodeString(text); });
}

std::uint32_t Id3TagDataOutputStream::getUnicodeStringNTLen(const wxString& text)
{
    return countBytes([&](Id3TagDataOutputStream& out) { out.writeUnicodeStringNT(text); });
}

std::uint32_t Id3TagDataOutputStream::getAsciiStringLen(const wxString& text)
{
    return countBytes([&](Id3TagDataOutputStream& out) { out.writeAsciiString(text); });
}

std::uint32_t Id3TagDataOutputStream::getAsciiStringNTLen(const wxString& text)
{
    return countBytes([&](Id3TagDataOutputStream& out) { out.writeAsciiStringNT(text); });
}

std::string Id3TagDataOutputStream::encodeUtf16LE(const wxString& text)
{
    std::string out;
    out.reserve(2 * text.length());
    auto unit = [&out](std::uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    for (wxUniChar ch : text) {
        std::uint32_t cp = ch.GetValue();
        // Code points above U+10FFFF become U+FFFD.
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        // Example: U+1F600 gives the pair D83D DE00, each unit written low byte first.
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::string Id3TagDataOutputStream::encodeLatin1(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) {
        const std::uint32_t cp = ch.GetValue();
        // A zero byte would end the field for every reader: it becomes a space.
        out += cp == 0 ? ' ' : cp > 0xFF ? '?' : char(cp);
    }
    return out;
}

void Id3TagDataOutputStream::writeUnicodeString(const wxString& text)
{
    // A zero unit would end the value for other readers, and a text frame
    // read back would hold two values: it becomes a space, as in the
    // single-byte writers.
    std::string bytes = "\xFF\xFE" + encodeUtf16LE(text);
    // The loop starts at 2, past the mark, and steps over whole units. Example: U+0000 encodes as
    // 00 00 and becomes 20 00, a little-endian space.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            bytes[i] = ' ';
    if (fits(std::uint32_t(bytes.size())))
        put(bytes.data(), std::uint32_t(bytes.size()));
}

void Id3TagDataOutputStream::writeUnicodeStringNT(const wxString& text)
{
    // Mark, text, then a two-byte zero terminator; an empty string takes 4 bytes.
    const std::string bytes = "\xFF\xFE" + encodeUtf16LE(text) + std::string("\0\0", 2);
    if (fits(std::uint32_t(bytes.size())))
        put(bytes.data(), std::uint32_t(bytes.size()));
}

void Id3TagDataOutputStream::writeAsciiString(const wxString& text)
{
    const std::string bytes = encodeLatin1(text);
    if (fits(std::uint32_t(bytes.size())))
        put(bytes.data(), std::uint32_t(bytes.size()));
}

void Id3TagDataOutputStream::writeAsciiStringNT(const wxString& text)
{
    // A single zero byte ends the value.
    const std::string bytes = encodeLatin1(text) + '\0';
    if (fits(std::uint32_t(bytes.size())))
        put(bytes.data(), std::uint32_t(bytes.size()));
}

void Id3TagDataOutputStream::writeLegacyString(const wxString& text)
{
    std::string bytes = LegacyConv::encode(text);
    // Zero bytes from LegacyConv become spaces, as in the other single-byte writers.
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    if (fits(std::uint32_t(bytes.size())))
        put(bytes.data(), std::uint32_t(bytes.size()));
}

void Id3TagDataOutputStream::writeLanguage(const wxString& language)
{
    // Readers take the language as 3 fixed bytes (id3v2.3.0 4.11): a shorter
    // or longer code would shift every field behind it.
    std::string bytes = encodeLatin1(language.Left(LanguageLen));
    // Example: "en" is padded to "en ". Left has already cut longer codes, and encodeLatin1 yields
    // one byte per character, so the field is always exactly LanguageLen bytes.
    bytes.resize(LanguageLen, ' ');
    if (fits(LanguageLen))
        put(bytes.data(), LanguageLen);
}

std::vector<std::uint8_t> Id3TagDataOutputStream::unsynchronise(const std::uint8_t* data, std::uint32_t size)
{
    std::vector<std::uint8_t> out;
    out.reserve(size + size / 16 + 1);
    for (std::uint32_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        // A zero is inserted after FF when FF is the last byte, when the next byte is 00, or when
        // the next byte has its top three bits set. Example: FF E0 becomes FF 00 E0, which
        // removeUnsynchronisation turns back into FF E0.
        if (data[i] == 0xFF && (i + 1 == size || data[i + 1] == 0 || (data[i + 1] & 0xE0) == 0xE0))
            out.push_back(0);
    }
    return out;
}
