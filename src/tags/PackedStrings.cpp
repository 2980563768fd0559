/*
 * Stores a list of strings in one byte string. Each string is its length followed by each
 * character code unit, and every number is written in 7-bit groups, low group first, with the high
 * bit set on all but the last. Strings are found by walking from the start, so at, set and
 * offsetOf take time in proportion to the bytes before the index.
 */
#include "tags/PackedStrings.h"

#include <wx/debug.h>

#include <memory>

namespace {

std::uint32_t get(const std::string& in, std::size_t& pos)
{
    std::uint32_t value = 0;
    // Example: bytes 0xAC 0x02 give 44 with continuation, then 2 << 7 = 256, total 300. Data that
    // ends mid-number returns what was gathered.
    for (int shift = 0; pos < in.size(); shift += 7) {
        const auto byte = std::uint8_t(in[pos++]);
        value |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Moves pos past one packed text; gives its length.
std::uint32_t skip(const std::string& in, std::size_t& pos)
{
    const std::uint32_t length = get(in, pos);
    for (std::uint32_t c = 0; c < length; ++c)
        get(in, pos);
    return length;
}

// Writes value at p; gives the byte behind it.
char* put(char* p, std::uint32_t value)
{
    // For 300: the first byte written is 44 | 0x80 = 0xAC, then 300 >> 7 = 2 is written as the
    // final byte.
    while (value >= 0x80) {
        *p++ = char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *p++ = char(value);
    return p;
}

void pack(std::string& out, const wxString& text)
{
    const wxStringCharType* chars = text.wx_str();
    const std::size_t length = text.length();
    // Written into a buffer, then appended at once: a push per byte checks
    // the room each time. A number takes at most five bytes.
    constexpr std::size_t ShortLength = 200;
    // A 32-bit number takes at most five 7-bit groups, and one extra slot holds the length.
    // Strings up to 200 units fit in the stack buffer; longer ones get a heap buffer.
    char shortBuffer[5 * (ShortLength + 1)];
    std::unique_ptr<char[]> longBuffer;
    char* buffer = shortBuffer;
    if (length > ShortLength) {
        longBuffer.reset(new char[5 * (length + 1)]);
        buffer = longBuffer.get();
    }
    char* p = put(buffer, std::uint32_t(length));
    for (std::size_t i = 0; i < length; ++i)
        p = put(p, std::uint32_t(chars[i]));
    out.append(buffer, std::size_t(p - buffer));
}

} // namespace

void PackedStrings::clear()
{
    m_bytes.clear();
    m_count = 0;
}

void PackedStrings::append(const wxString& text)
{
    pack(m_bytes, text);
    ++m_count;
}

std::size_t PackedStrings::offsetOf(std::size_t i) const
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < i; ++n)
        skip(m_bytes, pos);
    return pos;
}

wxString PackedStrings::at(std::size_t i) const
{
    wxCHECK_MSG(i < m_count, wxString(), "i < size()");
    std::size_t pos = offsetOf(i);
    const std::uint32_t length = get(m_bytes, pos);
    std::wstring text(length, L'\0');
    for (std::uint32_t c = 0; c < length; ++c)
        text[c] = wchar_t(get(m_bytes, pos));
    return wxString(text);
}

void PackedStrings::set(std::size_t i, const wxString& text)
{
    wxCHECK_RET(i < m_count, "i < size()");
    const std::size_t from = offsetOf(i);
    std::size_t to = from;
    skip(m_bytes, to);
    std::string packed;
    pack(packed, text);
    // The new encoding may differ in size, so later strings shift while the count stays the same.
    m_bytes.replace(from, to - from, packed);
}

MemSize PackedStrings::memSize() const
{
    MemSize size = 0;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < m_count; ++n)
        size += ListedStringMemSize(skip(m_bytes, pos));
    return size;
}
