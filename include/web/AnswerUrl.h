#pragma once

#include <wx/string.h>

// A web address taken from a service's answer, reduced to what a request
// needs. Only http and https addresses of a plain host name (ASCII letters,
// digits, ".", "-", "_") with an optional decimal port are taken, at most
// MaxLength characters; the request path keeps the address's path and query
// and drops its fragment and any user part.
class AnswerUrl {
public:
    static constexpr size_t MaxLength = 2048;

    // False (and both parts empty) when text is not such an address.
    bool parse(const wxString& text);

    // "name[:port]" for an http address, "https://name[:port]" for an https
    // one, as the HTTP client takes it.
    const wxString& host() const { return m_host; }
    // "/path?query"; "/" for an address without a path.
    const wxString& path() const { return m_path; }

private:
    wxString m_host;
    wxString m_path;
};
