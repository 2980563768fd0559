/*
 * Looks up a disc at MusicBrainz from a table of contents built from the selected files, then
 * reads a release with its covers. setToc stores the disc id, TOC and track count, or a problem
 * text that makes query return before any request. query asks the discid service; a CD stub in its
 * answer is kept and handed out by the next read instead of a release request. read fetches the
 * release, and collectCovers tries Discogs, then Amazon, for pictures and records the ids found.
 * stop interrupts both the request and any cover look-up in progress.
 */
#include "web/MusicBrainzClient.h"

#include "web/AmazonClient.h"
#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/CacheFolder.h"
#include "web/CoverIdCache.h"
#include "web/DiscogsClient.h"
#include "web/HttpClient.h"
#include "web/MusicBrainzQueryResponse.h"
#include "web/MusicBrainzReadCDStubResponse.h"
#include "web/MusicBrainzReadResponse.h"
#include "web/ScopedStop.h"
#include "web/UrlEncoding.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include <musicbrainz5/Metadata.h>

const wxString MusicBrainzClient::DataText = "Could not get data from the server!";
const wxString MusicBrainzClient::ConnectText = "Could not connect to the server!";
const wxString MusicBrainzClient::StoppedText = "The request was stopped!";
const char* const MusicBrainzClient::ReleaseIncludes = "artists recordings url-rels discids artist-credits puids labels";

MusicBrainzClient::MusicBrainzClient() = default;

MusicBrainzClient::~MusicBrainzClient() = default;

void MusicBrainzClient::setToc(std::shared_ptr<CDTocCreator> creator)
{
    const std::shared_ptr<CDToc> toc = creator ? creator->toc() : nullptr;
    // With no creator, or a creator without a toc, the disc data is cleared and a problem is set,
    // so a later query asks nothing.
    if (!toc) {
        m_discId.clear();
        m_toc.clear();
        m_trackCount = 0;
        m_tocProblem = "The selected files make no track of a disc.";
        return;
    }
    m_discId = toc->musicBrainzDiscId();
    m_toc = toc->musicBrainzToc();
    m_trackCount = toc->count();
    m_tocProblem = toc->musicBrainzProblem();
    // A toc that reports no problem but yields no disc id still gets a problem of its own.
    if (m_tocProblem.empty() && m_discId.empty())
        m_tocProblem = "The selected files make no disc that MusicBrainz can know.";
}

MusicBrainzRequest::Outcome MusicBrainzClient::request(const std::string& entity, const wxString& id,
                                                       const MusicBrainzRequest::Params& params)
{
    // The library puts the identifier into the path as it is: one that came
    // from an answer must not add path segments or a query of its own.
    const std::string path = UrlEncodeRfc3986(id).ToStdString();
    const WebConfig& config = WebConfig::Get();
    // Host and user agent are read from the configuration on each request, so a changed setting
    // applies to the next one.
    return m_request.run(config.value(WebConfig::MusicBrainzHost), config.value(WebConfig::MusicBrainzUserAgent),
                         entity, path, params);
}

void MusicBrainzClient::failed(MusicBrainzRequest::Outcome outcome)
{
    switch (outcome) {
    case MusicBrainzRequest::Failed:
        m_errorText = m_request.errorText();
        break;
    case MusicBrainzRequest::Stopped:
        m_errorText = StoppedText;
        break;
    case MusicBrainzRequest::Busy:
        // The waiting request goes on and will report for itself.
        break;
    default:
        // A release the service does not have is an answer without an album.
        m_errorText = dataText();
        break;
    }
}

wxString MusicBrainzClient::dataText() const
{
    return HttpClient::WithHost(DataText, WebConfig::Get().value(WebConfig::MusicBrainzHost));
}

QueryResponse* MusicBrainzClient::query()
{
    // While busy() is true, nothing is asked and no error text is set.
    if (busy())
        return nullptr;
    // A stub left from an earlier query is dropped, so read never hands out a stub of another
    // disc.
    m_stubResponse.reset();
    // A disc no service can know is not asked about.
    if (!m_tocProblem.empty()) {
        m_errorText = m_tocProblem;
        return nullptr;
    }
    // read hands this id to the release answer, so it uses the disc of the last query even if
    // setToc ran since.
    m_requestDiscId = m_discId.ToStdString();
    const MusicBrainzRequest::Params params = {
        {"toc", m_toc.ToStdString()}, {"inc", "artists"}, {"cdstubs", "no"}};
    const MusicBrainzRequest::Outcome outcome = request("discid", m_discId, params);
    // A disc the service does not know gives a default-made response rather than null, which the
    // caller treats as no error.
    if (outcome == MusicBrainzRequest::NotFound)
        return new MusicBrainzQueryResponse;
    if (outcome != MusicBrainzRequest::Answered) {
        failed(outcome);
        return nullptr;
    }
    auto response = std::make_unique<MusicBrainzQueryResponse>(*m_request.metadata());
    if (response->isError()) {
        m_errorText = dataText();
        return nullptr;
    }
    // If the answer carried a stub, it moves into the client, and the next read returns it.
    m_stubResponse = response->takeStubResponse();
    return response.release();
}

ReadResponse* MusicBrainzClient::read(const wxString& id, const wxString& category)
{
    if (busy())
        return nullptr;
    const bool covers = category == "covers";
    if (m_stubResponse) {
        // The stub came with the query's answer: there is nothing to fetch.
        std::unique_ptr<MusicBrainzReadCDStubResponse> stub = std::move(m_stubResponse);
        // For a covers read, a stub without tracks is still a result; any other read needs at
        // least one track.
        if (stub->isError() || (!covers && stub->trackCount() == 0)) {
            m_errorText = dataText();
            return nullptr;
        }
        return stub.release();
    }
    const MusicBrainzRequest::Outcome outcome = request("release", id, {{"inc", ReleaseIncludes}});
    if (outcome != MusicBrainzRequest::Answered) {
        failed(outcome);
        return nullptr;
    }
    auto response =
        std::make_unique<MusicBrainzReadResponse>(*m_request.metadata(), m_requestDiscId, m_trackCount, covers);
    // The same rule holds for a release: without tracks, only a covers read accepts it.
    if (response->isError() || (!covers && response->trackCount() == 0)) {
        m_errorText = dataText();
        return nullptr;
    }
    const bool collected = collectCovers(*response, id);
    // The references and pictures the read remembered are on disk when it
    // ends, not only when the window closes.
    WebCaches::WriteAll();
    if (!collected)
        return nullptr;
    return response.release();
}

void MusicBrainzClient::stop()
{
    m_request.stop();
    // Only while covers are being collected is the flag set and m_stopCovers called, which
    // ScopedStop is given together with the client in use.
    if (m_collecting) {
        m_coversStopped = true;
        if (m_stopCovers)
            m_stopCovers();
    }
}

bool MusicBrainzClient::collectCovers(MusicBrainzReadResponse& response, const wxString& releaseId)
{
    m_collecting = true;
    m_coversStopped = false;
    const wxString discogsUrl = response.audioFileUrl();
    if (!discogsUrl.empty()) {
        DiscogsClient discogs;
        const ScopedStop asked(m_stopCovers, discogs);
        if (discogs.release(discogsUrl))
            response.setCovers(discogs.covers());
    }

    wxString productId = response.releaseAsin();
    // Without an ASIN, the last path segment of the commercial link is used: a link ending in
    // "/x/ABC" gives "ABC".
    if (productId.empty())
        productId = response.commercialUrl().AfterLast('/');
    // Ids from the answer name cache entries and picture folders: an id that
    // is no safe name is not used at all.
    if (!CacheFolder::IsSafeComponent(productId))
        productId.clear();
    // Amazon is asked only when Discogs gave no covers, a usable id exists and no stop came.
    if (response.coverCount() == 0 && !productId.empty() && !m_coversStopped) {
        AmazonClient product;
        const ScopedStop asked(m_stopCovers, product);
        if (product.lookup(productId))
            response.setCovers(product.covers());
    }
    m_collecting = false;
    // A stop during either look-up fails the read and records nothing in the cover id cache.
    if (m_coversStopped) {
        m_errorText = StoppedText;
        return false;
    }

    // The release id names a cache entry too, so it must pass the same check. An entry is stored
    // when either the product id or the Discogs link is known.
    if ((!productId.empty() || !discogsUrl.empty()) && CacheFolder::IsSafeComponent(releaseId)) {
        CoverIdCache& cache = CoverIdCache::Get();
        cache.ensureLoaded();
        cache.set(releaseId, productId, discogsUrl);
    }
    return true;
}
