/*
 * Turns the HTML of lyrics pages into plain text and finds pieces of such pages. ToText picks one
 * of two white-space treatments by whether the block has self-closed break tags, then removes tags
 * and decodes character references. Between, LabelledCell, TitledTable and LinkText search an
 * ASCII-lower-cased copy of the page that keeps every character at its index, so positions found
 * there cut the original text. Elements, CellText and CellUrl split a result table into rows and
 * cells. ParseEntries turns these into SearchEntry objects, which FindEntry compares by their
 * normalized names.
 */
#include "web/LyricsHtml.h"

#include "core/Utilities.h"

#include <wx/regex.h>

#include <algorithm>
#include <string>

namespace {

bool isSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The length of a break tag closed with a slash ("<br/>", "<br  />") at pos;
// 0 when there is none.
size_t breakTagAt(const wxString& text, size_t pos)
{
    if (text.compare(pos, 3, "<br") != 0)
        return 0;
    size_t i = pos + 3;
    while (i < text.length() && isSpace(text[i]))
        ++i;
    // For "<br />" at 0, i moves from 3 past the space to 4, "/>" stands there, and the length is
    // 6. A plain "<br>" without slash gives 0.
    return text.compare(i, 2, "/>") == 0 ? i + 2 - pos : 0;
}

bool hasBreakTag(const wxString& text)
{
    // Searching on from pos + 1 passes over a "<br" that is not a closed break, such as "<br>".
    for (size_t pos = text.find("<br"); pos != wxString::npos; pos = text.find("<br", pos + 1))
        if (breakTagAt(text, pos) > 0)
            return true;
    return false;
}

// Runs of white space as one space, then the breaks as newlines.
wxString breaksToLines(const wxString& html)
{
    wxString spaced;
    spaced.reserve(html.length());
    for (size_t i = 0; i < html.length(); ++i) {
        if (isSpace(html[i])) {
            // Only the first of a run of white space becomes a space, so "a \n\t b" becomes "a b".
            if (i == 0 || !isSpace(html[i - 1]))
                spaced += ' ';
        } else {
            spaced += html[i];
        }
    }
    wxString out;
    out.reserve(spaced.length());
    // Collapsing first turns the page's own line ends into spaces, so the only newlines in the
    // result come from break tags.
    for (size_t i = 0; i < spaced.length();) {
        const size_t tag = breakTagAt(spaced, i);
        if (tag > 0) {
            out += '\n';
            i += tag;
        } else {
            out += spaced[i++];
        }
    }
    return out;
}

// Without the spaces next to a line break: the white space of the page
// around a break tag became a space, which would start or end a line.
wxString trimLines(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        // For "a \n b", the space before the newline is dropped and the one after it is skipped,
        // giving "a\nb".
        if (text[i] == '\n') {
            while (!out.empty() && out.Last() == ' ')
                out.RemoveLast();
            out += '\n';
            while (i + 1 < text.length() && text[i + 1] == ' ')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

wxString shrinkBlanks(const wxString& html)
{
    wxString out;
    out.reserve(html.length());
    for (size_t i = 0; i < html.length(); ++i) {
        const wxUniChar c = html[i];
        // Without break tags, only spaces and tabs collapse; the page's line ends stay as they
        // are.
        const bool blank = c == ' ' || c == '\t';
        if (!blank)
            out += c;
        else if (i == 0 || (html[i - 1] != ' ' && html[i - 1] != '\t'))
            out += ' ';
    }
    return out;
}

const size_t MaxEntityName = 32;

// The character of a reference's body ("amp", "#39", "#x27"); 0 for one that
// is removed.
wxUniChar entityChar(const wxString& body)
{
    // body is never empty here, because DecodeEntities calls this only when entityBodyAt gave a
    // length above 0.
    if (body[0] == '#') {
        const bool hex = body.length() > 1 && (body[1] == 'x' || body[1] == 'X');
        unsigned long code = 0;
        if (!body.Mid(hex ? 2 : 1).ToULong(&code, hex ? 16 : 10))
            return 0;
        // A number must name a code point from 1 to 0x10FFFF outside the surrogates D800 to DFFF.
        // So "#65" and "#x41" give 'A', while "#0" and "#xD800" give 0 and are dropped.
        const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        return valid ? wxUniChar(code) : wxUniChar(0);
    }
    static const struct {
        const char* name;
        char ch;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto& entity : named)
        if (body == entity.name)
            return entity.ch;
    return 0;
}

bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(wxUniChar c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the body of a reference starting at the "&" at pos (without
// "&" and ";"); 0 when no reference starts there.
size_t entityBodyAt(const wxString& text, size_t pos)
{
    const size_t n = text.length();
    size_t i = pos + 1;
    size_t start = i;
    if (i < n && text[i] == '#') {
        const bool hex = i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
        i += hex ? 2 : 1;
        start = i;
        // At most MaxEntityName characters are scanned, so a longer run stops short of its ";" and
        // is no reference.
        while (i < n && i - start < MaxEntityName && (hex ? isHexDigit(text[i]) : isDigit(text[i])))
            ++i;
    } else if (i < n && isLetter(text[i])) {
        while (i < n && i - start < MaxEntityName && (isLetter(text[i]) || isDigit(text[i])))
            ++i;
    }
    // A reference needs at least one character of body and a ";" right after it. "&amp" at the end
    // of the text stays as written, and "&#x27;" gives a body of 4.
    if (i == start || i >= n || text[i] != ';')
        return 0;
    return i - pos - 1;
}

size_t findFrom(const wxString& text, const wxString& what, size_t from)
{
    return from > text.length() ? wxString::npos : text.find(what, from);
}

} // namespace

wxString LyricsHtml::ToText(const wxString& html)
{
    // The test runs on the raw HTML, so one self-closed break anywhere decides the treatment of
    // the whole block.
    const bool breaks = hasBreakTag(html);
    wxString text = breaks ? breaksToLines(html) : shrinkBlanks(html);
    // Tags are removed after the breaks became newlines, and references are decoded after tag
    // removal. This way an encoded "&lt;b&gt;" stays as text.
    text = RemoveTags(text);
    if (breaks)
        text = trimLines(text);
    text.Replace("&#039;", "'");
    text = DecodeEntities(text);
    return text.Trim(true).Trim(false);
}

wxString LyricsHtml::DecodeEntities(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length();) {
        const size_t body = text[i] == '&' ? entityBodyAt(text, i) : 0;
        if (body == 0) {
            out += text[i++];
            continue;
        }
        const wxUniChar ch = entityChar(text.substr(i + 1, body));
        if (ch != 0)
            out += ch;
        // Skips "&", the body and ";": for "&amp;x" the body is 3, so i moves by 5 to "x".
        i += body + 2;
    }
    return out;
}

// Drops everything from a "<" to the next ">", even when it is no tag: "1<2 and 3>2" becomes "12".
// A "<" with no later ">" is kept with the rest of the text.
wxString LyricsHtml::RemoveTags(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    size_t pos = 0;
    while (pos < text.length()) {
        const size_t open = text.find('<', pos);
        const size_t close = open == wxString::npos ? wxString::npos : text.find('>', open + 1);
        if (close == wxString::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        pos = close + 1;
    }
    return out;
}

std::vector<wxString> LyricsHtml::Elements(const wxString& text, const wxString& open)
{
    // For open "<TR" the close is "</TR>"; every search here is case-sensitive.
    const wxString close = "</" + open.Mid(1) + ">";
    std::vector<wxString> found;
    size_t pos = 0;
    while (true) {
        const size_t start = findFrom(text, open, pos);
        // The ">" is searched from three characters after the start, the length of "<TR" and
        // "<TD". The content then runs to the next close, so an element nested inside one of the
        // same name is cut at the inner close.
        const size_t gt = start == wxString::npos ? start : findFrom(text, ">", start + 3);
        const size_t end = gt == wxString::npos ? gt : findFrom(text, close, gt + 1);
        if (end == wxString::npos)
            return found;
        found.push_back(text.substr(gt + 1, end - gt - 1));
        pos = end + close.length();
    }
}

wxString LyricsHtml::CellUrl(const wxString& cell)
{
    // Takes the first double-quoted href value; single-quoted or unquoted values give empty.
    static const wxRegEx href("href\\s*?=\\s*?\"([^\"]+)\"", wxRE_ADVANCED | wxRE_ICASE);
    return Submatch(href, cell);
}

wxString LyricsHtml::CellText(const wxString& cell)
{
    return RemoveTags(LinkText(cell));
}

LyricsHtml::Entries LyricsHtml::ParseEntries(const wxString& table, const wxString& rowOpen,
                                             const wxString& cellOpen, Columns columns)
{
    Entries entries;
    const std::vector<wxString> rows = Elements(table, rowOpen);
    // Row 0 is skipped as a header and cell 0 of each row too. Only cells 1 and 2 are read, so a
    // row with fewer cells still gives an entry with empty fields.
    for (size_t r = 1; r < rows.size(); ++r) {
        auto entry = std::make_shared<SearchEntry>();
        const std::vector<wxString> cells = Elements(rows[r], cellOpen);
        for (size_t c = 1; c < cells.size() && c < 3; ++c) {
            // With ArtistThenSong, cell 1 gives the artist name and link and cell 2 the song; with
            // any other order the two swap.
            const bool artistCell = (c == 1) == (columns == Columns::ArtistThenSong);
            (artistCell ? entry->artistName : entry->songTitle) = CellText(cells[c]);
            (artistCell ? entry->artistUrl : entry->songUrl) = CellUrl(cells[c]);
        }
        entries.push_back(entry);
    }
    return entries;
}

const SearchEntry* LyricsHtml::FindEntry(const Entries& entries, const wxString& artist, const wxString& title)
{
    // A name longer than any real one matches nothing.
    const auto tooLong = [](const wxString& name) { return name.length() > MaxMatchingLength; };
    if (tooLong(artist) || tooLong(title))
        return nullptr;
    // Both sides go through NormalizeForMatching, and the first entry matching both names wins.
    const wxString wantedArtist = NormalizeForMatching(artist);
    const wxString wantedTitle = NormalizeForMatching(title);
    for (const auto& entry : entries)
        if (!tooLong(entry->artistName) && !tooLong(entry->songTitle) &&
            NormalizeForMatching(entry->artistName) == wantedArtist &&
            NormalizeForMatching(entry->songTitle) == wantedTitle)
            return entry.get();
    return nullptr;
}

wxString LyricsHtml::Submatch(const wxRegEx& re, const wxString& text, size_t index)
{
    size_t start = 0;
    size_t length = 0;
    // A start of size_t(-1) is treated like no match and gives empty.
    if (!re.IsValid() || !re.Matches(text) || !re.GetMatch(&start, &length, index) || start == size_t(-1))
        return wxString();
    return text.substr(start, length);
}

namespace {

// A copy with the ASCII letters in lower case and every other character
// kept, so that positions stay the same.
std::string asciiLower(const wxString& text)
{
    std::string lower(text.length(), ' ');
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar::value_type c = text[i].GetValue();
        // Every non-ASCII character becomes the single byte 0x80, which matches no ASCII pattern,
        // so each index here is the index of the same character in the original.
        lower[i] = c >= 0x80 ? '\x80' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
    }
    return lower;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The end of "NAME\s*=\s*VALUE" at pos; npos when it does not stand there.
size_t attributeEnd(const std::string& lower, size_t pos, const std::string& name, const std::string& value)
{
    if (lower.compare(pos, name.size(), name) != 0)
        return std::string::npos;
    size_t i = pos + name.size();
    while (i < lower.size() && isBlank(lower[i]))
        ++i;
    if (i >= lower.size() || lower[i] != '=')
        return std::string::npos;
    ++i;
    while (i < lower.size() && isBlank(lower[i]))
        ++i;
    // For name "id" and value "lyrics", "id = lyrics" ends just after "lyrics". The value is
    // matched as a prefix, so "id=lyricsbox" ends at the same place.
    return lower.compare(i, value.size(), value) == 0 ? i + value.size() : std::string::npos;
}

// The first "NAME\s*=\s*VALUE" starting at from or later and ending at or
// before to; its end, or npos.
size_t findAttribute(const std::string& lower, size_t from, size_t to, const std::string& name,
                     const std::string& value)
{
    // Only the tag itself is searched: a search to the end of the page for
    // every tag would cost time in the square of the page.
    const auto limit = lower.begin() + std::min(to, lower.size());
    // Each hit of the name not followed by "=" and the value is passed by one character. A match
    // must end at or before to, and to = npos allows any end.
    for (size_t from_ = from; from_ < lower.size() && lower.begin() + from_ < limit;) {
        const auto found = std::search(lower.begin() + from_, limit, name.begin(), name.end());
        if (found == limit)
            break;
        const size_t pos = size_t(found - lower.begin());
        const size_t end = attributeEnd(lower, pos, name, value);
        if (end != std::string::npos && end <= to)
            return end;
        from_ = pos + 1;
    }
    return std::string::npos;
}

} // namespace

bool LyricsHtml::Between(const wxString& text, const char* tag, const char* name, const char* value,
                         const wxString& closing, wxString& inner)
{
    // The first opening tag starts the match whatever follows it: a later one
    // could only find the same attribute and ">".
    const std::string lower = asciiLower(text);
    const std::string open = std::string("<") + tag;
    const size_t start = lower.find(open);
    const size_t attribute =
        start == std::string::npos ? start : findAttribute(lower, start + open.size(), std::string::npos, name, value);
    const size_t gt = attribute == std::string::npos ? attribute : lower.find('>', attribute);
    // The closing text is searched case-sensitively in the original, so "</DIV>" does not find
    // "</div>".
    const size_t end = gt == std::string::npos ? gt : text.find(closing, gt + 1);
    if (end == wxString::npos)
        return false;
    inner = text.substr(gt + 1, end - gt - 1);
    return true;
}

// Finds a cell whose content is exactly the label, in any case, followed directly by another cell.
// For "<td>Title</td><td>Song</td>" and label "Title", the result is "Song".
wxString LyricsHtml::LabelledCell(const wxString& text, const wxString& label)
{
    const std::string lower = asciiLower(text);
    const std::string middle = asciiLower(label) + "</td><td";
    for (size_t td = lower.find("<td"); td != std::string::npos; td = lower.find("<td", td + 1)) {
        const size_t first = lower.find_first_of("<>", td + 3);
        // A "<" before the expected ">" means the tag is not closed there, and this cell is passed
        // over.
        if (first == std::string::npos || lower[first] != '>' || lower.compare(first + 1, middle.size(), middle) != 0)
            continue;
        const size_t second = lower.find_first_of("<>", first + 1 + middle.size());
        if (second == std::string::npos || lower[second] != '>')
            continue;
        // A later cell would end at or after this one's end: without an end
        // here there is none.
        const size_t end = lower.find("</td>", second + 2);
        if (end == std::string::npos)
            return wxString();
        return text.substr(second + 1, end - second - 1);
    }
    return wxString();
}

wxString LyricsHtml::TitledTable(const wxString& text, const wxString& title)
{
    const std::string lower = asciiLower(text);
    const std::string value = "\"" + asciiLower(title) + "\"";
    for (size_t table = lower.find("<table"); table != std::string::npos; table = lower.find("<table", table + 1)) {
        const size_t gt = lower.find_first_of("<>", table + 6);
        // With no "<" or ">" after a "<table", no complete table can follow, so the search ends.
        if (gt == std::string::npos)
            return wxString();
        // The title attribute is looked for only inside this opening tag, and the quotes are part
        // of the value, so title="x" matches but title="xy" does not.
        if (lower[gt] != '>' || findAttribute(lower, table + 7, gt, "title", value) == std::string::npos)
            continue;
        const size_t end = lower.find("</table>", gt + 2);
        if (end == std::string::npos)
            return wxString();
        return text.substr(gt + 1, end - gt - 1);
    }
    return wxString();
}

wxString LyricsHtml::LinkText(const wxString& text)
{
    const std::string lower = asciiLower(text);
    for (size_t a = lower.find("<a"); a != std::string::npos; a = lower.find("<a", a + 1)) {
        const size_t gt = lower.find('>', a + 2);
        if (gt == std::string::npos)
            return wxString();
        // A bare "<a>", with nothing before its ">", is passed over.
        if (gt == a + 2)
            continue;
        const size_t end = lower.find("</a>", gt + 2);
        if (end == std::string::npos)
            return wxString();
        return text.substr(gt + 1, end - gt - 1);
    }
    return wxString();
}
