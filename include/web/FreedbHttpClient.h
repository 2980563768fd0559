#pragma once

#include "web/HttpClient.h"

// The transport of the freedb look-up: CDDB commands sent as the cmd
// parameter of a freedb server's CGI program, with the hello string and
// protocol level the servers expect. It talks to the first freedb server of
// the web settings, or to the second one when set to exactly its host.
class FreedbHttpClient : public HttpClient {
public:
    FreedbHttpClient();

    // The second server when host is exactly its host text, else the first.
    void setHost(const wxString& host) override;

    // "cddb query" of a disc id and its query text; "" on failure.
    wxString query(const wxString& text);
    // "cddb read" of a disc in a category; "" on failure.
    wxString read(const wxString& id, const wxString& category);

    // The request target of a command whose words are joined by "+".
    wxString requestPath(const wxString& command) const;

private:
    wxString fetch(const wxString& command);

    wxString m_urlTemplate;
};
