/*
 * Builds freedb CGI request paths for cddb query and read commands and fetches them as UTF-8 text
 * over HttpClient.
 */
#include "web/FreedbHttpClient.h"

#include "web/UrlEncoding.h"
#include "web/WebConfig.h"

#include <wx/strconv.h>

namespace {

const char* const CgiPath = "/~cddb/cddb.cgi";
const char* const HelloUser = "user";
const char* const ClientName = "ZUB";
const char* const ClientVersion = "v1.8";
const char* const ProtocolLevel = "6";

} // namespace

FreedbHttpClient::FreedbHttpClient() : HttpClient(WebConfig::Get().value(WebConfig::FreedbHost))
{
    // The hello host comes from the settings: encoded, it stays one word of
    // the hello parameter.
    m_urlTemplate = wxString::Format("%s?cmd=%%s&hello=%s+%s+%s+%s&proto=%s", CgiPath, HelloUser,
                                     UrlEncodeRfc3986(WebConfig::Get().value(WebConfig::FreedbHelloHost)),
                                     ClientName, ClientVersion, ProtocolLevel);
}

void FreedbHttpClient::setHost(const wxString& host)
{
    const WebConfig& config = WebConfig::Get();
    const wxString& second = config.value(WebConfig::FreedbSecondHost);
    // Only the configured second host is kept as given; any other name, even an empty one, selects
    // the main freedb host.
    HttpClient::setHost(host == second ? second : config.value(WebConfig::FreedbHost));
}

// Only the first %s is replaced, which is the cmd slot; the encoded hello host cannot hold one.
// For example, "cddb+query+x" gives "/~cddb/cddb.cgi?cmd=cddb+query+x&hello=...".
wxString FreedbHttpClient::requestPath(const wxString& command) const
{
    wxString path = m_urlTemplate;
    path.Replace("%s", command, false);
    return path;
}

wxString FreedbHttpClient::fetch(const wxString& command)
{
    wxString text;
    // A failed transfer gives empty text, and callers tell it apart from an empty answer through
    // isError().
    if (!getText(text, requestPath(command), wxConvUTF8))
        return wxString();
    return text;
}

wxString FreedbHttpClient::query(const wxString& text)
{
    // text is already the disc id and query joined by "+", so it is sent as is.
    return fetch("cddb+query+" + text);
}

wxString FreedbHttpClient::read(const wxString& id, const wxString& category)
{
    // Both come from a server's answer: encoded, they stay words of the command.
    return fetch("cddb+read+" + UrlEncodeRfc3986(category) + "+" + UrlEncodeRfc3986(id));
}
