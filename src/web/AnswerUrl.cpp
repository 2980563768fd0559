#include "web/AnswerUrl.h"

#include <wx/uri.h>

namespace {

bool isHostName(const wxString& name)
{
    if (name.empty() || name.length() > 253)
        return false;
    for (const wxUniChar c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool isPort(const wxString& port)
{
    unsigned long number = 0;
    // The port must be at most five characters, all digits, with a value from 1 to 65535, so "0"
    // and "65536" both fail.
    return port.length() <= 5 && port.IsNumber() && port.ToULong(&number) && number > 0 && number <= 65535;
}

} // namespace

bool AnswerUrl::parse(const wxString& text)
{
    m_host.clear();
    m_path.clear();
    if (text.empty() || text.length() > MaxLength)
        return false;
    wxURI uri;
    if (!uri.Create(text) || !uri.HasScheme() || !uri.HasServer())
        return false;
    const wxString scheme = uri.GetScheme().Lower();
    if (scheme != "http" && scheme != "https")
        return false;
    const wxString server = uri.GetServer();
    if (uri.GetHostType() != wxURI_REGNAME && uri.GetHostType() != wxURI_IPV4ADDRESS)
        return false;
    if (!isHostName(server))
        return false;
    wxString host = server;
    if (uri.HasPort()) {
        if (!isPort(uri.GetPort()))
            return false;
        host += ":" + uri.GetPort();
    }
    wxString path = uri.HasPath() ? uri.GetPath() : wxString("/");
    if (!path.StartsWith("/"))
        path = "/" + path;
    if (uri.HasQuery())
        path += "?" + uri.GetQuery();
    // An https address is fetched over TLS: the host text says so.
    m_host = scheme == "https" ? "https://" + host : host;
    m_path = path;
    return true;
}
