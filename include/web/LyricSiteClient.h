#pragma once

#include "core/LyricClient.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

class HttpClient;
class wxMBConv;
class wxXmlDocument;

// What the clients of the lyrics sites share: the HTTP client of their host,
// the text of their last network failure, Stop, and the names they look up.
class LyricSiteClient : public LyricClient {
public:
    explicit LyricSiteClient(const wxString& host);
    ~LyricSiteClient() override;

    wxString errorText() const override { return m_errorText; }
    // Closes the connection of the running request, which then fails, and
    // ends the look-up: it makes no further request.
    void stop() override;

    // Whether a request of the last look-up got no answer of the site (no
    // connection, a cut or silent answer, a server error, Stop). A page the
    // site does not have (an answer 404) is an answer.
    bool transportFailed() const { return m_transportFailed; }
    // Whether a request of the last look-up got an answer of the site, of
    // whatever status.
    bool answered() const { return m_answered; }
    // Whether the last request of the last look-up failed, whatever the
    // reason (an error status too): the site did not give what it was asked.
    // A page missing on the way to the answer (a direct address tried before
    // the search) is not a failure of the look-up.
    bool lastRequestFailed() const { return m_lastRequestFailed; }
    const wxString& host() const;

    // The artist and the title of a loaded file, trimmed; false when either
    // is empty.
    static bool Names(std::int32_t fnum, wxString& artist, wxString& title);

    // Addresses from a site's answers (a result link, a redirection) are
    // requested only on the site's own host: the request path of url when it
    // is a path ("/...") or an http or https address of host ("name" or
    // "name:port"; an address without a port matches the name alone, one with
    // a port only that port, 80 when host has none). Empty for any other.
    static wxString RequestPath(const wxString& url, const wxString& host);

protected:
    // Starts a look-up: clears the failure state of the last one.
    void begin();
    // GET path with the user agent of the site (and the further headers that
    // setHeaders adds); the decoded answer, or false with m_errorText set.
    bool request(const wxString& path, const wxMBConv& conv, wxString& text);
    bool requestXml(const wxString& path, wxXmlDocument& document);
    // RequestPath on this site's host.
    wxString answerPath(const wxString& url) const;
    // Sets the headers of every request; the base sets the user agent only.
    virtual void setHeaders();
    virtual wxString userAgent() const = 0;

    std::unique_ptr<HttpClient> m_http;
    wxString m_errorText;

private:
    // Sets the headers of a request; false (a failure) after Stop.
    bool mayRequest();
    // Records a failed request of m_http.
    void failed();

    bool m_transportFailed = false;
    bool m_answered = false;
    bool m_lastRequestFailed = false;
    bool m_stopped = false;
};
