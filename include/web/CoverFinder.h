#pragma once

#include "core/CoverClient.h"
#include "web/GivenUpHosts.h"
#include "tags/Cover.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AcousticIdClient;

// Finds the pictures of one file of the open folder, trying the sources in
// turn until one gives at least one picture:
//   1. the picture last.fm named for the file in an earlier identification;
//   2. the cover-product service, searched by artist and album (or title);
//   3. the MusicBrainz release of the file, named by its tag or found by its
//      sound: the product and Discogs references remembered for the release,
//      else the release's relations;
//   4. the Discogs database, searched by artist and album (or title);
//   5. a fresh last.fm identification of the file and its picture.
// Each client but the AcoustID one lives for one step. A failed step falls
// through to the next; only the AcoustID failure is kept (errorText).
//
// Runs on the GUI thread; stop() (from a Stop during a network or tool wait)
// ends the request or tool that is waiting, and the look-up with it: no later
// source is asked and find() returns false.
class CoverFinder : public CoverClient {
public:
    CoverFinder();
    ~CoverFinder() override;
    CoverFinder(const CoverFinder&) = delete;
    CoverFinder& operator=(const CoverFinder&) = delete;

    bool find(std::int32_t fnum) override;
    std::vector<Cover> covers() const override { return m_covers; }
    // Why the file's fingerprint identification failed, when it ran and did.
    const wxString& errorText() const { return m_errorText; }
    // The services the last find reached, and the hosts whose requests got
    // no answer.
    WebReach reach() const override { return m_reach; }
    // A service that could not be reached is asked once in a batch.
    void beginBatch() override;
    void endBatch() override;
    AcousticIdClient& acousticIdClient() { return *m_acousticIdClient; }
    // Ends the running request or tool and the look-up: nothing more is asked.
    void stop() override;

    // The factory the program installs for CoverClient::Create.
    static std::unique_ptr<CoverClient> Make();

private:
    bool findLastfmPicture(std::int32_t fnum);
    bool findByProductSearch(std::int32_t fnum);
    // The release of the file: its tag's MusicBrainz album id, else the
    // release the AcoustID identification matched; empty when none.
    wxString findReleaseId(std::int32_t fnum);
    // The release's remembered references, else its MusicBrainz relations.
    bool findByRelease(std::int32_t fnum);
    bool findByCoverIdCache(const wxString& releaseId);
    bool findByMusicBrainz(const wxString& releaseId);
    bool findByDiscogsSearch(std::int32_t fnum);
    bool findByLastfmIdentify(std::int32_t fnum);
    // The search of a cover client by the file's names; no request for a file
    // without artist, or without album and title.
    template <class Client>
    bool findBySearch(std::int32_t fnum);
    // Artist and album (the title when the album is empty); false when the
    // artist is empty or both album and title are.
    static bool searchNames(std::int32_t fnum, wxString& artist, wxString& albumOrTitle);
    // Notes what a source's client met: an answer (found, a failure without
    // reason, an answer it could not read) or a failure of host's requests,
    // with the client's text.
    void noteReach(bool found, const wxString& errorText, const wxString& parseErrorText, const wxString& host);
    // Takes found when it holds a picture.
    bool take(const std::vector<Cover>& found);

    wxString m_errorText;
    std::vector<Cover> m_covers;
    std::unique_ptr<AcousticIdClient> m_acousticIdClient;
    // Stops the client of the running step that can be stopped; empty
    // between such steps.
    std::function<void()> m_stopStep;
    // stop() came during the running find().
    bool m_stopped = false;
    WebReach m_reach;
    std::unique_ptr<GivenUpHosts::Scope> m_batch;
};
