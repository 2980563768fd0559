/*
 * Asks a freedb-style service about a disc whose table of contents comes from setToc(). query()
 * returns the matching entries, and read() returns one entry's tracks. Both go through one
 * FreedbHttpClient, and both return a new response owned by the caller, or null with m_errorText
 * set.
 */
#include "web/FreedbClient.h"

#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/FreedbHttpClient.h"
#include "web/FreedbQueryResponse.h"
#include "web/FreedbReadResponse.h"
#include "web/HttpClient.h"

const wxString FreedbClient::DataText = "Could not get data from the server!";

// Destroy() is called instead of delete, so the client is not freed inside its own event handling.
void FreedbClient::SocketDestroyer::operator()(FreedbHttpClient* http) const
{
    // A request may still be inside its wait when the owner goes: it is deleted
    // once the events of that wait are over.
    if (http)
        http->Destroy();
}

FreedbClient::FreedbClient() : m_http(new FreedbHttpClient) {}

FreedbClient::~FreedbClient() = default;

void FreedbClient::setServer(const wxString& host)
{
    m_http->setHost(host);
}

wxString FreedbClient::host() const
{
    return m_http->host();
}

// A missing creator or table sets a problem text and clears the id and query. Then query() refuses
// to ask instead of sending an empty disc id.
void FreedbClient::setToc(std::shared_ptr<CDTocCreator> creator)
{
    const std::shared_ptr<CDToc> toc = creator ? creator->toc() : nullptr;
    if (!toc) {
        m_discId.clear();
        m_query.clear();
        m_tocProblem = "The selected files make no track of a disc.";
        return;
    }
    m_discId = toc->freedbDiscId();
    m_query = toc->freedbQuery();
    m_tocProblem = toc->problem();
}

// Copies the transfer's message only when there is one, but the result comes from isError().
bool FreedbClient::requestFailed()
{
    if (!m_http->errorText().empty())
        m_errorText = m_http->errorText();
    return m_http->isError();
}

QueryResponse* FreedbClient::query()
{
    // A disc no service can know is not asked about.
    if (!m_tocProblem.empty()) {
        m_errorText = m_tocProblem;
        return nullptr;
    }
    const wxString text = m_http->query(m_discId + "+" + m_query);
    if (requestFailed())
        return nullptr;
    // A parsed answer with an error status is reported as bad data from this host, and the
    // response is deleted here.
    auto* response = new FreedbQueryResponse(text);
    if (!response->isError())
        return response;
    m_errorText = HttpClient::WithHost(DataText, m_http->host());
    delete response;
    return nullptr;
}

ReadResponse* FreedbClient::read(const wxString& id, const wxString& category)
{
    const wxString text = m_http->read(id, category);
    if (requestFailed())
        return nullptr;
    auto* response = new FreedbReadResponse(text);
    // An answer with no tracks is treated like a malformed one.
    if (!response->isError() && response->trackCount() > 0)
        return response;
    m_errorText = HttpClient::WithHost(DataText, m_http->host());
    delete response;
    return nullptr;
}

void FreedbClient::stop()
{
    m_http->stop();
}
