#pragma once

#include "tags/Cover.h"
#include "web/OwnedHttpClient.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class JsonValue;
class RequestSpacing;
class wxXmlDocument;
class wxXmlNode;

// The pictures of a release of the Discogs database service: searched by
// artist and album (or title), or read by the release's resource URL. Search
// answers are JSON; a release comes as XML or JSON, as its Content-Type says.
// The search result is kept in the Discogs search cache, the pictures in the
// picture cache under "discogs", and both look-ups answer from the caches
// first. A search the service answered without a matching release is
// remembered as a miss; a failure is not remembered.
//
// Every request goes to the configured host: a resource or picture URL of an
// answer gives only its path (an http or https URL, or nothing is asked).
// Requests of all clients are spaced at least a second apart (Spacing()); the
// wait sleeps without dispatching window events.
class DiscogsClient {
public:
    static const wxString ParseErrorText;
    static constexpr long MaxSide = 900;

    DiscogsClient();
    ~DiscogsClient();
    DiscogsClient(const DiscogsClient&) = delete;
    DiscogsClient& operator=(const DiscogsClient&) = delete;

    // True when the matching release was read (its pictures are in covers()).
    bool search(const wxString& artist, const wxString& albumOrTitle);
    // True when the release was read, whether or not it had pictures.
    bool release(const wxString& releaseUrl);
    // Ends the request that is waiting and asks for nothing more in this
    // look-up (from a handler that runs during the wait): a stopped look-up
    // fails and leaves the picture cache as it was.
    void stop();

    const std::vector<Cover>& covers() const { return m_covers; }
    wxString errorText() const { return m_errorText; }
    // The first genre of the last release read from an XML answer.
    wxString genre() const { return m_genre; }

    // The spacing of the service's requests, shared by every client.
    static RequestSpacing& Spacing();

private:
    void clear();
    struct Answer;
    // Fetches path from the service and reads the answer on the transfer's
    // worker: as JSON, or as XML when xmlByType and its Content-Type says
    // XML. Null (with the error text) on a failure.
    std::shared_ptr<Answer> fetch(const wxString& path, bool xmlByType);
    bool readXmlRelease(const wxXmlDocument& document);
    void readXmlImage(const wxXmlNode* image);
    bool readJsonRelease(const JsonValue& root);
    void downloadCovers();

    OwnedHttpClient m_http;
    wxString m_errorText;
    wxString m_genre;
    wxString m_releaseUrl;
    std::vector<wxString> m_urls;
    std::vector<wxString> m_types;
    std::vector<Cover> m_covers;
    bool m_stopped = false;
};
