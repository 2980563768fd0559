#pragma once

#include "web/LyricsHtml.h"
#include "web/SearchEntry.h"

#include <wx/string.h>

// One page of the LetsSingIt site: a song's page with its lyrics block, or a
// search page with its result table (a search that finds one song may show
// its lyrics at once).
class LetssingitResponseParser {
public:
    using SearchEntry = ::SearchEntry;

    explicit LetssingitResponseParser(const wxString& page) : m_page(page) {}

    // The lyrics of the page, headed by "artist: title" and two blank lines
    // when the page names both; empty when it holds no lyrics.
    wxString lyrics() const;
    // The address of the first song of the result table whose artist and
    // title match; empty when none does or the page has no table.
    wxString songUrl(const wxString& artist, const wxString& title);

    const LyricsHtml::Entries& entries() const { return m_entries; }

private:
    wxString m_page;
    LyricsHtml::Entries m_entries;
};
