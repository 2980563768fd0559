#include "web/AnswerUrl.h"

#include <cstring>
#include <string>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The characters of RFC 3986 that a path and a query may hold as they are.
bool isPathChar(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return c != 0 && std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr;
}

wxString encodedPath(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    const char* bytes = utf8.data();
    const std::size_t length = utf8.length();
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '#')
            break;
        if (isPathChar(c) || (c == '%' && i + 2 < length && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2]))) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return wxString::FromAscii(out.c_str());
}

void splitAuthority(const wxString& authority, wxString& name, wxString& port)
{
    const int colon = authority.Find(':', true);
    name = colon == wxNOT_FOUND ? authority : authority.Left(colon);
    port = colon == wxNOT_FOUND ? wxString() : authority.Mid(colon + 1);
}

bool sameHost(const wxString& authority, const wxString& host)
{
    wxString name, port, hostName, hostPort;
    splitAuthority(authority, name, port);
    splitAuthority(host, hostName, hostPort);
    if (name.empty() || name.CmpNoCase(hostName) != 0)
        return false;
    if (port.empty())
        return true;
    return port == (hostPort.empty() ? wxString("80") : hostPort);
}

} // namespace

wxString AnswerUrlPath(const wxString& url, const wxString& host)
{
    wxString text = url;
    text.Trim(true).Trim(false);
    if (text.StartsWith("/") && !text.StartsWith("//"))
        return encodedPath(text);
    wxString rest;
    const wxString lower = text.Lower();
    if (lower.StartsWith("http://"))
        rest = text.Mid(7);
    else if (lower.StartsWith("https://"))
        rest = text.Mid(8);
    else
        return wxString();
    const size_t end = rest.find_first_of("/?#");
    const wxString authority = rest.substr(0, end);
    if (authority.Contains("@") || !sameHost(authority, host))
        return wxString();
    if (end == wxString::npos || rest[end] == '#')
        return "/";
    const wxString path = rest.substr(end);
    return path.StartsWith("?") ? encodedPath("/" + path) : encodedPath(path);
}
