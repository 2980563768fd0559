#include "web/CoverFinder.h"

#include "core/FilesChanger.h"
#include "core/PerFileCache.h"
#include "web/AcousticIdClient.h"
#include "web/AmazonClient.h"
#include "web/AnswerUrl.h"
#include "web/CoverIdCache.h"
#include "web/DiscogsClient.h"
#include "web/FingerprintCaches.h"
#include "web/HttpClient.h"
#include "web/ImageCache.h"
#include "web/ImageDownloader.h"
#include "web/LastfmClient.h"
#include "web/MusicBrainzClient.h"
#include "web/ReadResponse.h"
#include "web/ScopedStop.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include <functional>

namespace {

// The picture cache's source of the pictures last.fm named.
const char* const LastfmSource = "lf";

// The host a search client asks.
wxString hostOf(const AmazonClient&)
{
    return WebConfig::Get().value(WebConfig::AmazonHost);
}

wxString hostOf(const DiscogsClient&)
{
    return WebConfig::Get().value(WebConfig::DiscogsHost);
}

} // namespace

CoverFinder::CoverFinder() : m_acousticIdClient(std::make_unique<AcousticIdClient>()) {}

CoverFinder::~CoverFinder() = default;

std::unique_ptr<CoverClient> CoverFinder::Make()
{
    return std::make_unique<CoverFinder>();
}

void CoverFinder::stop()
{
    m_stopped = true;
    m_acousticIdClient->stop();
    if (m_stopStep)
        m_stopStep();
}

bool CoverFinder::find(std::int32_t fnum)
{
    // Whatever the look-up fetched is on disk when it ends, not only when the
    // window closes.
    struct WriteCachesAtEnd {
        ~WriteCachesAtEnd() { WebCaches::WriteAll(); }
    } atEnd;
    m_errorText.clear();
    m_covers.clear();
    m_stopped = false;
    m_reach = WebReach();
    // A service that could not be reached is not asked again in this
    // look-up.
    const GivenUpHosts::Scope lookUp;
    const std::function<bool()> sources[] = {
        [&] { return findLastfmPicture(fnum); },   [&] { return findByProductSearch(fnum); },
        [&] { return findByRelease(fnum); },       [&] { return findByDiscogsSearch(fnum); },
        [&] { return findByLastfmIdentify(fnum); },
    };
    for (const auto& source : sources) {
        const bool found = source();
        // After a Stop no later source is asked: the user waits for the window
        // to close, not for the time-outs of every service.
        if (m_stopped) {
            m_covers.clear();
            return false;
        }
        if (found)
            return true;
    }
    return false;
}

bool CoverFinder::findByRelease(std::int32_t fnum)
{
    const wxString releaseId = findReleaseId(fnum);
    if (releaseId.empty() || m_stopped)
        return false;
    return findByCoverIdCache(releaseId) || (!m_stopped && findByMusicBrainz(releaseId));
}

void CoverFinder::noteReach(bool found, const wxString& errorText, const wxString& parseErrorText,
                            const wxString& host)
{
    // A stopped request says nothing of its service.
    if (m_stopped)
        return;
    if (found || errorText.empty() || errorText == parseErrorText) {
        m_reach.answered();
        return;
    }
    // Every message names the server the same way; a client's text that does
    // not name it (a picture refused for its size) gets the name added.
    const wxString name = HttpClient::HostName(host);
    m_reach.failed(name, errorText.Contains(name) ? errorText : errorText + " (" + name + ")");
}

void CoverFinder::beginBatch()
{
    m_batch = std::make_unique<GivenUpHosts::Scope>();
}

void CoverFinder::endBatch()
{
    m_batch.reset();
}

bool CoverFinder::take(const std::vector<Cover>& found)
{
    // A source that gave no picture counts as failed, so that the next one is
    // tried.
    if (found.empty())
        return false;
    m_covers.insert(m_covers.end(), found.begin(), found.end());
    return true;
}

bool CoverFinder::findLastfmPicture(std::int32_t fnum)
{
    if (!isLastfmClientAvailable() || !fpcache::has<LastfmCache>(fnum, fpcache::LastfmTitle))
        return false;
    const wxString url = fpcache::get<LastfmCache>(fnum)[fpcache::LastfmImageUrl];
    if (url.empty())
        return false;
    ImageCache& cache = ImageCache::Get();
    cache.ensureLoaded();
    if (cache.exist(url, LastfmSource) && take(cache.get(LastfmSource, url)))
        return true;
    ImageDownloader downloader;
    {
        const ScopedStop running(m_stopStep, downloader);
        const bool downloaded = downloader.download(url);
        AnswerUrl address;
        noteReach(downloaded, downloader.errorText(), wxString(), address.parse(url) ? address.host() : url);
        if (!downloaded)
            return false;
    }
    Cover cover = downloader.cover();
    cover.setPictureType(0);
    m_covers.push_back(cover);
    cache.set(LastfmSource, url, m_covers);
    return true;
}

bool CoverFinder::searchNames(std::int32_t fnum, wxString& artist, wxString& albumOrTitle)
{
    const FilesChanger* changer = FilesChanger::Instance();
    if (!changer->file(fnum))
        return false;
    albumOrTitle = changer->get(fnum, MP3FieldCode::Album);
    if (albumOrTitle.empty())
        albumOrTitle = changer->get(fnum, MP3FieldCode::Title);
    artist = changer->get(fnum, MP3FieldCode::Artist);
    // The search caches keep no answer for an empty name: such a search
    // would go out again at every look-up.
    return !albumOrTitle.empty() && !artist.empty();
}

template <class Client>
bool CoverFinder::findBySearch(std::int32_t fnum)
{
    wxString artist, albumOrTitle;
    if (!searchNames(fnum, artist, albumOrTitle))
        return false;
    Client client;
    const ScopedStop running(m_stopStep, client);
    const bool found = client.search(artist, albumOrTitle);
    noteReach(found, client.errorText(), Client::ParseErrorText, hostOf(client));
    return found && take(client.covers());
}

bool CoverFinder::findByProductSearch(std::int32_t fnum)
{
    return findBySearch<AmazonClient>(fnum);
}

wxString CoverFinder::findReleaseId(std::int32_t fnum)
{
    const FilesChanger* changer = FilesChanger::Instance();
    if (!changer->file(fnum))
        return wxString();
    const wxString tagged = changer->getMusicBrainzAlbumId(fnum);
    if (!tagged.empty())
        return tagged;
    const bool identified = m_acousticIdClient->identify(fnum);
    noteReach(identified, m_acousticIdClient->errorText(), wxString(),
              WebConfig::Get().value(WebConfig::AcoustIdHost));
    if (!identified) {
        // A failed identification names no release: pictures of a release
        // that did not match the file are never fetched.
        m_errorText = m_acousticIdClient->errorText();
        return wxString();
    }
    return m_acousticIdClient->releaseId();
}

bool CoverFinder::findByCoverIdCache(const wxString& releaseId)
{
    CoverIdCache& cache = CoverIdCache::Get();
    cache.ensureLoaded();
    if (!cache.exist(releaseId))
        return false;
    const CoverIdEntry entry = cache.get(releaseId);
    if (!entry.productItemId.empty()) {
        AmazonClient client;
        const ScopedStop running(m_stopStep, client);
        const bool found = client.lookup(entry.productItemId);
        noteReach(found, client.errorText(), AmazonClient::ParseErrorText,
                  WebConfig::Get().value(WebConfig::AmazonHost));
        if (found && take(client.covers()))
            return true;
    }
    if (!entry.discogsRelease.empty() && !m_stopped) {
        DiscogsClient client;
        const ScopedStop running(m_stopStep, client);
        const bool found = client.release(entry.discogsRelease);
        noteReach(found, client.errorText(), DiscogsClient::ParseErrorText,
                  WebConfig::Get().value(WebConfig::DiscogsHost));
        if (found && take(client.covers()))
            return true;
    }
    return false;
}

bool CoverFinder::findByMusicBrainz(const wxString& releaseId)
{
    MusicBrainzClient client;
    // Its library's waits are long: a Stop ends them.
    const ScopedStop running(m_stopStep, client);
    const std::unique_ptr<ReadResponse> response(client.read(releaseId, "covers"));
    noteReach(bool(response), client.errorText(), wxString(), WebConfig::Get().value(WebConfig::MusicBrainzHost));
    if (!response)
        return false;
    std::vector<Cover> found;
    for (int i = 0; i < response->coverCount(); ++i)
        found.push_back(response->cover(i));
    return take(found);
}

bool CoverFinder::findByDiscogsSearch(std::int32_t fnum)
{
    return findBySearch<DiscogsClient>(fnum);
}

bool CoverFinder::findByLastfmIdentify(std::int32_t fnum)
{
    if (!isLastfmClientAvailable())
        return false;
    bool identified = false;
    {
        LastfmClient client;
        const ScopedStop running(m_stopStep, client);
        identified = client.identify(fnum);
    }
    return identified && !m_stopped && findLastfmPicture(fnum);
}
