#pragma once

#include "web/CDDBClient.h"

#include <memory>

class FreedbHttpClient;

// The album look-up of the freedb service over HTTP.
class FreedbClient : public CDDBClient {
public:
    // The text of an answer the client could not use.
    static const wxString DataText;

    FreedbClient();
    ~FreedbClient() override;

    void setServer(const wxString& host) override;
    void setToc(std::shared_ptr<CDTocCreator> creator) override;
    wxString discId() const override { return m_discId; }
    QueryResponse* query() override;
    ReadResponse* read(const wxString& id, const wxString& category) override;
    wxString errorText() const override { return m_errorText; }
    void stop() override;

    // The host the next request goes to.
    wxString host() const;

private:
    // Copies the transport's failure; true when the request failed.
    bool requestFailed();

    struct SocketDestroyer {
        void operator()(FreedbHttpClient* http) const;
    };
    std::unique_ptr<FreedbHttpClient, SocketDestroyer> m_http;
    wxString m_errorText;
    wxString m_discId;
    wxString m_query;
    // Why the current table of contents cannot be looked up; "" when it can.
    wxString m_tocProblem;
};
