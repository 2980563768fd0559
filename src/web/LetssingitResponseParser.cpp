#include "web/LetssingitResponseParser.h"

#include <wx/regex.h>

namespace {

// A name of the song's information table ("Title", "Artist"), without tags.
wxString infoCell(const wxRegEx& re, const wxString& page)
{
    return LyricsHtml::RemoveTags(LyricsHtml::Submatch(re, page));
}

} // namespace

wxString LetssingitResponseParser::lyrics() const
{
    static const wxRegEx block("<DIV.*?id\\s*?=\\s*?lyrics.*?>", wxRE_ADVANCED | wxRE_ICASE);
    wxString inner;
    if (!LyricsHtml::Between(block, "</DIV>", m_page, inner))
        return wxString();
    const wxString text = LyricsHtml::ToText(inner);
    // A page with an empty lyrics block found no lyrics: its names alone are
    // no result.
    if (text.empty())
        return wxString();

    static const wxRegEx title("<TD[^<>]*?>Title</TD><TD[^<>]*?>(.+?)</TD>", wxRE_ADVANCED | wxRE_ICASE);
    static const wxRegEx artist("<TD[^<>]*?>Artist</TD><TD[^<>]*?>(.+?)</TD>", wxRE_ADVANCED | wxRE_ICASE);
    const wxString songTitle = infoCell(title, m_page);
    const wxString artistName = infoCell(artist, m_page);
    if (songTitle.empty() || artistName.empty())
        return text;
    return artistName + ": " + songTitle + "\n\n\n" + text;
}

wxString LetssingitResponseParser::songUrl(const wxString& artist, const wxString& title)
{
    static const wxRegEx table("<TABLE.*?class\\s*?=\\s*?data_list.*?>", wxRE_ADVANCED | wxRE_ICASE);
    wxString rows;
    if (!LyricsHtml::Between(table, "</TABLE>", m_page, rows))
        return wxString();
    m_entries = LyricsHtml::ParseEntries(rows, "<TR", "<TD", LyricsHtml::Columns::ArtistThenSong);
    const SearchEntry* entry = LyricsHtml::FindEntry(m_entries, artist, title);
    return entry ? entry->songUrl : wxString();
}
