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
    if (n)
        std::memcpy(m_data + m_position, source, n);
    m_position += n;
}

void Id3TagDataOutputStream::writeByte(std::uint8_t b)
{
    if (!fits(1))
        return;
    m_data[m_position++] = b;
    m_lastWritten = 1;
}

void Id3TagDataOutputStream::writeBytes(const void* source, std::uint32_t n)
{
    const std::uint32_t k = std::min(n, bytesLeft());
    put(source, k);
    m_lastWritten = k;
}

void Id3TagDataOutputStream::writeUInt32BE(std::uint32_t v)
{
    if (!fits(4))
        return;
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    put(b, 4);
    m_lastWritten = 4;
}

void Id3TagDataOutputStream::writeSynchsafe(std::uint32_t v)
{
    if (!fits(4))
        return;
    const std::uint8_t b[4] = {std::uint8_t(v >> 21 & 0x7F), std::uint8_t(v >> 14 & 0x7F), std::uint8_t(v >> 7 & 0x7F),
                               std::uint8_t(v & 0x7F)};
    put(b, 4);
    m_lastWritten = 4;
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
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

std::uint32_t Id3TagDataOutputStream::getCounterLen(const wxString& text)
{
    std::uint64_t value;
    if (!parseCounter(text, value))
        return 4;
    // At least 4 bytes (id3v2.4.0-frames 4.16), one more per further byte of
    // the value.
    std::uint32_t len = 4;
    while (len < 8 && (value >> (8 * len)) != 0)
        ++len;
    return len;
}

void Id3TagDataOutputStream::writeCounter(const wxString& text)
{
    std::uint64_t value;
    if (!parseCounter(text, value))
        value = 0;
    const std::uint32_t len = getCounterLen(text);
    if (!fits(len))
        return;
    for (std::uint32_t i = 0; i < len; ++i)
        m_data[m_position++] = std::uint8_t(value >> (8 * (len - 1 - i)));
    m_lastWritten = len;
}

std::uint32_t Id3TagDataOutputStream::getUtf16Units(const wxString& text)
{
    std::uint32_t units = 0;
    for (wxUniChar ch : text)
        units += ch.GetValue() > 0xFFFF ? 2 : 1;
    return units;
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
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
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
    const std::string bytes = encodeUtf16LE(text);
    const std::uint32_t need = 2 + std::uint32_t(bytes.size());
    if (!fits(need))
        return;
    put("\xFF\xFE", 2);
    put(bytes.data(), std::uint32_t(bytes.size()));
    m_lastWritten = need;
}

void Id3TagDataOutputStream::writeUnicodeStringNT(const wxString& text)
{
    const std::string bytes = encodeUtf16LE(text);
    const std::uint32_t need = 4 + std::uint32_t(bytes.size());
    if (!fits(need))
        return;
    put("\xFF\xFE", 2);
    put(bytes.data(), std::uint32_t(bytes.size()));
    put("\0\0", 2);
    m_lastWritten = need;
}

void Id3TagDataOutputStream::writeAsciiString(const wxString& text)
{
    const std::string bytes = encodeLatin1(text);
    if (!fits(std::uint32_t(bytes.size())))
        return;
    put(bytes.data(), std::uint32_t(bytes.size()));
    m_lastWritten = std::uint32_t(bytes.size());
}

void Id3TagDataOutputStream::writeAsciiStringNT(const wxString& text)
{
    const std::string bytes = encodeLatin1(text);
    const std::uint32_t need = std::uint32_t(bytes.size()) + 1;
    if (!fits(need))
        return;
    put(bytes.data(), std::uint32_t(bytes.size()));
    m_data[m_position++] = 0;
    m_lastWritten = need;
}

void Id3TagDataOutputStream::writeLegacyString(const wxString& text)
{
    std::string bytes = LegacyConv::encode(text);
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    if (!fits(std::uint32_t(bytes.size())))
        return;
    put(bytes.data(), std::uint32_t(bytes.size()));
    m_lastWritten = std::uint32_t(bytes.size());
}

void Id3TagDataOutputStream::writeLanguage(const wxString& language)
{
    // Readers take the language as 3 fixed bytes (id3v2.3.0 4.11): a shorter
    // or longer code would shift every field behind it.
    std::string bytes = encodeLatin1(language.Left(LanguageLen));
    bytes.resize(LanguageLen, ' ');
    if (!fits(LanguageLen))
        return;
    put(bytes.data(), LanguageLen);
    m_lastWritten = LanguageLen;
}

std::vector<std::uint8_t> Id3TagDataOutputStream::unsynchronise(const std::uint8_t* data, std::uint32_t size)
{
    std::vector<std::uint8_t> out;
    out.reserve(size + size / 16 + 1);
    for (std::uint32_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        if (data[i] == 0xFF && (i + 1 == size || data[i + 1] == 0 || (data[i + 1] & 0xE0) == 0xE0))
            out.push_back(0);
    }
    return out;
}
