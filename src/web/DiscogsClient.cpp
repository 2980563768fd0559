/*
 * Finds pictures of a release on Discogs, either by its resource address or by an artist and album
 * search. The search answer is matched against the query by normalised title, and the resulting
 * release address is remembered in the search cache. Then release() fetches that address and reads
 * its image list from XML or JSON into the parallel m_urls and m_types. downloadCovers() then
 * fetches those pictures into m_covers and stores them in the picture cache. Every request of
 * every instance waits on one shared spacing, and stop() makes the running and all later requests
 * end early.
 */
#include "web/DiscogsClient.h"

#include "core/Utilities.h"
#include "web/AnswerUrl.h"
#include "web/JsonValue.h"
#include "web/RequestSpacing.h"
#include "web/SearchCache.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"
#include "web/WebPictures.h"
#include "web/XmlAnswer.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

const wxString DiscogsClient::ParseErrorText = "Could not parse server response!";

namespace {

// Key under which this client's pictures are stored in the picture cache.
const char* const Source = "discogs";

// True only when text parses as a whole decimal number no greater than MaxSide, so an empty or
// non-numeric size fails.
bool sideFits(const wxString& text)
{
    long side = 0;
    return text.ToLong(&side, 10) && side <= DiscogsClient::MaxSide;
}

// The text of a member that is there and not empty as text.
bool memberText(const JsonValue& value, const char* name, wxString& text)
{
    text = value.member(name).asString();
    return !text.empty();
}

} // namespace

// One spacing shared by every DiscogsClient, so requests from separate look-ups are spaced
// together, not per instance.
RequestSpacing& DiscogsClient::Spacing()
{
    static RequestSpacing spacing(1000);
    return spacing;
}

DiscogsClient::DiscogsClient() : m_http(new HttpClient(WebConfig::Get().value(WebConfig::DiscogsHost))) {}

DiscogsClient::~DiscogsClient() = default;

// The four lists are refilled together by each release read; m_releaseUrl is left to the caller,
// because release() sets it after clearing.
void DiscogsClient::clear()
{
    m_urls.clear();
    m_types.clear();
    m_genre.clear();
    m_covers.clear();
}

// An answer read on the transfer's worker, for this thread to walk; shared
// with the worker, which drops it after a stop.
struct DiscogsClient::Answer {
    JsonValue json;
    wxXmlDocument xml;
    bool isXml = false;
    bool xmlRead = false;
};

// Returns null with m_errorText set when stopped or when the transfer fails. Release reads pass
// xmlByType so an XML content type is loaded as XML; search answers are always parsed as JSON.
std::shared_ptr<DiscogsClient::Answer> DiscogsClient::fetch(const wxString& path, bool xmlByType)
{
    if (m_stopped) {
        m_errorText = HttpClient::StoppedText;
        return nullptr;
    }
    m_http->SetHeader("Accept", "application/xml");
    m_http->SetHeader("Accept-Encoding", "gzip");
    // Waits here, before the transfer starts, so the spacing covers the request time and not the
    // time the answer is read.
    Spacing().waitForSlot();
    auto answer = std::make_shared<Answer>();
    // The lambda holds its own reference to the answer, so the worker can still write into it
    // after this function has returned on a stop.
    const auto read = [answer, xmlByType](const wxString& text, const wxString& contentType) {
        answer->isXml = xmlByType && contentType.Contains("xml");
        if (answer->isXml) {
            const wxScopedCharBuffer utf8 = text.utf8_str();
            answer->xmlRead = XmlAnswer::Load(answer->xml, utf8.data(), utf8.length());
        } else {
            answer->json = JsonValue::Parse(text);
        }
    };
    wxString text;
    if (m_http->getText(text, path, wxConvUTF8, read))
        return answer;
    m_errorText = m_http->errorText();
    return nullptr;
}

bool DiscogsClient::search(const wxString& artist, const wxString& albumOrTitle)
{
    clear();
    m_releaseUrl.clear();
    SearchCache& cache = SearchCache::Discogs();
    const WebPictures::Known known =
        WebPictures::FromSearchCache(cache, Source, artist, albumOrTitle, m_covers, m_releaseUrl);
    // Nothing means the cache knows neither a hit nor a miss for these names; any cached answer,
    // even "not found", ends the search without a request.
    if (known != WebPictures::Known::Nothing)
        return known == WebPictures::Known::Pictures;

    // For example, artist "A" and album "B" give the query "A - B", which is then compared against
    // each result title after normalising both.
    const wxString query = wxString::Format("%s - %s", artist, albumOrTitle);
    const std::shared_ptr<Answer> answer = fetch("/database/search?type=release&q=" + UrlEncodeRfc3986(query), false);
    if (!answer)
        return false;
    const JsonValue results = answer->json.member("results");
    // An answer without a results array is not cached, so the same search goes out again at the
    // next look-up.
    if (!results.isArray()) {
        // Not an answer of the service: nothing is remembered.
        m_errorText = ParseErrorText;
        return false;
    }
    // A query that normalises to nothing matches no title.
    const wxString wanted = NormalizeForMatching(query);
    for (std::size_t i = 0; i < results.size() && !wanted.empty(); ++i) {
        const JsonValue result = results.index(i);
        wxString thumb, title, resource;
        // A result is skipped unless it has a thumb other than the text "null", a title and a
        // resource address short enough to parse; the first matching one wins.
        if (!memberText(result, "thumb", thumb) || thumb == "null" || !memberText(result, "title", title) ||
            !memberText(result, "resource_url", resource) || resource.length() > AnswerUrl::MaxLength)
            continue;
        if (NormalizeForMatching(title) == wanted) {
            m_releaseUrl = resource;
            break;
        }
    }
    // A well-formed answer without a match is cached as NotFound, so the names are not searched
    // again.
    if (m_releaseUrl.empty()) {
        m_errorText = ParseErrorText;
        cache.set(artist, albumOrTitle, SearchAnswer::NotFound);
        return false;
    }
    cache.set(artist, albumOrTitle, SearchAnswer::Found, m_releaseUrl);
    // The address is cached before it is read, so a later search goes straight to release() even
    // if this read fails.
    return release(m_releaseUrl);
}

void DiscogsClient::stop()
{
    m_stopped = true;
    m_http->stop();
}

bool DiscogsClient::release(const wxString& releaseUrl)
{
    clear();
    m_releaseUrl = releaseUrl;
    // A cache hit answers without a request and leaves m_errorText untouched.
    if (WebPictures::FromCache(Source, releaseUrl, m_covers))
        return true;
    AnswerUrl url;
    if (!url.parse(releaseUrl))
        return false;
    // Only the path is used; the request goes to this client's configured host.
    const std::shared_ptr<Answer> answer = fetch(url.path(), true);
    if (!answer)
        return false;
    // An XML answer counts only if it loaded and has the expected root; any other answer is read
    // as JSON.
    const bool read = answer->isXml ? answer->xmlRead && readXmlRelease(answer->xml) : readJsonRelease(answer->json);
    if (!read) {
        m_errorText = ParseErrorText;
        return false;
    }
    downloadCovers();
    // A stop during the downloads makes the read count as a failure even though some covers may
    // have been filled.
    return !m_stopped;
}

bool DiscogsClient::readXmlRelease(const wxXmlDocument& document)
{
    const wxXmlNode* root = document.GetRoot();
    // The root must be a resp element whose stat attribute is ok. Past that check the read
    // succeeds even when no release element or image follows, leaving m_urls empty.
    if (!root || root->GetName() != "resp" || root->GetAttribute("stat") != "ok")
        return false;
    const wxXmlNode* release = root->GetChildren();
    while (release && (release->GetType() != wxXML_ELEMENT_NODE || release->GetName() != "release"))
        release = release->GetNext();
    for (const wxXmlNode* child = release ? release->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() == "images") {
            for (const wxXmlNode* image = child->GetChildren(); image; image = image->GetNext()) {
                if (image->GetType() == wxXML_ELEMENT_NODE && image->GetName() == "image")
                    readXmlImage(image);
            }
        } else if (child->GetName() == "genres") {
            for (const wxXmlNode* genre = child->GetChildren(); genre; genre = genre->GetNext()) {
                if (genre->GetType() == wxXML_ELEMENT_NODE && genre->GetName() == "genre" &&
                    !genre->GetNodeContent().empty()) {
                    m_genre = genre->GetNodeContent();
                    break;
                }
            }
        }
    }
    return true;
}

void DiscogsClient::readXmlImage(const wxXmlNode* image)
{
    wxString uri = image->GetAttribute("uri");
    // A picture with a missing, non-numeric or oversized side falls back to its small uri150
    // version, and an empty address is still pushed. This keeps m_urls and m_types the same length
    // as the image list.
    if (!sideFits(image->GetAttribute("height")) || !sideFits(image->GetAttribute("width")))
        uri.clear();
    if (uri.empty())
        uri = image->GetAttribute("uri150");
    m_urls.push_back(uri);
    m_types.push_back(image->GetAttribute("type"));
}

bool DiscogsClient::readJsonRelease(const JsonValue& root)
{
    const JsonValue images = root.member("images");
    // An empty or missing image list fails the read, which release() reports as a parse error.
    if (!images.isArray() || images.size() == 0)
        return false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const JsonValue image = images.index(i);
        wxString uri = image.has("uri") ? image.member("uri").asString() : wxString();
        const wxString type = image.has("type") ? image.member("type").asString() : wxString();
        const JsonValue width = image.member("width");
        const JsonValue height = image.member("height");
        if (width.isInt() && height.isInt()) {
            // Unlike the XML reader, an image known to be oversized is dropped here rather than
            // replaced by its small version.
            if (width.asInt() > MaxSide || height.asInt() > MaxSide)
                continue;
        } else {
            // A picture of unknown size: its small version is taken instead.
            uri.clear();
        }
        if (uri.empty() && image.has("uri150"))
            uri = image.member("uri150").asString();
        m_urls.push_back(uri);
        m_types.push_back(type);
    }
    // False when every image was dropped for its size.
    return !m_urls.empty();
}

void DiscogsClient::downloadCovers()
{
    // From the service's own host, whatever host the addresses name.
    const bool all = WebPictures::FetchAll(
        *m_http, m_urls, m_types, [](const AnswerUrl&) { Spacing().waitForSlot(); }, [this] { return m_stopped; },
        m_covers);
    // Only a complete set is stored under the release address; a partial one is not cached and is
    // reported as stopped.
    if (all)
        WebPictures::Store(Source, m_releaseUrl, m_covers);
    else
        m_errorText = HttpClient::StoppedText;
}
