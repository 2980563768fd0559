/*
 * Converts between windows-1252 bytes and wide characters, one character per byte. Bytes 0x80-0x9F
 * go through the High table, and every other byte maps to the code point of the same value. decode
 * and decodeField build a wxString from a byte buffer, and encode goes the other way. ToWChar and
 * FromWChar fill caller buffers following wxMBConv's conventions of wxNO_LEN and wxCONV_FAILED.
 * Get hands out one shared instance.
 */
#include "tags/LegacyConv.h"

#include "tags/WideBuffer.h"

#include <cstring>

namespace {

// Code points of bytes 0x80-0x9F. Bytes that windows-1252 leaves undefined map to
// the C1 control of the same value, so that they survive a round trip.
const wchar_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

LegacyConv& LegacyConv::Get()
{
    static LegacyConv conv;
    return conv;
}

wchar_t LegacyConv::toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return High[byte - 0x80];
    return wchar_t(byte);
}

char LegacyConv::fromUnicode(wchar_t ch)
{
    // Characters below 0x80 and 0xA0-0xFF are their own byte. Any other character is looked up in
    // High: U+20AC is at index 0 and becomes 0x80. A character not in the table becomes '?', so
    // encoding loses it.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return char(ch);
    for (int i = 0; i < 32; ++i)
        if (High[i] == ch)
            return char(0x80 + i);
    return '?';
}

wxString LegacyConv::decode(const void* bytes, size_t len)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    WideBuffer out(len);
    for (size_t i = 0; i < len; ++i)
        out.push(toUnicode(p[i]));
    return out.text();
}

wxString LegacyConv::decodeField(const void* bytes, size_t len)
{
    // The field ends at its first NUL; without one, all len bytes are decoded.
    const void* nul = std::memchr(bytes, 0, len);
    if (nul)
        len = static_cast<const char*>(nul) - static_cast<const char*>(bytes);
    return decode(bytes, len);
}

std::string LegacyConv::encode(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxUniChar ch : text)
        out += fromUnicode(wchar_t(ch.GetValue()));
    return out;
}

size_t LegacyConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    // wxNO_LEN means src is NUL-terminated; the +1 makes the terminator get converted and counted
    // too.
    if (srcLen == wxNO_LEN)
        srcLen = std::strlen(src) + 1;
    // A null dst only asks for the length needed, which equals srcLen because each byte yields one
    // character.
    if (dst) {
        if (dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; ++i)
            dst[i] = toUnicode(static_cast<unsigned char>(src[i]));
    }
    return srcLen;
}

size_t LegacyConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    if (srcLen == wxNO_LEN)
        srcLen = std::wcslen(src) + 1;
    if (dst) {
        if (dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; ++i)
            dst[i] = fromUnicode(src[i]);
    }
    return srcLen;
}
