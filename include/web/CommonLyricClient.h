#pragma once

#include "core/LyricClient.h"
#include "web/GivenUpHosts.h"

#include <memory>

class LyricSiteClient;

// The lyrics look-up of the program: the lyrics cache first, then the lyrics
// sites in turn (LetsSingIt, the search site, LyricWiki) until one finds the
// file's lyrics. What a site finds is kept in the cache under the file's
// artist and title; so is LyricWiki's answer that it has none, when every
// site answered and the user did not stop the look-up, so that the sites are
// not asked again for that pair.
class CommonLyricClient : public LyricClient {
public:
    CommonLyricClient();
    ~CommonLyricClient() override;

    wxString getLyrics(std::int32_t fnum) override;
    // The failure of the site asked last; empty when none was asked yet.
    wxString errorText() const override;
    // Stops the site being asked and every later one.
    void stop() override;
    WebReach reach() const override { return m_reach; }
    // A site that could not be reached is asked once in a batch.
    void beginBatch() override;
    void endBatch() override;

private:
    // Asks a new site client of type T, which becomes m_client.
    template <typename T>
    wxString ask(std::int32_t fnum);

    std::unique_ptr<LyricSiteClient> m_client;
    bool m_stopped = false;
    // A site of the current look-up got no answer.
    bool m_failed = false;
    WebReach m_reach;
    std::unique_ptr<GivenUpHosts::Scope> m_batch;
};
