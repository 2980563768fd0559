#include "web/WebHost.h"

namespace {

bool isNameCharacter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

} // namespace

bool WebHost::Parse(const wxString& text, WebHost& host)
{
    host = WebHost();
    wxString rest = text;
    bool tls = false;
    if (rest.Lower().StartsWith("https://")) {
        tls = true;
        rest = rest.Mid(8);
    } else if (rest.Lower().StartsWith("http://")) {
        rest = rest.Mid(7);
    }
    // A trailing slash is still a host.
    if (rest.EndsWith("/"))
        rest.RemoveLast();
    wxString name = rest;
    int port = tls ? 443 : 80;
    const int colon = rest.Find(':', true);
    if (colon != wxNOT_FOUND) {
        name = rest.Left(colon);
        const wxString digits = rest.Mid(colon + 1);
        unsigned long number = 0;
        if (digits.empty() || digits.length() > 5 || !digits.IsNumber() || !digits.ToULong(&number) || number == 0 ||
            number > 65535)
            return false;
        port = int(number);
    }
    if (name.empty() || name.length() > 253)
        return false;
    for (const wxUniChar c : name)
        if (!isNameCharacter(c))
            return false;
    host.tls = tls;
    host.name = name;
    host.port = port;
    // The authority keeps any port as written, without scheme or trailing slash.
    host.authority = rest;
    return true;
}
