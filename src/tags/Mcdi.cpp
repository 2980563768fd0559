#include "tags/Mcdi.h"

#include "tags/Id3TagDataInputStream.h"

#include <wx/arrstr.h>

namespace {

// The CD's first track starts after a 2-second pause of 150 frames, which the
// drive's addresses do not count and disc identifiers do.
const std::uint32_t LeadIn = 150;

bool parseHex(const wxString& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    std::uint64_t v = 0;
    for (wxUniChar ch : text) {
        const auto c = ch.GetValue();
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            return false;
        v = v * 16 + digit;
        if (v > UINT32_MAX)
            return false;
    }
    value = std::uint32_t(v);
    return true;
}

} // namespace

Mcdi::Mcdi(std::uint32_t n, const std::uint8_t* bytes)
{
    if (!bytes || n == 0 || n > MaxBodySize)
        return;
    if (!parseText(n, bytes))
        parseBinary(n, bytes);
}

bool Mcdi::parseText(std::uint32_t n, const std::uint8_t* bytes)
{
    wxString text = Id3TagDataInputStream::decodeUtf16(bytes, n, false);
    if (!text.empty() && text[0] == wxUniChar(0xFEFF))
        text.erase(0, 1);
    while (!text.empty() && text.Last() == wxUniChar(0))
        text.RemoveLast();

    wxArrayString parts;
    wxString part;
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '+' && !(i > 0 && text[i - 1] == '\\')) {
            parts.Add(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    parts.Add(part);

    std::uint32_t tracks;
    if (parts.size() <= 2 || !parseHex(parts[0], tracks) || parts.size() != std::size_t(tracks) + 2)
        return false;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::uint32_t value;
        if (!parseHex(parts[i], value)) {
            m_values.clear();
            return false;
        }
        m_values.push_back(value);
    }
    return true;
}

bool Mcdi::parseBinary(std::uint32_t n, const std::uint8_t* bytes)
{
    // The table of contents as a drive returns it (READ TOC, format 0): a 4-byte
    // header (data length, first and last track), then one 8-byte descriptor
    // per track and one for the lead-out (track 0xAA), each with its track
    // number at offset 2 and its start address (LBA, big-endian) at offset 4.
    if (n < 4 + 2 * 8)
        return false;
    const unsigned first = bytes[2];
    const unsigned last = bytes[3];
    if (first < 1 || last < first || last > 99)
        return false;
    std::vector<std::uint32_t> values;
    bool leadOut = false;
    for (std::uint32_t ofs = 4; ofs + 8 <= n && !leadOut; ofs += 8) {
        const std::uint8_t* d = bytes + ofs;
        const std::uint32_t lba = Id3TagDataInputStream::decodeBigEndian(d + 4);
        if (lba > UINT32_MAX - LeadIn)
            return false;
        if (d[2] == 0xAA)
            leadOut = true;
        else if (d[2] != first + values.size())
            return false;
        values.push_back(lba + LeadIn);
    }
    if (!leadOut || values.size() != last - first + 2)
        return false;
    m_values = std::move(values);
    return true;
}

MemSize Mcdi::memSize() const
{
    return 4 * MemSize(m_values.size()) + 28;
}
