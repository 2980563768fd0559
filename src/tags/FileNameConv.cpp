/*
 * Converts file names between bytes and wide text so that any byte sequence survives the round
 * trip. Valid UTF-8 decodes to its code points. Each byte that starts no valid sequence becomes
 * U+DC80 to U+DCFF (0xDC00 plus the byte), and encoding turns exactly those code points back into
 * that raw byte. Install makes this the wxWidgets file-name converter; Encode and Decode work on
 * whole strings, and Display maps escaped bytes to readable characters.
 */
#include "tags/FileNameConv.h"

#include <algorithm>

#include <cstdint>

namespace {

const std::uint32_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when the bytes
// there are no valid sequence (overlong forms and surrogates included).
std::size_t sequenceAt(const unsigned char* p, std::size_t n, std::uint32_t& cp)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    std::uint32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the buffer is invalid, so its lead byte is escaped here and
    // the continuation bytes after it are escaped on their own turns.
    if (n < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    // Example: E0 80 AF builds 0x2F, which is below the 3-byte minimum of 0x800, so the sequence
    // is refused and all three bytes are escaped one by one.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::size_t encodeOne(std::uint32_t cp, char* out)
{
    // This check comes before the surrogate refusal below, so the escape code points become their
    // raw byte while every other surrogate fails the conversion.
    if (cp >= EscapeBase + 0x80 && cp <= EscapeBase + 0xFF) {
        out[0] = char(cp - EscapeBase);
        return 1;
    }
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | cp >> 6);
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    if (cp < 0x10000) {
        out[0] = char(0xE0 | cp >> 12);
        out[1] = char(0x80 | (cp >> 6 & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | cp >> 18);
    out[1] = char(0x80 | (cp >> 12 & 0x3F));
    out[2] = char(0x80 | (cp >> 6 & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

size_t FileNameConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    // With wxNO_LEN, the terminating NUL is converted too, so the returned count includes it.
    const bool terminated = srcLen == wxNO_LEN;
    if (terminated)
        srcLen = std::char_traits<char>::length(src) + 1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
    std::size_t out = 0;
    for (std::size_t i = 0; i < srcLen;) {
        std::uint32_t cp;
        std::size_t len = sequenceAt(p + i, srcLen - i, cp);
        if (len == 0) {
            cp = EscapeBase + p[i];
            len = 1;
        }
        // A null dst only measures: the count is returned and nothing is written. A dst that is
        // too small fails the whole conversion.
        if (dst) {
            if (out >= dstLen)
                return wxCONV_FAILED;
            dst[out] = wchar_t(cp);
        }
        ++out;
        i += len;
    }
    return out;
}

size_t FileNameConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    if (srcLen == wxNO_LEN)
        srcLen = std::char_traits<wchar_t>::length(src) + 1;
    std::size_t out = 0;
    char bytes[4];
    for (std::size_t i = 0; i < srcLen; ++i) {
        const std::size_t len = encodeOne(std::uint32_t(src[i]), bytes);
        // A code point encodeOne cannot write, such as a surrogate outside the escape range, fails
        // the conversion.
        if (len == 0)
            return wxCONV_FAILED;
        if (dst) {
            if (out + len > dstLen)
                return wxCONV_FAILED;
            for (std::size_t k = 0; k < len; ++k)
                dst[out + k] = bytes[k];
        }
        out += len;
    }
    return out;
}

bool FileNameConv::Encode(const wxString& name, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(name.length());
    char buffer[4];
    const wxStringCharType* chars = name.wx_str();
    const std::size_t length = name.length();
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t cp = std::uint32_t(chars[i]);
        // Most characters of a path are ASCII: one byte each, as encodeOne gives.
        if (cp < 0x80) {
            bytes.push_back(char(cp));
            continue;
        }
        const std::size_t len = encodeOne(cp, buffer);
        // Returns false on the same unencodable code points, leaving a partial result in bytes.
        if (len == 0)
            return false;
        bytes.append(buffer, len);
    }
    return true;
}

// Does the same decoding as ToWChar but into a wxString, with no terminator and no failure case.
wxString FileNameConv::Decode(const char* bytes, std::size_t length)
{
    std::wstring text;
    text.reserve(length);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp;
        std::size_t len = sequenceAt(p + i, length - i, cp);
        if (len == 0) {
            cp = EscapeBase + p[i];
            len = 1;
        }
        text += wchar_t(cp);
        i += len;
    }
    return wxString(text);
}

wxString FileNameConv::Display(const wxString& name)
{
    wxString text(name);
    ToDisplay(text);
    return text;
}

void FileNameConv::ToDisplay(wxString& name)
{
    // Most names hold no escaped byte: the text as it is.
    const auto escaped = [](wxUniChar c) {
        return c.GetValue() >= EscapeBase + 0x80 && c.GetValue() <= EscapeBase + 0xFF;
    };
    if (std::none_of(name.begin(), name.end(), escaped))
        return;
    wxString text;
    text.reserve(name.length());
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
        const std::uint32_t cp = (*it).GetValue();
        if (cp >= EscapeBase + 0x80 && cp <= EscapeBase + 0xFF)
            text += wxUniChar(cp - EscapeBase);
        else
            text += *it;
    }
    name.swap(text);
}

void FileNameConv::Install()
{
    // A function-local static lives until the program exits, so the pointer given to
    // wxConvFileName stays valid.
    static FileNameConv conv;
    wxConvFileName = &conv;
}
