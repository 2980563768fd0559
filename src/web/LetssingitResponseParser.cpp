/*
 * Extracts from a fetched page either the lyrics text or the song link of a search result row. The
 * lyrics get an "artist: title" heading when the page labels both. songUrl keeps the parsed rows
 * in m_entries.
 */
#include "web/LetssingitResponseParser.h"

wxString LetssingitResponseParser::lyrics() const
{
    wxString inner;
    if (!LyricsHtml::Between(m_page, "div", "id", "lyrics", "</DIV>", inner))
        return wxString();
    const wxString text = LyricsHtml::ToText(inner);
    // A page with an empty lyrics block found no lyrics: its names alone are
    // no result.
    if (text.empty())
        return wxString();

    const wxString songTitle = LyricsHtml::RemoveTags(LyricsHtml::LabelledCell(m_page, "Title"));
    const wxString artistName = LyricsHtml::RemoveTags(LyricsHtml::LabelledCell(m_page, "Artist"));
    if (songTitle.empty() || artistName.empty())
        return text;
    // With both names present, the result reads "Artist: Title", two blank lines, then the text.
    return artistName + ": " + songTitle + "\n\n\n" + text;
}

wxString LetssingitResponseParser::songUrl(const wxString& artist, const wxString& title)
{
    wxString rows;
    if (!LyricsHtml::Between(m_page, "table", "class", "data_list", "</TABLE>", rows))
        return wxString();
    // ParseEntries skips the first row as a header and reads artist from the first data cell and
    // song from the second.
    m_entries = LyricsHtml::ParseEntries(rows, "<TR", "<TD", LyricsHtml::Columns::ArtistThenSong);
    const SearchEntry* entry = LyricsHtml::FindEntry(m_entries, artist, title);
    return entry ? entry->songUrl : wxString();
}
