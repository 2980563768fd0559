/*
 * Base for clients that fetch lyrics from one web site through an owned HttpClient. A look-up
 * calls begin to clear its state and Names to read a file's trimmed artist and title, then request
 * or requestXml. Each request checks the stop flag and sets headers through the overridable
 * setHeaders. It then records whether the site answered, whether the transport failed, and the
 * error text. RequestPath and answerPath turn a link found in a page into a path on the same host,
 * or into empty for any other host.
 */
#include "web/LyricSiteClient.h"

#include "core/FilesChanger.h"
#include "tags/MP3File.h"
#include "web/AnswerUrl.h"
#include "web/HttpClient.h"
#include "web/WebHost.h"

LyricSiteClient::LyricSiteClient(const wxString& host) : m_http(std::make_unique<HttpClient>(host)) {}

LyricSiteClient::~LyricSiteClient() = default;

void LyricSiteClient::stop()
{
    m_stopped = true;
    m_http->stop();
}

// Both names must be non-empty after trimming; a tag holding only blanks gives false.
bool LyricSiteClient::Names(std::int32_t fnum, wxString& artist, wxString& title)
{
    const MP3File* file = FilesChanger::Instance()->file(fnum);
    if (!file)
        return false;
    artist = file->getField(MP3FieldCode::Artist);
    title = file->getField(MP3FieldCode::Title);
    artist.Trim(true).Trim(false);
    title.Trim(true).Trim(false);
    return !artist.empty() && !title.empty();
}

const wxString& LyricSiteClient::host() const
{
    return m_http->host();
}

void LyricSiteClient::begin()
{
    m_errorText.clear();
    m_transportFailed = false;
    m_answered = false;
    m_lastRequestFailed = false;
    m_stopped = false;
}

void LyricSiteClient::setHeaders()
{
    m_http->SetHeader("User-Agent", userAgent());
}

bool LyricSiteClient::mayRequest()
{
    if (!m_stopped) {
        setHeaders();
        return true;
    }
    // Stop ends the look-up, not only the request it interrupted.
    m_errorText = HttpClient::StoppedText;
    m_transportFailed = true;
    m_lastRequestFailed = true;
    return false;
}

bool LyricSiteClient::request(const wxString& path, const wxMBConv& conv, wxString& text)
{
    if (!mayRequest())
        return false;
    if (m_http->getText(text, path, conv)) {
        m_answered = true;
        m_lastRequestFailed = false;
        return true;
    }
    failed();
    return false;
}

bool LyricSiteClient::requestXml(const wxString& path, wxXmlDocument& document)
{
    if (!mayRequest())
        return false;
    if (m_http->getXml(document, path)) {
        m_answered = true;
        m_lastRequestFailed = false;
        return true;
    }
    failed();
    return false;
}

void LyricSiteClient::failed()
{
    m_errorText = m_http->errorText();
    m_lastRequestFailed = true;
    const int status = m_http->GetResponse();
    // A stopped request counts as a transport failure, and so does any status outside 400 to 499,
    // including no status at all. A 404 from the site, for example, leaves m_transportFailed as it
    // was.
    if (m_http->isStopped() || status < 400 || status >= 500)
        m_transportFailed = true;
    // A status line came: the site is there, whatever it said.
    if (status > 0 && !m_http->isStopped())
        m_answered = true;
}

namespace {

// An address without a port names the site's host whatever port it is set up
// with; one with a port only that port.
bool isSiteHost(const wxString& address, const wxString& site)
{
    WebHost from, own;
    if (!WebHost::Parse(address, from) || !WebHost::Parse(site, own))
        return false;
    if (from.name.CmpNoCase(own.name) != 0)
        return false;
    // With the site set up as "h:8080", both "h" and "h:8080" name it, but "h:80" does not.
    return !from.authority.Contains(":") || from.port == own.port;
}

} // namespace

// Returns the path AnswerUrl gives for a link of this site, or empty when the link cannot be
// parsed or names another host.
wxString LyricSiteClient::RequestPath(const wxString& url, const wxString& host)
{
    wxString text = url;
    text.Trim(true).Trim(false);
    // A path of the site itself.
    if (text.StartsWith("/") && !text.StartsWith("//")) {
        WebHost own;
        if (!WebHost::Parse(host, own))
            return wxString();
        text = own.origin() + text;
    }
    AnswerUrl address;
    if (!address.parse(text) || !isSiteHost(address.host(), host))
        return wxString();
    return address.path();
}

wxString LyricSiteClient::answerPath(const wxString& url) const
{
    return RequestPath(url, m_http->host());
}
