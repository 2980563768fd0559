/*
 * Identifies a file by its sound through two clients. The Last.fm client is asked first when it is
 * available, and the AcousticID client when that fails. m_current points at the client asked last,
 * so errorText, releaseId, title and artist report that client's answer. stop reaches the client
 * being asked and keeps the fallback from running. beginBatch and endBatch hold one GivenUpHosts
 * scope across several look-ups.
 */
#include "web/CommonFpClient.h"

#include "web/AcousticIdClient.h"
#include "web/LastfmClient.h"

// m_current starts at the AcousticID client, so the accessors have a client before any identify.
CommonFpClient::CommonFpClient()
    : m_aidClient(std::make_unique<AcousticIdClient>()), m_lastfmClient(std::make_unique<LastfmClient>()),
      m_current(m_aidClient.get())
{
}

CommonFpClient::~CommonFpClient() = default;

std::unique_ptr<FpClient> CommonFpClient::Make()
{
    return std::make_unique<CommonFpClient>();
}

bool CommonFpClient::identify(std::int32_t fnum)
{
    // The stop flag is cleared here, so a Stop from an earlier look-up does not cut this one
    // short.
    m_stopped = false;
    if (isLastfmClientAvailable()) {
        m_current = m_lastfmClient.get();
        if (m_current->identify(fnum))
            return true;
        // Stop ends the whole look-up, not only its first route.
        if (m_stopped)
            return false;
    }
    m_current = m_aidClient.get();
    return m_current->identify(fnum);
}

wxString CommonFpClient::errorText() const
{
    return m_current->errorText();
}

void CommonFpClient::stop()
{
    m_stopped = true;
    if (m_current)
        m_current->stop();
}

wxString CommonFpClient::releaseId() const
{
    return m_current->releaseId();
}

wxString CommonFpClient::title() const
{
    return m_current->title();
}

wxString CommonFpClient::artist() const
{
    return m_current->artist();
}

void CommonFpClient::beginBatch()
{
    // The scope lives as long as m_batch, so it spans every look-up until endBatch.
    m_batch = std::make_unique<GivenUpHosts::Scope>();
}

void CommonFpClient::endBatch()
{
    m_batch.reset();
}
