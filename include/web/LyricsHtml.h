#pragma once

#include "web/SearchEntry.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class wxRegEx;

// What the lyrics clients read out of the sites' HTML pages: the lyrics block
// as plain text and the rows of a search-result table. Every operation works on
// a page already fetched (at most the size HttpClient allows) and costs time in
// proportion to it.
class LyricsHtml {
public:
    using Entries = std::vector<std::shared_ptr<SearchEntry>>;
    // Which of the second and third cell of a result row holds the artist.
    enum class Columns { ArtistThenSong, SongThenArtist };

    // The text of an HTML fragment. When it holds a break tag closed with a
    // slash ("<br/>", "<br />"), every run of white space becomes one space and
    // each such break a newline; otherwise runs of spaces and tabs shrink to
    // one space and the newlines stay. Then the tags are removed, the
    // character references decoded (DecodeEntities) and the ends trimmed.
    static wxString ToText(const wxString& html);
    // Decodes each character reference alone: "&#39;", "&#x27;" and the
    // entities amp, lt, gt, quot, apos and nbsp (a space); any other named
    // entity is removed. An "&" that starts no reference stays.
    static wxString DecodeEntities(const wxString& text);
    // Removes everything from each "<" to the next ">".
    static wxString RemoveTags(const wxString& text);

    // The contents of the elements of text opened by open ("<TR") and closed by
    // "</" + the tag name + ">": each starts behind the first ">" found from 3
    // characters past the opening, and the next is searched behind the closing.
    static std::vector<wxString> Elements(const wxString& text, const wxString& open);
    // The address of a cell's link; empty without one.
    static wxString CellUrl(const wxString& cell);
    // The text of a cell's link without tags; empty without a link.
    static wxString CellText(const wxString& cell);
    // The rows of a result table after its header row, with the cells opened by
    // cellOpen. Every row gives an entry, complete or not.
    static Entries ParseEntries(const wxString& table, const wxString& rowOpen, const wxString& cellOpen,
                                Columns columns);
    // The first entry whose artist and title match (NormalizeForMatching);
    // null when none does.
    static const SearchEntry* FindEntry(const Entries& entries, const wxString& artist, const wxString& title);

    // The markers below are found without regard to ASCII case, as the
    // patterns in their comments would find them; \s is white space. Each
    // search takes time in proportion to the page, however the page is made.

    // Submatch index of re in text; empty without a match.
    static wxString Submatch(const wxRegEx& re, const wxString& text, size_t index = 1);
    // The text between the first match of "<TAG.*?NAME\s*?=\s*?VALUE.*?>"
    // (tag, name and value in lower case) and the next closing (exact case);
    // false when either is missing.
    static bool Between(const wxString& text, const char* tag, const char* name, const char* value,
                        const wxString& closing, wxString& inner);
    // Submatch 1 of "<TD[^<>]*?>LABEL</TD><TD[^<>]*?>(.+?)</TD>"; empty
    // without a match.
    static wxString LabelledCell(const wxString& text, const wxString& label);
    // Submatch 1 of "<table[^<>]+?title\s*?=\s*?\"TITLE\"[^<>]*?>(.+?)</table>";
    // empty without a match.
    static wxString TitledTable(const wxString& text, const wxString& title);
    // Submatch 1 of "<a[^>]+>(.+?)</a>"; empty without a match.
    static wxString LinkText(const wxString& text);
};
