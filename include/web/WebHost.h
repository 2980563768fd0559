#pragma once

#include <wx/string.h>

// Where a service lives: the text of a host setting, "name", "name:port",
// "http://name[:port]" or "https://name[:port]". A bare name is reached in
// clear on port 80; https on port 443 unless a port is given.
struct WebHost {
    bool tls = false;
    wxString name;
    int port = 80;
    // "name" or "name:port" as the setting writes it: the Host header.
    wxString authority;

    // False when text names no usable host (empty, a bad port, another scheme,
    // characters a host name cannot have).
    static bool Parse(const wxString& text, WebHost& host);

    // "http://authority" or "https://authority".
    wxString origin() const { return (tls ? "https://" : "http://") + authority; }
    // The setting's form of this host: the bare authority for http, as before
    // settings could name a scheme.
    wxString text() const { return tls ? origin() : authority; }
};
