#include "web/CommonLyricClient.h"

#include "core/FilesChanger.h"
#include "web/AzlyricClient.h"
#include "web/GivenUpHosts.h"
#include "web/HttpClient.h"
#include "web/LetssingitClient.h"
#include "web/LyricsCache.h"
#include "web/LyricwikiClient.h"

CommonLyricClient::CommonLyricClient() = default;

CommonLyricClient::~CommonLyricClient() = default;

template <typename T>
wxString CommonLyricClient::ask(std::int32_t fnum)
{
    m_client = std::make_unique<T>();
    const wxString text = m_client->getLyrics(fnum);
    m_failed = m_failed || m_client->transportFailed();
    if (m_client->answered())
        m_reach.answered();
    // A site that answered its last request with an error status failed the
    // look-up as much as one that could not be reached.
    if (m_client->lastRequestFailed() && !m_stopped)
        m_reach.failed(HttpClient::HostName(m_client->host()), m_client->errorText());
    return text;
}

wxString CommonLyricClient::getLyrics(std::int32_t fnum)
{
    m_stopped = false;
    m_failed = false;
    m_reach = WebReach();
    // A site that could not be reached is not asked again in this look-up
    // (the search site's second page after its first timed out).
    const GivenUpHosts::Scope lookUp;
    FilesChanger* changer = FilesChanger::Instance();
    const wxString title = changer->get(fnum, MP3FieldCode::Title);
    const wxString artist = changer->get(fnum, MP3FieldCode::Artist);
    const bool named = !title.empty() && !artist.empty();
    LyricsCache& cache = LyricsCache::Get();
    if (named) {
        cache.ensureLoaded();
        if (cache.exist(artist, title))
            return cache.get(artist, title);
    }

    wxString text = ask<LetssingitClient>(fnum);
    if (text.empty() && !m_stopped)
        text = ask<AzlyricClient>(fnum);
    if (text.empty() && !m_stopped)
        text = ask<LyricwikiClient>(fnum);
    // "No lyrics" is remembered only when every site gave its answer: after a
    // failure or Stop a later look-up may still find them.
    if (named && (!text.empty() || (!m_failed && !m_stopped)))
        cache.set(artist, title, text);
    // What the look-up found is on disk when it ends, not only when the
    // window closes.
    cache.write();
    return text;
}

wxString CommonLyricClient::errorText() const
{
    return m_client ? m_client->errorText() : wxString();
}

void CommonLyricClient::stop()
{
    if (m_stopped || !m_client)
        return;
    m_client->stop();
    m_stopped = true;
}

void CommonLyricClient::beginBatch()
{
    m_batch = std::make_unique<GivenUpHosts::Scope>();
}

void CommonLyricClient::endBatch()
{
    m_batch.reset();
}
