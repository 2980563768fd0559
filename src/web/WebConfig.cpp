/*
 * Keeps the web settings in one process-wide WebConfig whose values start as the defaults of a
 * table with one row per Item. load() reads each key from a wxConfigBase, trims it, and keeps it
 * only if it passes the check for its item. Host items must parse as a WebHost, the hello host
 * must hold no slash, and the timeout must be 1 to 3600 seconds. A rejected or absent value leaves
 * the value held before. Get() returns the shared instance, and Set() assigns a whole WebConfig
 * over it.
 */
#include "web/WebConfig.h"

#include "web/WebHost.h"

#include <wx/config.h>

#include <cstddef>

namespace {

struct ItemInfo {
    WebConfig::Item item;
    const char* key;
    const char* defaultValue;
};

// In the order of WebConfig::Item.
const ItemInfo Items[] = {
    {WebConfig::FreedbHost, "/Web/freedb/host", "freedb.freedb.org"},
    {WebConfig::FreedbSecondHost, "/Web/freedb/secondHost", "freedb.musicbrainz.org"},
    {WebConfig::FreedbHelloHost, "/Web/freedb/helloHost", "example.org"},
    {WebConfig::MusicBrainzHost, "/Web/musicbrainz/host", "https://musicbrainz.org"},
    {WebConfig::MusicBrainzUserAgent, "/Web/musicbrainz/userAgent", "ZUB-1.8"},
    {WebConfig::AmazonHost, "/Web/amazon/host", "https://webservices.amazon.com"},
    {WebConfig::AmazonAccessKey, "/Web/amazon/accessKey", "QZ2TB7OUB3EDF1HEK1TQ"},
    {WebConfig::AmazonSecretKey, "/Web/amazon/secretKey", "Hq2mR8vLx0Tk5Wn/Pe7Ys3Bd+Jc9Gf4Ua6Zo1Niw"},
    {WebConfig::AmazonAssociateTag, "/Web/amazon/associateTag", "njk81-54"},
    {WebConfig::AmazonUserAgent, "/Web/amazon/userAgent",
     "Mozilla/5.0 (Windows NT 5.1; rv:8.0.1) Gecko/20100101 Firefox/8.0.1"},
    {WebConfig::DiscogsHost, "/Web/discogs/host", "https://api.discogs.com"},
    {WebConfig::AcoustIdHost, "/Web/acoustid/host", "https://api.acoustid.org"},
    {WebConfig::AcoustIdKey, "/Web/acoustid/key", "Wq4nLx7T"},
    {WebConfig::FingerprintTool, "/Web/acoustid/tool", "fpcalc"},
    {WebConfig::LastfmTool, "/Web/lastfm/tool", "lastfmfpclient"},
    {WebConfig::LetssingitHost, "/Web/letssingit/host", "www.letssingit.com"},
    {WebConfig::LetssingitUserAgent, "/Web/letssingit/userAgent", "Mozilla/5.0"},
    {WebConfig::AzlyricsHost, "/Web/azlyrics/host", "search.azlyrics.com"},
    {WebConfig::AzlyricsUserAgent, "/Web/azlyrics/userAgent",
     "Mozilla/5.0 (Windows NT 5.1; rv:8.0.1) Gecko/20100101 Firefox/8.0.1"},
    {WebConfig::LyricwikiHost, "/Web/lyricwiki/host", "lyrics.wikia.com"},
    {WebConfig::LyricwikiUserAgent, "/Web/lyricwiki/userAgent", "ZUB/1.8"},
    {WebConfig::BrowserCommand, "/Web/browserCommand", ""},
    {WebConfig::TimeoutSeconds, "/Web/timeout", "60"},
    {WebConfig::CaFile, "/Web/caFile", ""},
};
// Items is indexed by Item value, so it must list every item in enum order; this count check
// catches a missing or extra row but not a misordered one.
static_assert(sizeof(Items) / sizeof(Items[0]) == WebConfig::ItemCount, "one row per item");

WebConfig& instance()
{
    static WebConfig config;
    return config;
}

// Host texts are "[http://|https://]host[:port]"; anything else would end up in
// a request.
bool isHostItem(WebConfig::Item item)
{
    const wxString key = Items[item].key;
    // Decided by the key's ending, case-sensitively: "/Web/freedb/host" ends in "/host" and
    // "/Web/freedb/secondHost" in "Host", so they match; "/Web/freedb/helloHost" matches too and
    // must parse as a host; "/Web/musicbrainz/userAgent" does not match.
    return key.EndsWith("/host") || key.EndsWith("Host");
}

bool isUsableHost(const wxString& host)
{
    WebHost parsed;
    return WebHost::Parse(host, parsed);
}

bool isUsableTimeout(const wxString& text)
{
    long seconds = 0;
    // Non-numeric text fails ToLong; "60" passes, while "0" and "3601" are out of range.
    return text.ToLong(&seconds) && seconds >= 1 && seconds <= 3600;
}

} // namespace

WebConfig::WebConfig()
{
    // Every item gets its default, so value() has text for each item even before any load().
    for (const ItemInfo& info : Items)
        m_values[info.item] = wxString::FromUTF8(info.defaultValue);
}

const WebConfig& WebConfig::Get()
{
    return instance();
}

void WebConfig::Set(const WebConfig& config)
{
    // Replaces every value of the shared instance; callers holding the reference from Get() see
    // the new values.
    instance() = config;
}

void WebConfig::load(const wxConfigBase& config)
{
    for (const ItemInfo& info : Items) {
        wxString text;
        // An absent key keeps the current value, which after construction is the default.
        if (!config.Read(info.key, &text))
            continue;
        text.Trim(true).Trim(false);
        if (isHostItem(info.item) && !isUsableHost(text))
            continue;
        // The hello host is a name inside a query, never an address.
        if (info.item == FreedbHelloHost && text.Contains("/"))
            continue;
        if (info.item == TimeoutSeconds && !isUsableTimeout(text))
            continue;
        // Items with no check, such as BrowserCommand or CaFile, keep any text, an empty one
        // included.
        m_values[info.item] = text;
    }
}

int WebConfig::timeoutSeconds() const
{
    long seconds = 0;
    // The stored text is checked again, so any non-numeric or out-of-range timeout held, for
    // instance after Set(), yields 60.
    return isUsableTimeout(m_values[TimeoutSeconds]) && m_values[TimeoutSeconds].ToLong(&seconds) ? int(seconds) : 60;
}

wxString WebConfig::Key(Item item)
{
    // item must be below ItemCount, as it indexes the table directly.
    return Items[item].key;
}

wxString WebConfig::DefaultValue(Item item)
{
    return wxString::FromUTF8(Items[item].defaultValue);
}
