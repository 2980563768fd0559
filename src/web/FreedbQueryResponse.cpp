/*
 * Parses a freedb query answer into four parallel lists of category, disc id, artist and album,
 * one entry per match. A status line with code 200 holds one exact match, 202 means no match, and
 * 211 is followed by match lines up to a "." line. Any other code, or any bad 211 line, marks the
 * answer as an error.
 */
#include "web/FreedbQueryResponse.h"

#include "web/XmcdReader.h"

#include <cstdlib>

namespace {

// ASCII-only tests, independent of the locale, so that non-Latin letters never count as category
// or id characters.
bool isAlnum(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isXdigit(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The end of the run of characters accepted by test from i.
template <class Test>
std::size_t runEnd(const wxString& s, std::size_t i, Test test)
{
    while (i < s.length() && test(s[i]))
        ++i;
    return i;
}

} // namespace

// Reads only the first three characters: "211 close matches" gives 211. Text that starts with no
// digits still returns true with code 0, which the constructor then rejects as an error.
bool FreedbQueryResponse::StatusCode(const wxString& text, int& code)
{
    if (text.length() < 3)
        return false;
    const wxString head = text.substr(0, 3);
    code = int(std::strtol(head.ToAscii(), nullptr, 10));
    return true;
}

FreedbQueryResponse::FreedbQueryResponse(const wxString& text)
{
    if (!StatusCode(text, m_code)) {
        m_error = true;
        return;
    }
    switch (m_code) {
    case 200:
        // "200 category discid artist / title": a status line that does not
        // read so is no match, not an error.
        if (runEnd(text, 0, [](wxUniChar c) { return c >= '0' && c <= '9'; }) >= 3 && text.length() > 3 &&
            text[3] == ' ')
            addMatch(text.substr(4));
        break;
    case 202:
        break;
    case 211: {
        const std::vector<wxString> lines = XmcdReader::SplitLines(text);
        // Index 0 is the status line; the match list ends at a "." line or at the end of the text.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i] == ".")
                break;
            // A single malformed line discards all matches read so far and marks the whole answer
            // as an error.
            if (!addMatch(lines[i])) {
                m_categories.clear();
                m_discIds.clear();
                m_artists.clear();
                m_albums.clear();
                m_error = true;
                break;
            }
        }
        break;
    }
    default:
        m_error = true;
    }
}

// For example, "rock 7a0b8c09 Artist / Album" gives the category "rock", the id "7a0b8c09", the
// artist "Artist" and the album "Album". The id must be 2 to 8 hex digits followed by a space.
bool FreedbQueryResponse::addMatch(const wxString& line)
{
    const std::size_t catEnd = runEnd(line, 0, isAlnum);
    if (catEnd == 0 || catEnd >= line.length() || line[catEnd] != ' ')
        return false;
    const std::size_t idStart = catEnd + 1;
    const std::size_t idEnd = runEnd(line, idStart, isXdigit);
    if (idEnd - idStart < 2 || idEnd - idStart > 8 || idEnd >= line.length() || line[idEnd] != ' ')
        return false;
    // The artist holds no "/": it ends at the first one, which must stand
    // between spaces; the title ends before the next "/" or line end.
    const std::size_t artistStart = idEnd + 1;
    const std::size_t slash = line.find('/', artistStart);
    // slash < artistStart + 2 rejects an empty artist, since at least one character and a space
    // must come before the slash.
    if (slash == wxString::npos || slash < artistStart + 2 || line[slash - 1] != ' ' ||
        slash + 1 >= line.length() || line[slash + 1] != ' ')
        return false;
    const std::size_t titleStart = slash + 2;
    const std::size_t titleEnd =
        runEnd(line, titleStart, [](wxUniChar c) { return c != '/' && c != '\r' && c != '\n'; });
    if (titleEnd == titleStart)
        return false;
    m_categories.push_back(line.substr(0, catEnd));
    m_discIds.push_back(line.substr(idStart, idEnd - idStart));
    m_artists.push_back(line.substr(artistStart, slash - 1 - artistStart));
    m_albums.push_back(line.substr(titleStart, titleEnd - titleStart));
    return true;
}
