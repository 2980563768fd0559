#pragma once

#include "tags/Cover.h"
#include "web/OwnedHttpClient.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxXmlNode;

// The pictures of a music product of the cover-product service: looked up by
// the product's item id, or searched by artist and album (or title). Requests
// are signed with HMAC-SHA256; hosts, keys, tag and user agent are the web
// settings. Answers are kept in the disk caches: the search result in the
// cover-product search cache, the pictures in the picture cache under
// "amazon", and both look-ups answer from the caches before asking the
// service. A search that the service answered without a product is
// remembered as a miss and not sent again; a failure is not remembered.
//
// Runs on the GUI thread; the network waits dispatch the window events.
class AmazonClient {
public:
    // The answer is not one of the service's.
    static const wxString ParseErrorText;
    // Pictures larger than this in either direction are not fetched.
    static constexpr long MaxSide = 900;

    AmazonClient();
    ~AmazonClient();
    AmazonClient(const AmazonClient&) = delete;
    AmazonClient& operator=(const AmazonClient&) = delete;

    // True when pictures were found for the product.
    bool lookup(const wxString& itemId);
    // True when pictures were found for the product matching both names.
    bool search(const wxString& artist, const wxString& albumOrTitle);
    // Ends the request that is waiting and asks for nothing more in this
    // look-up (from a handler that runs during the wait): a stopped look-up
    // fails and leaves the picture cache as it was.
    void stop();

    // The pictures of the last look-up; the front cover ("primary") first.
    const std::vector<Cover>& covers() const { return m_covers; }
    // Why the last look-up failed; empty when the service found nothing.
    wxString errorText() const { return m_errorText; }

    // The signed request paths at the given time.
    wxString lookupPath(const wxString& itemId, const wxDateTime& time) const;
    wxString searchPath(const wxString& artist, const wxString& albumOrTitle, const wxDateTime& time) const;
    // The time as the service writes it, in UTC: "2011-08-01T12:00:00Z".
    static wxString Timestamp(const wxDateTime& time);
    // ":" "," "+" "=" and " " percent-encoded, in that order.
    static wxString CanonicalEncode(const wxString& text);
    // The first 100 characters without "/" and ":", percent-encoded.
    static wxString SearchEncode(const wxString& text);
    // The base64 HMAC-SHA256 of text under key (both as UTF-8); empty when it
    // cannot be made.
    static wxString Signature(const wxString& key, const wxString& text);

    // The time requests are signed with (tests); null for the system's.
    using Clock = wxDateTime (*)();
    void setClock(Clock clock) { m_clock = clock; }

private:
    void clear();
    wxDateTime now() const;
    wxString signedPath(const wxString& query) const;
    // Asks the service; false (with the error text) on a failure.
    bool request(const wxString& path, bool search, const wxString& artist, const wxString& albumOrTitle,
                 wxString& itemId);
    bool readItem(const wxXmlNode* item, bool search, const wxString& artist, const wxString& albumOrTitle,
                  wxString& itemId);
    void readImageSet(const wxXmlNode* set);
    // The element's URL when its size may be fetched; empty otherwise.
    static wxString pictureUrl(const wxXmlNode* element);
    // Takes the pictures of itemId from the picture cache; true when there are any.
    bool fromImageCache(const wxString& itemId);
    void downloadCovers(const wxString& itemId);

    OwnedHttpClient m_http;
    wxString m_host;
    wxString m_errorText;
    std::vector<wxString> m_urls;
    std::vector<wxString> m_categories;
    std::vector<Cover> m_covers;
    Clock m_clock = nullptr;
    bool m_stopped = false;
};
