/*
 * Reads ID3 tag fields from a byte buffer the stream does not own. It tracks a position, the
 * number of bytes the last call consumed, and a failure flag that stays set once raised. No read
 * goes past m_size: most reads clamp to the bytes left, while take, readByte, require and
 * terminated strings marked Required raise m_failed when the data is short. Text is decoded
 * according to the encoding byte through decode, which picks Latin-1 via LegacyConv, UTF-16 with
 * or without a byte-order mark, big-endian UTF-16, or UTF-8. removeUnsynchronisation rewrites the
 * buffer in place and resets the position, so it belongs before any field is parsed.
 */
#include "tags/Id3TagDataInputStream.h"

#include "tags/LegacyConv.h"
#include "tags/WideBuffer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

const wchar_t Replacement = 0xFFFD;

bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

// A null buffer gets size zero, so every read finds no bytes left.
Id3TagDataInputStream::Id3TagDataInputStream(std::uint8_t* data, std::uint32_t size)
    : m_size(data ? size : 0), m_data(data)
{
}

// The stream keeps a pointer into the vector, so the vector must not reallocate or go away while
// the stream is in use. Sizes above UINT32_MAX are cut to that limit.
Id3TagDataInputStream::Id3TagDataInputStream(std::vector<std::uint8_t>& data)
    : Id3TagDataInputStream(data.data(), std::uint32_t(std::min<std::size_t>(data.size(), UINT32_MAX)))
{
}

void Id3TagDataInputStream::seek(std::uint32_t pos)
{
    // A seek past the end stops at m_size.
    m_position = std::min(pos, m_size);
}

void Id3TagDataInputStream::skip(std::uint32_t n)
{
    // skip clamps to the bytes left without raising m_failed.
    m_lastRead = std::min(n, bytesLeft());
    m_position += m_lastRead;
}

bool Id3TagDataInputStream::require(std::uint32_t n)
{
    if (bytesLeft() >= n)
        return true;
    // m_failed is never cleared here; a later successful read does not reset it.
    m_failed = true;
    return false;
}

Id3TagDataInputStream Id3TagDataInputStream::sub(std::uint32_t n)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    // The part shares the parent's bytes. The parent moves past them whether or not the caller
    // reads the part.
    Id3TagDataInputStream part(m_data ? m_data + m_position : nullptr, k);
    m_position += k;
    m_lastRead = k;
    return part;
}

std::uint8_t Id3TagDataInputStream::readByte()
{
    if (bytesLeft() == 0) {
        m_lastRead = 0;
        m_failed = true;
        return 0;
    }
    m_lastRead = 1;
    return m_data[m_position++];
}

std::uint32_t Id3TagDataInputStream::readBytes(void* destination, std::uint32_t n)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    if (k)
        std::memcpy(destination, m_data + m_position, k);
    m_position += k;
    m_lastRead = k;
    return k;
}

const std::uint8_t* Id3TagDataInputStream::take(std::uint32_t n)
{
    // On a short buffer nothing is consumed and null is returned.
    if (bytesLeft() < n) {
        m_lastRead = 0;
        m_failed = true;
        return nullptr;
    }
    const std::uint8_t* p = m_data + m_position;
    m_position += n;
    m_lastRead = n;
    return p;
}

std::uint32_t Id3TagDataInputStream::readRawUInt32()
{
    const std::uint8_t* p = take(4);
    if (!p)
        return 0;
    // Least significant byte first, unlike readUInt32BE.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t Id3TagDataInputStream::readUInt32BE()
{
    const std::uint8_t* p = take(4);
    return p ? decodeBigEndian(p) : 0;
}

std::uint32_t Id3TagDataInputStream::readSynchsafe()
{
    const std::uint8_t* p = take(4);
    return p ? decodeSynchsafe(p) : 0;
}

// Example: bytes 00 00 02 01 give 2<<7 | 1 = 257.
std::uint32_t Id3TagDataInputStream::decodeSynchsafe(const std::uint8_t* b)
{
    // Bit 7 of each byte is not part of the value (id3v2.4.0-structure 6.2).
    return std::uint32_t(b[0] & 0x7F) << 21 | std::uint32_t(b[1] & 0x7F) << 14 | std::uint32_t(b[2] & 0x7F) << 7 |
           std::uint32_t(b[3] & 0x7F);
}

std::uint32_t Id3TagDataInputStream::decodeBigEndian(const std::uint8_t* bytes, unsigned count)
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

wxString Id3TagDataInputStream::readCounter(std::uint32_t n)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    const std::uint8_t* p = m_data + m_position;
    std::uint32_t first = 0;
    // Leading zero bytes are skipped, so a long field that holds a small value is not taken as
    // saturated. Example: ten bytes of the form 00 … 00 05 give 5.
    while (first < k && p[first] == 0)
        ++first;
    // The standard lets the counter grow by a byte whenever it is full; beyond
    // 64 bits the value saturates rather than wrap to a small number.
    std::uint64_t value = 0;
    if (k - first > 8)
        value = std::numeric_limits<std::uint64_t>::max();
    else
        for (std::uint32_t i = first; i < k; ++i)
            value = value << 8 | p[i];
    m_position += k;
    m_lastRead = k;
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    return wxString::FromAscii(text);
}

wxString Id3TagDataInputStream::takeString(std::uint32_t len, std::uint32_t consumed, std::uint8_t encoding)
{
    // len bytes are decoded, while consumed may be larger because it also covers the terminator.
    wxString text = decode(m_data + m_position, len, encoding);
    m_position += consumed;
    m_lastRead = consumed;
    return text;
}

wxString Id3TagDataInputStream::readString(std::uint32_t n, std::uint8_t encoding)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    wxString text = takeString(k, k, encoding);
    // Only one trailing NUL is removed, and only after decoding.
    if (!text.empty() && text.Last() == wxUniChar(0))
        text.RemoveLast();
    return text;
}

wxString Id3TagDataInputStream::readLatin1String(std::uint32_t n)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    wxString text = decodeLatin1(m_data + m_position, k);
    m_position += k;
    m_lastRead = k;
    if (!text.empty() && text.Last() == wxUniChar(0))
        text.RemoveLast();
    return text;
}

wxString Id3TagDataInputStream::readStringNT(std::uint32_t n, std::uint8_t encoding, Presence presence)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    const std::uint8_t* p = m_data + m_position;
    if (encoding == Id3EncodingUtf16 || encoding == Id3EncodingUtf16BE) {
        // The terminator is a zero 16-bit unit at an even offset: a zero byte
        // inside a character does not end the string.
        for (std::uint32_t i = 0; i + 1 < k; i += 2) {
            if (p[i] == 0 && p[i + 1] == 0) {
                if (encoding == Id3EncodingUtf16BE)
                    return takeString(i, i + 2, encoding);
                // A terminator at offset 0 gives an empty string without decoding. Otherwise the
                // mark, if any, is handled inside decode.
                wxString text = i > 1 ? decode(p, i, encoding) : wxString();
                m_position += i + 2;
                m_lastRead = i + 2;
                return text;
            }
        }
    } else {
        // Single-byte encodings and UTF-8 end at the first zero byte.
        const void* nul = k ? std::memchr(p, 0, k) : nullptr;
        if (nul) {
            const std::uint32_t i = std::uint32_t(static_cast<const std::uint8_t*>(nul) - p);
            return takeString(i, i + 1, encoding);
        }
    }
    // With no terminator within n bytes, nothing is consumed. m_failed is raised only when the
    // value is Required.
    m_lastRead = 0;
    m_failed = m_failed || presence == Required;
    return wxString();
}

wxString Id3TagDataInputStream::readLatin1StringNT(std::uint32_t n, Presence presence)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    const std::uint8_t* p = m_data + m_position;
    const void* nul = k ? std::memchr(p, 0, k) : nullptr;
    if (!nul) {
        m_lastRead = 0;
        m_failed = m_failed || presence == Required;
        return wxString();
    }
    const std::uint32_t i = std::uint32_t(static_cast<const std::uint8_t*>(nul) - p);
    wxString text = decodeLatin1(p, i);
    m_position += i + 1;
    m_lastRead = i + 1;
    return text;
}

wxString Id3TagDataInputStream::peekAsciiString(std::uint32_t n) const
{
    // Neither the position nor m_lastRead changes.
    return LegacyConv::decode(m_data + m_position, std::min(n, bytesLeft()));
}

void Id3TagDataInputStream::removeUnsynchronisation()
{
    std::uint32_t out = 0;
    for (std::uint32_t in = 0; in < m_size; ++in) {
        // The test looks at the byte before in the original data, so that
        // FF 00 00 keeps its second 00 (id3v2.4.0-structure 6.1).
        if (m_data[in] == 0 && in > 0 && m_data[in - 1] == 0xFF)
            continue;
        m_data[out++] = m_data[in];
    }
    // Example: FF 00 E0 shrinks to FF E0, and m_size drops by one. The caller's buffer itself is
    // changed.
    m_size = out;
    m_position = 0;
    m_lastRead = 0;
}

wxString Id3TagDataInputStream::decode(const std::uint8_t* bytes, std::uint32_t len, std::uint8_t encoding)
{
    switch (encoding) {
    case Id3EncodingUtf16:
        if (len > 1) {
            // FE FF marks big-endian text and FF FE little-endian text; the mark is not part of
            // the decoded string.
            if (bytes[0] == 0xFE && bytes[1] == 0xFF)
                return decodeUtf16(bytes + 2, len - 2, true);
            if (bytes[0] == 0xFF && bytes[1] == 0xFE)
                return decodeUtf16(bytes + 2, len - 2, false);
            // Some writers leave the mark out. Taking the first character for
            // one would lose it; without a mark, little-endian is what they write.
            return decodeUtf16(bytes, len, false);
        }
        // A UTF-16 value of 0 or 1 bytes cannot hold a unit, so it goes through LegacyConv.
        return LegacyConv::decode(bytes, len);
    case Id3EncodingUtf16BE:
        return decodeUtf16(bytes, len, true);
    case Id3EncodingUtf8:
        return decodeUtf8(bytes, len);
    default:
        return LegacyConv::decode(bytes, len);
    }
}

wxString Id3TagDataInputStream::decodeLatin1(const std::uint8_t* bytes, std::uint32_t len)
{
    // Each byte becomes the code point with the same value.
    WideBuffer text(len);
    for (std::uint32_t i = 0; i < len; ++i)
        text.push(wchar_t(bytes[i]));
    return text.text();
}

wxString Id3TagDataInputStream::decodeUtf16(const std::uint8_t* bytes, std::uint32_t len, bool bigEndian)
{
    WideBuffer text(len / 2);
    auto unit = [&](std::uint32_t i) -> std::uint32_t {
        return bigEndian ? std::uint32_t(bytes[i]) << 8 | bytes[i + 1] : std::uint32_t(bytes[i + 1]) << 8 | bytes[i];
    };
    const std::uint32_t units = len / 2; // a last odd byte is ignored
    for (std::uint32_t u = 0; u < units; ++u) {
        const std::uint32_t c = unit(2 * u);
        // A high surrogate followed by a low one forms one code point. Example: D83D DE00 gives
        // 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
        if (isHighSurrogate(c) && u + 1 < units && isLowSurrogate(unit(2 * u + 2))) {
            const std::uint32_t low = unit(2 * u + 2);
            text.push(wchar_t(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
            ++u;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            text.push(Replacement);
        } else {
            text.push(wchar_t(c));
        }
    }
    return text.text();
}

wxString Id3TagDataInputStream::decodeUtf8(const std::uint8_t* bytes, std::uint32_t len)
{
    WideBuffer text(len);
    std::uint32_t i = 0;
    while (i < len) {
        const std::uint8_t b = bytes[i];
        std::uint32_t need = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (b < 0x80) {
            text.push(wchar_t(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1, cp = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, cp = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, cp = b & 0x07, min = 0x10000;
        } else {
            text.push(Replacement);
            ++i;
            continue;
        }
        std::uint32_t j = 1;
        // Example: E2 82 AC builds 2, then 0x82, then 0x20AC. min rejects overlong forms such as
        // E0 80 80, and the range check rejects encoded surrogates.
        for (; j <= need && i + j < len && (bytes[i + j] & 0xC0) == 0x80; ++j)
            cp = cp << 6 | (bytes[i + j] & 0x3F);
        if (j <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // A malformed or cut sequence: one replacement for its lead byte,
            // and decoding goes on at the next byte.
            text.push(Replacement);
            ++i;
            continue;
        }
        text.push(wchar_t(cp));
        i += need + 1;
    }
    return text.text();
}
