#pragma once

#include "web/LyricsHtml.h"
#include "web/LyricSiteClient.h"

// The lyrics of a file from the lyrics search site: first the song's page at
// the address the site builds from artist and title, then its search by
// title. The result is headed by the names as the site writes them when the
// search found the song.
class AzlyricClient : public LyricSiteClient {
public:
    AzlyricClient();

    wxString getLyrics(std::int32_t fnum) override;

    // The name of a page of the site for a text: " " and "'" become "-", ","
    // is dropped.
    static wxString PageName(const wxString& text);
    // The lyrics block of a song's page as text; empty without one.
    static wxString PageLyrics(const wxString& page);

    const LyricsHtml::Entries& entries() const { return m_entries; }

private:
    wxString userAgent() const override;
    wxString fetchLyrics(const wxString& path);
    wxString directPage();
    wxString search();

    wxString m_artist;
    wxString m_title;
    LyricsHtml::Entries m_entries;
};
