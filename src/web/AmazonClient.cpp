/*
 * Fetches cover pictures for an album from a product web service whose requests carry an
 * HMAC-SHA256 signature of the method, host, path and query. lookup works from an item id, and
 * search from an artist and an album or title. Both try caches first, then send one signed request
 * and collect picture URLs and their categories from the XML answer into the parallel m_urls and
 * m_categories. downloadCovers fetches those into m_covers and stores them under the item id.
 * clear starts each call empty, and stop makes later requests and downloads give up.
 */
#include "web/AmazonClient.h"

#include "core/Utilities.h"
#include "web/AnswerUrl.h"
#include "web/CacheFolder.h"
#include "web/HttpClient.h"
#include "web/WebHost.h"
#include "web/SearchCache.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"
#include "web/WebPictures.h"

#include <wx/xml/xml.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <iterator>

const wxString AmazonClient::ParseErrorText = "Could not parse server response!";

namespace {

// Parameter names stand in byte order. Each %s gets an already encoded value, so the text that is
// signed is the query exactly as it is sent.
const char* const LookupTemplate =
    "AWSAccessKeyId=%s&AssociateTag=%s&ItemId=%s&Operation=ItemLookup&ResponseGroup=%s"
    "&Service=AWSECommerceService&Timestamp=%s&Version=2011-08-01";
const char* const SearchTemplate =
    "AWSAccessKeyId=%s&Artist=%s&AssociateTag=%s&Operation=ItemSearch&ResponseGroup=%s&SearchIndex=Music"
    "&Service=AWSECommerceService&Timestamp=%s&Title=%s&Version=2011-08-01";
const char* const RequestPath = "/onca/xml";
const char* const LookupGroup = "Images";
// The commas are already escaped. CanonicalEncode never touches %, so this passes through
// unchanged.
const char* const SearchGroup = "ItemAttributes%2CSmall%2CImages";
const char* const FrontCategory = "primary";

// Sorted: looked up by binary search.
const char* const SizeNames[] = {"LargeImage", "MediumImage", "SmallImage", "SwatchImage", "ThumbnailImage",
                                 "TinyImage"};

// binary_search relies on SizeNames staying sorted; a name added out of order may not be found.
bool isSizeName(const wxString& name)
{
    return std::binary_search(std::begin(SizeNames), std::end(SizeNames), name,
                              [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
}

const wxXmlNode* firstChild(const wxXmlNode* node, const char* name)
{
    for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    }
    return nullptr;
}

// The text of the last child of that name; empty when there is none.
wxString lastChildText(const wxXmlNode* node, const char* name)
{
    wxString text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            text = child->GetNodeContent();
    }
    return text;
}

// Text that is empty or not a whole decimal number fails, so a picture missing its Height or Width
// is refused.
bool sideFits(const wxString& text)
{
    long side = 0;
    return text.ToLong(&side, 10) && side <= AmazonClient::MaxSide;
}

// Both names normalise to the same key; a name that normalises to nothing
// matches nothing.
bool sameName(const wxString& a, const wxString& b)
{
    const wxString key = NormalizeForMatching(a);
    return !key.empty() && key == NormalizeForMatching(b);
}

} // namespace

// The host is kept apart because the HTTP client is pointed at picture hosts while downloading,
// and request sets it back.
AmazonClient::AmazonClient()
    : m_http(new HttpClient(WebConfig::Get().value(WebConfig::AmazonHost))),
      m_host(WebConfig::Get().value(WebConfig::AmazonHost))
{
}

AmazonClient::~AmazonClient() = default;

void AmazonClient::clear()
{
    m_urls.clear();
    m_categories.clear();
    m_covers.clear();
}

wxDateTime AmazonClient::now() const
{
    return m_clock ? m_clock() : wxDateTime::Now();
}

wxString AmazonClient::Timestamp(const wxDateTime& time)
{
    return time.Format("%Y-%m-%dT%H:%M:%SZ", wxDateTime::UTC);
}

wxString AmazonClient::CanonicalEncode(const wxString& text)
{
    // Escapes only these five characters and leaves % alone, so already encoded text is not
    // escaped twice. Example: the timestamp's colons become %3A.
    wxString out = text;
    out.Replace(":", "%3A");
    out.Replace(",", "%2C");
    out.Replace("+", "%2B");
    out.Replace("=", "%3D");
    out.Replace(" ", "%20");
    return out;
}

wxString AmazonClient::SearchEncode(const wxString& text)
{
    // The text is cut to 100 characters before slashes and colons are dropped, so the result may
    // be shorter. AC/DC becomes ACDC before encoding.
    wxString out = text.Left(100);
    out.Replace("/", "");
    out.Replace(":", "");
    return UrlEncodeRfc3986(out);
}

wxString AmazonClient::Signature(const wxString& key, const wxString& text)
{
    // The UTF-8 bytes go through HMAC-SHA256 and the digest is Base64 encoded, so a 32-byte digest
    // gives 44 characters. Any failure yields an empty signature.
    const wxScopedCharBuffer keyBytes = key.utf8_str();
    const wxScopedCharBuffer textBytes = text.utf8_str();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!HMAC(EVP_sha256(), keyBytes.data(), int(keyBytes.length()),
              reinterpret_cast<const unsigned char*>(textBytes.data()), textBytes.length(), digest, &digestLength))
        return wxString();
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(base64, digest, int(digestLength));
    if (length <= 0)
        return wxString();
    return wxString::FromAscii(reinterpret_cast<const char*>(base64), std::size_t(length));
}

wxString AmazonClient::signedPath(const wxString& query) const
{
    // Signed for the Host header the request carries: the host without its
    // scheme.
    WebHost host;
    const wxString authority = WebHost::Parse(m_host, host) ? host.authority : m_host;
    // Method, host, path and query stand on separate lines. The Base64 signature is encoded
    // because it may hold +, / and =.
    const wxString toSign = wxString("GET\n") + authority + "\n" + RequestPath + "\n" + query;
    const wxString signature = Signature(WebConfig::Get().value(WebConfig::AmazonSecretKey), toSign);
    return wxString(RequestPath) + "?" + query + "&Signature=" + UrlEncodeRfc3986(signature);
}

wxString AmazonClient::lookupPath(const wxString& itemId, const wxDateTime& time) const
{
    const WebConfig& config = WebConfig::Get();
    // A real item id, key or tag is letters, digits and dashes, which the
    // encoding keeps as they are; anything else in them cannot add parameters
    // to the request.
    return signedPath(wxString::Format(LookupTemplate, UrlEncodeRfc3986(config.value(WebConfig::AmazonAccessKey)),
                                       UrlEncodeRfc3986(config.value(WebConfig::AmazonAssociateTag)),
                                       UrlEncodeRfc3986(itemId), CanonicalEncode(LookupGroup),
                                       CanonicalEncode(Timestamp(time))));
}

wxString AmazonClient::searchPath(const wxString& artist, const wxString& albumOrTitle, const wxDateTime& time) const
{
    const WebConfig& config = WebConfig::Get();
    return signedPath(
        wxString::Format(SearchTemplate, UrlEncodeRfc3986(config.value(WebConfig::AmazonAccessKey)),
                         SearchEncode(artist), UrlEncodeRfc3986(config.value(WebConfig::AmazonAssociateTag)),
                         CanonicalEncode(SearchGroup), CanonicalEncode(Timestamp(time)), SearchEncode(albumOrTitle)));
}

wxString AmazonClient::pictureUrl(const wxXmlNode* element)
{
    // Both sides must be numbers no larger than MaxSide. Where a child is repeated, the last one
    // counts.
    if (!sideFits(lastChildText(element, "Height")) || !sideFits(lastChildText(element, "Width")))
        return wxString();
    return lastChildText(element, "URL");
}

void AmazonClient::readImageSet(const wxXmlNode* set)
{
    // Keeps the URL of the last size child that fits, in document order, whatever its size. Only a
    // set with a URL adds an entry, with its category beside it, so both lists keep the same
    // index.
    wxString url;
    for (const wxXmlNode* child = set->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !isSizeName(child->GetName()))
            continue;
        const wxString found = pictureUrl(child);
        if (!found.empty())
            url = found;
    }
    if (url.empty())
        return;
    m_urls.push_back(url);
    m_categories.push_back(set->GetAttribute("Category"));
}

bool AmazonClient::readItem(const wxXmlNode* item, bool search, const wxString& artist,
                            const wxString& albumOrTitle, wxString& itemId)
{
    wxString own;
    for (const wxXmlNode* child = item->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        if (name == "ImageSets") {
            for (const wxXmlNode* set = child->GetChildren(); set; set = set->GetNext()) {
                if (set->GetType() == wxXML_ELEMENT_NODE && set->GetName() == "ImageSet")
                    readImageSet(set);
            }
            // A lookup reads only the first ImageSets element; size children after it are not
            // seen.
            if (!search)
                break;
        } else if (isSizeName(name)) {
            const wxString url = pictureUrl(child);
            if (!url.empty())
                own = url;
        } else if (search && name == "ASIN") {
            itemId = child->GetNodeContent();
        } else if (search && name == "ItemAttributes") {
            // An item whose artist or title does not match is refused, and every collected URL is
            // dropped, even those read before the attributes.
            if (!sameName(lastChildText(child, "Artist"), artist) ||
                !sameName(lastChildText(child, "Title"), albumOrTitle)) {
                itemId.clear();
                m_urls.clear();
                m_categories.clear();
                return false;
            }
        }
    }
    // The item's own picture replaces the first URL and keeps that set's category, or becomes the
    // only URL, filed as primary.
    if (!own.empty()) {
        if (m_urls.empty()) {
            m_urls.push_back(own);
            m_categories.push_back(FrontCategory);
        } else {
            m_urls.front() = own;
        }
    }
    return true;
}

bool AmazonClient::request(const wxString& path, bool search, const wxString& artist, const wxString& albumOrTitle,
                           wxString& itemId)
{
    // A stopped client sends nothing. Host and agent are set again on every request because
    // downloadCovers points the same client at picture hosts.
    if (m_stopped) {
        m_errorText = HttpClient::StoppedText;
        return false;
    }
    m_http->setHost(m_host);
    m_http->SetHeader("User-Agent", WebConfig::Get().value(WebConfig::AmazonUserAgent));
    wxXmlDocument document;
    if (!m_http->getXml(document, path)) {
        m_errorText = m_http->errorText();
        return false;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != (search ? "ItemSearchResponse" : "ItemLookupResponse")) {
        m_errorText = ParseErrorText;
        return false;
    }
    const wxXmlNode* items = firstChild(root, "Items");
    // A lookup reads only the first Item and succeeds even without one; the caller sees this as
    // empty URLs.
    if (!search) {
        if (const wxXmlNode* item = firstChild(items, "Item"))
            readItem(item, false, artist, albumOrTitle, itemId);
        return true;
    }
    // Items are tried in order until one matches. Each refused item clears itemId and the URLs, so
    // what remains belongs to the matching item.
    for (const wxXmlNode* item = items ? items->GetChildren() : nullptr; item; item = item->GetNext()) {
        if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "Item" &&
            readItem(item, true, artist, albumOrTitle, itemId))
            break;
    }
    // An id that cannot name a picture folder is no id of the service's.
    if (!itemId.empty() && !CacheFolder::IsSafeComponent(itemId))
        itemId.clear();
    return true;
}

bool AmazonClient::fromImageCache(const wxString& itemId)
{
    return WebPictures::FromCache("amazon", itemId, m_covers);
}

void AmazonClient::stop()
{
    m_stopped = true;
    m_http->stop();
}

void AmazonClient::downloadCovers(const wxString& itemId)
{
    const wxString userAgent = WebConfig::Get().value(WebConfig::AmazonUserAgent);
    // The host and agent are set for each picture URL, and the stopped flag can end the fetch. The
    // covers are stored only when FetchAll reports true; otherwise the stopped text is set.
    const bool all = WebPictures::FetchAll(
        *m_http, m_urls, m_categories,
        [&](const AnswerUrl& url) {
            m_http->setHost(url.host());
            m_http->SetHeader("User-Agent", userAgent);
        },
        [this] { return m_stopped; }, m_covers);
    if (all)
        WebPictures::Store("amazon", itemId, m_covers);
    else
        m_errorText = HttpClient::StoppedText;
}

bool AmazonClient::lookup(const wxString& itemId)
{
    clear();
    // An empty id asks nothing, and a cached picture set answers without a request.
    if (itemId.empty())
        return false;
    if (fromImageCache(itemId))
        return true;
    wxString ignored;
    if (!request(lookupPath(itemId, now()), false, wxString(), wxString(), ignored))
        return false;
    downloadCovers(itemId);
    return !m_covers.empty();
}

bool AmazonClient::search(const wxString& artist, const wxString& albumOrTitle)
{
    clear();
    SearchCache& cache = SearchCache::Amazon();
    wxString itemId;
    const WebPictures::Known known = WebPictures::FromSearchCache(cache, "amazon", artist, albumOrTitle, m_covers, itemId);
    // A search-cache hit answers at once, and only a hit that knew pictures returns true.
    if (known != WebPictures::Known::Nothing)
        return known == WebPictures::Known::Pictures;
    if (!request(searchPath(artist, albumOrTitle, now()), true, artist, albumOrTitle, itemId))
        return false;
    // The answer is cached when an id was found or when nothing was; found needs both an id and
    // URLs. Example: a matching item with pictures but no ASIN is not cached.
    if (!itemId.empty() || m_urls.empty()) {
        const bool found = !itemId.empty() && !m_urls.empty();
        cache.set(artist, albumOrTitle, found ? SearchAnswer::Found : SearchAnswer::NotFound, itemId);
    }
    if (fromImageCache(itemId))
        return true;
    downloadCovers(itemId);
    return !m_covers.empty();
}
