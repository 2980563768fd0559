/*
 * Tests WebConfig, which keeps one string per Item under its own "/Web/..." settings key, each
 * with a built-in default, plus a timeout in seconds. load() reads a wxFileConfig and takes only
 * the values it can use. A host with a space and a path, a host with a scheme other than http or
 * https, and a timeout that is zero, negative, not a number or too large all leave the default in
 * place. ScopedWebConfig makes a local config the one WebConfig::Get() returns, until the scope
 * ends.
 */
#include "web/WebConfig.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <set>

namespace {

TEST(WebConfigTest, DefaultsAreTheServicesOwnValues)
{
    // A default-constructed config already holds every default, with no settings loaded; the
    // timeout starts at 60 seconds.
    const WebConfig config;
    EXPECT_EQ(config.value(WebConfig::AmazonAccessKey), "QZ2TB7OUB3EDF1HEK1TQ");
    EXPECT_EQ(config.value(WebConfig::AmazonSecretKey), "Hq2mR8vLx0Tk5Wn/Pe7Ys3Bd+Jc9Gf4Ua6Zo1Niw");
    EXPECT_EQ(config.value(WebConfig::AmazonAssociateTag), "njk81-54");
    EXPECT_EQ(config.value(WebConfig::AcoustIdKey), "Wq4nLx7T");
    EXPECT_EQ(config.value(WebConfig::MusicBrainzUserAgent), "ZUB-1.8");
    EXPECT_EQ(config.value(WebConfig::LyricwikiUserAgent), "ZUB/1.8");
    EXPECT_EQ(config.value(WebConfig::LetssingitUserAgent), "Mozilla/5.0");
    EXPECT_EQ(config.value(WebConfig::AmazonUserAgent),
              "Mozilla/5.0 (Windows NT 5.1; rv:8.0.1) Gecko/20100101 Firefox/8.0.1");
    EXPECT_EQ(config.value(WebConfig::BrowserCommand), "");
    EXPECT_EQ(config.timeoutSeconds(), 60);
    // Every item has a key of its own and its default.
    std::set<wxString> keys;
    // Walks every Item from 0 up to ItemCount. set::insert returns false in .second for a key it
    // already holds, so a shared key fails the second check.
    for (int i = 0; i < WebConfig::ItemCount; ++i) {
        const auto item = WebConfig::Item(i);
        EXPECT_TRUE(WebConfig::Key(item).StartsWith("/Web/"));
        EXPECT_TRUE(keys.insert(WebConfig::Key(item)).second) << WebConfig::Key(item);
        EXPECT_EQ(config.value(item), WebConfig::DefaultValue(item));
    }
}

TEST(WebConfigTest, SettingsReplaceWhatTheyHoldAndOnlyWhatIsUsable)
{
    // Section names become key paths, so host under [Web/freedb] is read as /Web/freedb/host. The
    // text mixes a usable host, an unusable one, a secret key and two general settings.
    wxStringInputStream text("[Web/freedb]\n"
                             "host=127.0.0.1:8080\n"
                             "secondHost=bad host/with path\n"
                             "[Web/amazon]\n"
                             "secretKey=my secret\n"
                             "[Web]\n"
                             "timeout=5\n"
                             "browserCommand=firefox %1\n");
    wxFileConfig settings(text);
    WebConfig config;
    config.load(settings);
    EXPECT_EQ(config.value(WebConfig::FreedbHost), "127.0.0.1:8080");
    // The second host contains a space and a path, so it is refused and its default stays.
    EXPECT_EQ(config.value(WebConfig::FreedbSecondHost), WebConfig::DefaultValue(WebConfig::FreedbSecondHost));
    EXPECT_EQ(config.value(WebConfig::AmazonSecretKey), "my secret");
    // A key the settings do not mention keeps its default; load replaces only what the text holds.
    EXPECT_EQ(config.value(WebConfig::AmazonAccessKey), "QZ2TB7OUB3EDF1HEK1TQ");
    EXPECT_EQ(config.timeoutSeconds(), 5);
    EXPECT_EQ(config.value(WebConfig::BrowserCommand), "firefox %1");

    // Each of these timeouts is refused in turn (zero, a negative number, plain text and a value
    // too large), and each leaves the 60-second default.
    for (const char* bad : {"0", "-3", "soon", "99999"}) {
        SCOPED_TRACE(bad);
        wxStringInputStream t(wxString("[Web]\ntimeout=") + bad + "\n");
        wxFileConfig s(t);
        WebConfig c;
        c.load(s);
        EXPECT_EQ(c.timeoutSeconds(), 60);
    }
}

TEST(WebConfigTest, ScopedValuesAreRestored)
{
    // The global value is read first, so the value after the scope can be compared with whatever
    // earlier tests left there.
    const wxString before = WebConfig::Get().value(WebConfig::DiscogsHost);
    {
        WebConfig local;
        local.setValue(WebConfig::DiscogsHost, "127.0.0.1:1");
        // While scope lives, Get() answers with local's values; its destruction at the closing
        // brace brings back the earlier ones.
        ScopedWebConfig scope(local);
        EXPECT_EQ(WebConfig::Get().value(WebConfig::DiscogsHost), "127.0.0.1:1");
    }
    EXPECT_EQ(WebConfig::Get().value(WebConfig::DiscogsHost), before);
}

} // namespace

namespace {

TEST(WebConfigTest, HostsMayNameTheirSchemeAndTheCaFileIsASetting)
{
    wxStringInputStream text("[Web/musicbrainz]\n"
                             "host=https://127.0.0.1:8443\n"
                             "[Web/discogs]\n"
                             "host=ftp://api.example.test\n"
                             "[Web/freedb]\n"
                             "host=http://freedb.example.test\n"
                             "helloHost=https://example.test\n"
                             "[Web]\n"
                             "caFile=/tmp/ca.pem\n");
    wxFileConfig settings(text);
    WebConfig config;
    config.load(settings);
    EXPECT_EQ(config.value(WebConfig::MusicBrainzHost), "https://127.0.0.1:8443");
    // A host with an ftp scheme is refused and the default is kept, while http and https hosts are
    // taken as written.
    EXPECT_EQ(config.value(WebConfig::DiscogsHost), WebConfig::DefaultValue(WebConfig::DiscogsHost));
    EXPECT_EQ(config.value(WebConfig::FreedbHost), "http://freedb.example.test");
    // A scheme on the hello host is not taken either; the value read is not the one given in the
    // text.
    EXPECT_EQ(config.value(WebConfig::FreedbHelloHost), "example.org");
    EXPECT_EQ(config.value(WebConfig::CaFile), "/tmp/ca.pem");

    // The services that offer https are asked over it; freedb is plain HTTP.
    for (WebConfig::Item item :
         {WebConfig::MusicBrainzHost, WebConfig::AcoustIdHost, WebConfig::DiscogsHost, WebConfig::AmazonHost})
        EXPECT_TRUE(WebConfig::DefaultValue(item).StartsWith("https://")) << WebConfig::Key(item);
    // The freedb default carries no scheme at all, unlike the https defaults checked just above.
    EXPECT_FALSE(WebConfig::DefaultValue(WebConfig::FreedbHost).Contains("://"));
    EXPECT_EQ(WebConfig::DefaultValue(WebConfig::CaFile), "");
}

} // namespace
