#pragma once

#include "web/LyricSiteClient.h"

class wxXmlDocument;

// The lyrics of a file from the LyricWiki XML interface: the names as the
// site writes them, the lyrics and the address of the song's page.
class LyricwikiClient : public LyricSiteClient {
public:
    LyricwikiClient();

    wxString getLyrics(std::int32_t fnum) override;

    // The text of an answer; empty when it found no lyrics.
    static wxString AnswerText(const wxXmlDocument& answer);

private:
    wxString userAgent() const override;
};
