#pragma once

#include "web/LyricSiteClient.h"

// The lyrics of a file from the LetsSingIt site: its search by artist and
// title, then the page of the matching song when the search page does not
// show the lyrics itself.
class LetssingitClient : public LyricSiteClient {
public:
    LetssingitClient();

    wxString getLyrics(std::int32_t fnum) override;

private:
    void setHeaders() override;
    wxString userAgent() const override;
    // The page at path; a redirection (301) is followed once. Empty on failure.
    wxString fetch(const wxString& path);
};
