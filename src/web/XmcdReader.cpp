/*
 * Reads an xmcd text. The constructor splits it into non-empty lines, skips the first as a status
 * line, and reads the leading "#" lines for the track frame offsets and the disc length. The first
 * line that is not a comment stays pending in m_line. Each call to next then takes one KEY=value
 * field, joins the lines that repeat its key, splits a trailing number off the key, and splits the
 * value into an artist part and a title part. expect wraps next to check for one key in turn.
 */
#include "web/XmcdReader.h"

#include <algorithm>
#include <climits>

namespace {

bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

// Skips blanks from i.
std::size_t skipBlanks(const wxString& s, std::size_t i)
{
    while (i < s.length() && isBlank(s[i]))
        ++i;
    return i;
}

// "#", blanks, then at i the rest of the line; npos when the line does not
// start that way.
std::size_t afterHash(const wxString& line)
{
    // At least one blank must follow the "#": "# 150" gives 2, while "#150" and a lone "#" give
    // npos.
    if (line.empty() || line[0] != '#')
        return wxString::npos;
    const std::size_t i = skipBlanks(line, 1);
    return i > 1 ? i : wxString::npos;
}

// "#" blanks digits blanks, the whole line: an offset of the header.
bool matchOffset(const wxString& line, wxString& digits)
{
    std::size_t i = afterHash(line);
    if (i == wxString::npos)
        return false;
    const std::size_t start = i;
    while (i < line.length() && isDigit(line[i]))
        ++i;
    if (i == start || skipBlanks(line, i) != line.length())
        return false;
    digits = line.substr(start, i - start);
    return true;
}

// "#" blanks "Disc length: " digits, at the line's start.
bool matchDiscLength(const wxString& line, wxString& digits)
{
    static const wxString label = "Disc length: ";
    std::size_t i = afterHash(line);
    if (i == wxString::npos || line.compare(i, label.length(), label) != 0)
        return false;
    i += label.length();
    const std::size_t start = i;
    // Only the leading digits are taken; whatever follows them on the line is ignored.
    while (i < line.length() && isDigit(line[i]))
        ++i;
    if (i == start)
        return false;
    digits = line.substr(start, i - start);
    return true;
}

// The key is what stands before the first "=", and the value is everything after it, further "="
// included. A line without "=" gives an empty key, which next treats as the end of the fields.
void splitField(const wxString& line, wxString& key, wxString& value)
{
    const std::size_t eq = line.find('=');
    if (eq == wxString::npos) {
        key.clear();
        value.clear();
        return;
    }
    key = line.substr(0, eq);
    value = line.substr(eq + 1);
}

} // namespace

XmcdReader::XmcdReader(const wxString& text) : m_lines(SplitLines(text))
{
    // The status line.
    if (m_pos < m_lines.size())
        ++m_pos;
    readHeader();
}

std::vector<wxString> XmcdReader::SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    std::size_t start = 0;
    const std::size_t n = text.length();
    for (std::size_t i = 0; i <= n; ++i) {
        // The end of the text counts as a break, so a last line without one is kept. Empty pieces
        // are dropped, so "a\r\n\r\nb" gives just "a" and "b".
        if (i == n || text[i] == '\r' || text[i] == '\n') {
            if (i > start)
                lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

bool XmcdReader::nextLine(wxString& line)
{
    if (m_pos >= m_lines.size())
        return false;
    line = m_lines[m_pos++];
    return true;
}

void XmcdReader::readHeader()
{
    bool inOffsets = false;
    wxString line;
    while (nextLine(line)) {
        // Lines are never empty, so line[0] exists. The first line not starting with "#" is the
        // first field and is kept for next.
        if (line[0] != '#') {
            m_line = line;
            return;
        }
        wxString digits;
        if (inOffsets) {
            if (matchOffset(line, digits)) {
                m_offsets.push_back(digits);
                continue;
            }
            // A line that is no offset closes the list but is still checked below, since it may
            // carry another label.
            inOffsets = false;
        }
        if (line.find("Track frame offsets:") != wxString::npos)
            inOffsets = true;
        if (line.find("Disc length:") != wxString::npos && matchDiscLength(line, digits))
            m_discLength = digits;
    }
}

wxString XmcdReader::Unescape(const wxString& value)
{
    wxString out;
    out.reserve(value.length());
    for (std::size_t i = 0; i < value.length(); ++i) {
        const wxUniChar c = value[i];
        // A backslash before any other character, or as the last one, is copied unchanged.
        if (c == '\\' && i + 1 < value.length()) {
            const wxUniChar e = value[i + 1];
            if (e == '\\' || e == 't' || e == 'n') {
                out += e == '\\' ? wxUniChar('\\') : e == 't' ? wxUniChar('\t') : wxUniChar(' ');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool XmcdReader::next()
{
    m_key.clear();
    m_value.clear();
    m_artistPart.clear();
    m_titlePart.clear();
    m_number = -1;
    if (m_line.empty())
        return false;

    wxString key, value;
    splitField(m_line, key, value);
    // m_line is kept, so every later call also stops here and returns false.
    if (key.empty()) {
        m_end = true;
        return false;
    }
    // Continuation lines repeat the key; the first line of another key stays
    // pending. A line is parsed once: none is left when the answer ends here.
    m_line.clear();
    wxString line;
    while (nextLine(line)) {
        wxString nextKey, nextValue;
        splitField(line, nextKey, nextValue);
        if (nextKey != key) {
            m_line = line;
            break;
        }
        // Values are joined before unescaping, so an escape split across continuation lines is
        // still decoded; "TTITLE0=ab" then "TTITLE0=cd" gives "abcd".
        value += nextValue;
    }

    // KEYnnn: the key and its number.
    std::size_t digit = 0;
    while (digit < key.length() && !isDigit(key[digit]))
        ++digit;
    // A key is numbered only when everything from its first digit on is digits: "TTITLE12" gives
    // key "TTITLE" and number 12, while "A1B" stays whole with number -1.
    bool numbered = digit < key.length();
    for (std::size_t i = digit; i < key.length() && numbered; ++i)
        numbered = isDigit(key[i]);
    if (numbered) {
        long long n = 0;
        for (std::size_t i = digit; i < key.length(); ++i)
            n = std::min<long long>(n * 10 + (key[i].GetValue() - '0'), INT_MAX);
        m_key = key.substr(0, digit);
        m_number = int(n);
    } else {
        m_key = key;
    }

    m_value = Unescape(value);
    // rfind splits at the last " / ": "A / B / C" gives artist "A / B" and title "C". Without a
    // separator the artist part stays empty.
    const std::size_t split = m_value.rfind(" / ");
    if (split != wxString::npos) {
        m_artistPart = m_value.substr(0, split);
        m_titlePart = m_value.substr(split + 3);
    } else {
        m_titlePart = m_value;
    }
    return true;
}

bool XmcdReader::expect(const wxString& key, bool advance, wxString& value)
{
    if (advance)
        next();
    // value is written only on a match; with advance false the current field is checked again.
    if (m_key != key)
        return false;
    value = m_value;
    return true;
}
