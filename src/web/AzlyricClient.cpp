/*
 * Fetches lyrics for file fnum from one lyrics site. getLyrics reads the file's artist and title,
 * tries the page address built from them, and falls back to the site's search when that page gives
 * no text. Both routes read pages in the legacy charset and cut the lyrics out of the songlyrics
 * div. A search hit replaces m_artist and m_title with the site's own names, which then head the
 * returned text.
 */
#include "web/AzlyricClient.h"

#include "tags/LegacyConv.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"


AzlyricClient::AzlyricClient() : LyricSiteClient(WebConfig::Get().value(WebConfig::AzlyricsHost)) {}

wxString AzlyricClient::userAgent() const
{
    return WebConfig::Get().value(WebConfig::AzlyricsUserAgent);
}

// Spaces and apostrophes become hyphens and commas vanish, so "Don't Stop, Now" becomes
// "Don-t-Stop-Now".
wxString AzlyricClient::PageName(const wxString& text)
{
    wxString name = text;
    name.Replace(" ", "-");
    name.Replace("'", "-");
    name.Replace(",", "");
    return name;
}

wxString AzlyricClient::PageLyrics(const wxString& page)
{
    const wxString marker = "<div id=\"songlyrics\">";
    const size_t start = page.find(marker);
    if (start == wxString::npos)
        return wxString();
    // The lyrics end at the first closing div after the marker; a page lacking either gives empty
    // text, which callers take as no lyrics.
    const size_t end = page.find("</div>", start + marker.length());
    if (end == wxString::npos)
        return wxString();
    return LyricsHtml::ToText(page.substr(start + marker.length(), end - start - marker.length()));
}

wxString AzlyricClient::fetchLyrics(const wxString& path)
{
    // The site writes its pages in the legacy single-byte charset.
    wxString page;
    return request(path, LegacyConv::Get(), page) ? PageLyrics(page) : wxString();
}

wxString AzlyricClient::directPage()
{
    return fetchLyrics(wxString::Format("/lyrics/%s/%s.html", UrlEncode(PageName(m_artist)),
                                        UrlEncode(PageName(m_title))));
}

wxString AzlyricClient::search()
{
    wxString page;
    // The search goes by title alone; the artist only picks among the results.
    if (!request(wxString::Format("/search.php?q=%s&t=1", UrlEncode(m_title)), LegacyConv::Get(), page))
        return wxString();
    const wxString table = LyricsHtml::TitledTable(page, "Search Results");
    if (table.empty())
        return wxString();
    m_entries = LyricsHtml::ParseEntries(table, "<tr", "<td", LyricsHtml::Columns::SongThenArtist);
    const SearchEntry* entry = LyricsHtml::FindEntry(m_entries, m_artist, m_title);
    if (!entry)
        return wxString();
    m_artist = entry->artistName;
    m_title = entry->songTitle;
    // An empty path ends the search with no text, and no second page is fetched.
    const wxString path = answerPath(entry->songUrl);
    return path.empty() ? wxString() : fetchLyrics(path);
}

wxString AzlyricClient::getLyrics(std::int32_t fnum)
{
    begin();
    if (!Names(fnum, m_artist, m_title))
        return wxString();
    wxString text = directPage();
    if (text.empty())
        text = search();
    if (text.empty())
        return wxString();
    // The result is "Artist: Title", two blank lines, then the lyrics.
    return m_artist + ": " + m_title + "\n\n\n" + text;
}
