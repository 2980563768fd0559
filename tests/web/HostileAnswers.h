#pragma once

#include "web/HttpClient.h"

#include "WebTestServer.h"

#include <string>
#include <vector>

// The answers every web client must end at their bound, each with the text the
// client then reports: a body past the size bound, one that drips past the
// deadline, and a gzip body the client did not ask for (not inflated, so not
// the service's document).
struct HostileAnswer {
    const char* name;
    WebTestServer::Answer answer;
    wxString text;
    // What the text says failed, beside the host.
    WebFailure failure;
};

inline std::vector<HostileAnswer> hostileAnswers(const std::string& body,
                                                 const wxString& gzipText = HttpClient::ParseText,
                                                 const WebFailure& gzipFailure = WebFailure())
{
    return {
        {"200 MB", WebTestServer::Answer().repeat("<a>", 70000000), HttpClient::TooLargeText, WebFailure()},
        {"drip", WebTestServer::Answer().body(body).drip(1000), HttpClient::TimeoutText, WebFailure::TimedOut},
        {"gzip not asked for", WebTestServer::Answer().body(body).encoding("gzip"), gzipText, gzipFailure},
    };
}
