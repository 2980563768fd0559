// The cover finder walks its sources in order against the local server: the
// picture last.fm named, the cover-product search, the file's release (its
// remembered references, its MusicBrainz relations), the Discogs search and a
// fresh last.fm identification.
#include "web/CoverFinder.h"

#include "core/PerFileCache.h"
#include "web/AcousticIdClient.h"
#include "web/CacheFolder.h"
#include "web/CoverIdCache.h"
#include "web/DiscogsClient.h"
#include "web/HttpClient.h"
#include "web/ImageDownloader.h"
#include "web/RequestSpacing.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include "../core/EditingFixture.h"
#include "FakeTool.h"
#include "HeaderDecoder.h"
#include "WebTestServer.h"
#include "StopDuring.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <nlohmann/json.hpp>


#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::writeTool;
using webtest::jpeg;

// productSearch passes this to signedWith, so every product-search answer carries a signature made
// with this key.
const char* const Secret = "Hq2mR8vLx0Tk5Wn/Pe7Ys3Bd+Jc9Gf4Ua6Zo1Niw";
// Path of the identification service; the constructor routes it to an answer with no results, so
// the identification finds nothing unless a test routes its own answer.
const std::string Lookup = "/v2/lookup";


// Time that moves only when a request spacing sleeps.
class FakeClock : public TickClock {
public:
    std::uint32_t now = 100000;
    std::uint32_t ticks() override { return now; }
    // Sleeping only advances the tick count, so the spacing between Discogs or identification
    // requests costs no real time, and later ticks() calls see the time as already waited.
    void sleep(int ms) override { now += std::uint32_t(ms); }
};

// One result, one recording and one release whose track carries the given title; an empty title
// stands for a file that was not identified, as AFailedIdentificationNamesNoReleaseToFetch uses.
std::string acoustIdAnswer(const std::string& title, const std::string& release)
{
    return "<?xml version='1.0' encoding='UTF-8'?><response><status>ok</status><results><result><recordings>"
           "<recording><releases><release><mediums><medium><tracks><track><artists><artist><name>The Band</name>"
           "</artist></artists><title>" +
           title + "</title></track></tracks></medium></mediums><id>" + release +
           "</id></release></releases><id>rec-1</id></recording></recordings><id>aid-1</id></result></results>"
           "</response>";
}

// One item with the given artist and title and a medium picture at pictureUrl; the tests pass the
// tag's artist and album so the item matches the file.
std::string productSearchAnswer(const std::string& artist, const std::string& title, const std::string& pictureUrl)
{
    return "<?xml version=\"1.0\"?><ItemSearchResponse><Items><Item><ASIN>B0FOUND01</ASIN><ItemAttributes><Artist>" +
           artist + "</Artist><Title>" + title +
           "</Title></ItemAttributes><ImageSets><ImageSet Category=\"primary\"><MediumImage><URL>" + pictureUrl +
           "</URL><Height>10</Height><Width>12</Width></MediumImage></ImageSet></ImageSets></Item></Items>"
           "</ItemSearchResponse>";
}

class CoverFinderTest : public EditingTest {
protected:
    CoverFinderTest()
    {
        // The MusicBrainz library would go through a proxy named in the
        // environment.
        unsetenv("http_proxy");
        // Lets the covers found report the dimensions given to jpeg, which width() reads; the
        // destructor uninstalls it again.
        PictureDecoder::Install(&decoder);
        // The spacings reached through the static Spacing() accessors outlive the fixture: reset
        // drops what an earlier test recorded, and the destructor detaches the clock before this
        // fixture's clock is destroyed.
        for (RequestSpacing* spacing : {&DiscogsClient::Spacing(), &AcousticIdClient::Spacing()}) {
            spacing->reset();
            spacing->setClock(&clock);
        }
        // No last.fm tool by default; tests that need it call configure(true), which replaces the
        // scoped configuration.
        configure(false);
        // Caches left in memory by an earlier test are emptied before any look-up reads them.
        resetCaches();
        server.route(Lookup, WebTestServer::Answer().body("<response><status>ok</status><results/></response>"));
    }
    ~CoverFinderTest() override
    {
        resetCaches();
        CacheFolder::Reset();
        for (RequestSpacing* spacing : {&DiscogsClient::Spacing(), &AcousticIdClient::Spacing()}) {
            spacing->setClock(nullptr);
            spacing->reset();
        }
        PictureDecoder::Install(nullptr);
    }

    // Every service on the local server; a fingerprint tool that prints a
    // fixed fingerprint and notes its runs, and a last.fm tool that is there
    // or not.
    void configure(bool withLastfm)
    {
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "5");
        // Every service points at the one local server, so paths() tells the services apart by
        // request path alone.
        for (WebConfig::Item host : {WebConfig::AmazonHost, WebConfig::DiscogsHost, WebConfig::AcoustIdHost,
                                     WebConfig::MusicBrainzHost})
            config.setValue(host, server.host());
        // Each run appends its first argument to fpcalc.log, one line per run, which
        // fingerprintRuns counts; the output is always the same duration and fingerprint.
        config.setValue(WebConfig::FingerprintTool,
                        writeTool(tools, "fpcalc",
                                  "echo \"$1\" >> '" + tools.path("fpcalc.log") +
                                      "'\nprintf 'DURATION=11\\nFINGERPRINT=AQAAxyz\\n'"));
        // Without last.fm, the setting names a file that is never written, so that source has no
        // tool to run.
        config.setValue(WebConfig::LastfmTool, withLastfm ? lastfmTool() : wxString::FromUTF8(tools.path("absent")));
        // The earlier ScopedWebConfig is destroyed before the new one is made, so the two never
        // overlap.
        scoped.reset();
        scoped = std::make_unique<ScopedWebConfig>(config);
    }
    // Names itself when run alone; answers for a file with a track whose
    // picture is on the local server.
    wxString lastfmTool()
    {
        // The picture at /lf/fresh.jpg is what AFreshLastfmIdentificationIsTheLastSource routes
        // and expects the cache to remember.
        const std::string answer = "<lfm status=\"ok\"><tracks><track><name>Song</name><artist><name>The Band</name>"
                                   "</artist><image size=\"large\">" +
                                   url("/lf/fresh.jpg") + "</image></track></tracks></lfm>";
        // A run with an argument appends it to lastfm.log; StopDuringAnySourceAsksNothingMore
        // checks that this file is never written.
        return wxString::FromUTF8(writeTool(tools, "lastfm",
                                            "if [ $# -eq 0 ]; then echo 'lastfmfpclient 1.0'; exit 0; fi\n"
                                            "echo \"$1\" >> '" + tools.path("lastfm.log") + "'\n"
                                            "echo '" + answer + "'"));
    }
    void resetCaches()
    {
        // With the folder unset, SaveAll empties the caches without writing a file; the folder is
        // then set to this test's own directory for later saves and loads.
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
        CacheFolder::SetForTests(wxString::FromUTF8(cacheDir.path()));
    }

    // One file of the given frames, loaded as the folder; its per-file caches
    // are empty.
    void loadFile(const std::vector<fixture::Id3v2Frame>& frames)
    {
        put("a.mp3", mp3(frames));
        load(Id3v2Tag);
        for (auto reset : {&LastfmCache::Reset, &AidCache::Reset, &AidFingerprintCache::Reset})
            reset(1);
    }
    void loadNamedFile() { loadFile({fixture::textFrame("TPE1", "The Band"), fixture::textFrame("TALB", "The Album")}); }

    std::string url(const std::string& path) const { return "http://" + server.host() + path; }
    void picture(const std::string& path, const std::string& bytes)
    {
        server.route(path, WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(bytes));
    }
    void productSearch(const std::string& xml)
    {
        // Every request to /onca/xml, whatever its query, gets this signed XML answer.
        server.route("/onca/xml", WebTestServer::Answer().header("Content-Type", "text/xml").body(xml).signedWith(Secret));
    }
    void discogsSearch(const std::string& title, const std::string& releasePath)
    {
        // A single result whose resource_url points back at the local server, so following it
        // reaches the route discogsRelease sets for releasePath.
        server.route("/database/search",
                     WebTestServer::Answer().header("Content-Type", "application/json").body(
                         nlohmann::json{{"results",
                                         {{{"title", title}, {"thumb", "t"}, {"resource_url", url(releasePath)}}}}}
                             .dump()));
    }
    void discogsRelease(const std::string& path, const std::vector<std::string>& pictures)
    {
        // Each picture becomes a primary image of 600 by 600; an empty list gives a release with
        // no images, as AReleaseReadWithoutPicturesDoesNotEndTheSearch needs.
        nlohmann::json images = nlohmann::json::array();
        for (const std::string& p : pictures)
            images.push_back({{"type", "primary"}, {"uri", url(p)}, {"width", 600}, {"height", 600}});
        server.route(path, WebTestServer::Answer().header("Content-Type", "application/json").body(
                               nlohmann::json{{"id", 1}, {"images", images}}.dump()));
    }
    // The request paths the server received, in order, without the query.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> result;
        for (const auto& r : server.requests()) {
            // Takes every request line as a GET: for example, "GET /v2/lookup?x=1 HTTP/1.0" drops
            // the first four characters and the text from the last space on, giving
            // "/v2/lookup?x=1", then the query is cut to give "/v2/lookup".
            std::string target = r.line.substr(4, r.line.rfind(' ') - 4);
            result.push_back(target.substr(0, target.find('?')));
        }
        return result;
    }
    int fingerprintRuns() const
    {
        const std::string log = tools.path("fpcalc.log");
        // The log does not exist until the tool first runs, and the stop tests delete it before
        // each case, so a missing file means no run.
        if (!wxFileExists(wxString::FromUTF8(log)))
            return 0;
        const fixture::Bytes bytes = fixture::readFile(log);
        return int(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    static int width(const Cover& cover) { return cover.dimensions().width; }
    // Looks the first file up in an event loop of its own, with the finder
    // stopped after 300 ms as "Stop" does; the result, and in elapsedMs the
    // time the look-up took.
    static bool findStoppedAfter300Ms(CoverFinder& finder, long& elapsedMs)
    {
        bool found = false;
        // found is set only if find returns; the tests compare elapsedMs with bounds far below the
        // 10 s the delayed routes wait, to show that stop cut the wait short.
        elapsedMs = RunWithTimer(300, [&] { finder.stop(); }, [&] { found = finder.find(0); });
        return found;
    }

    webtest::HeaderDecoder decoder;
    FakeClock clock;
    fixture::TempDir tools;
    fixture::TempDir cacheDir;
    WebTestServer server;
    std::unique_ptr<ScopedWebConfig> scoped;
    // Different widths (600 and 300) tell which source's picture was found.
    const std::string front = jpeg(600, 600, 'f');
    const std::string other = jpeg(300, 300, 'o');
};

TEST_F(CoverFinderTest, EachSourceIsAskedOnlyWhenTheOnesBeforeItFoundNoPicture)
{
    loadNamedFile();
    // The search finds nothing, the identification names a release that
    // nothing is remembered of, and whose relations are not known; the Discogs
    // search then finds the release and its picture.
    productSearch("<?xml version=\"1.0\"?><ItemSearchResponse><Items/></ItemSearchResponse>");
    server.route(Lookup, WebTestServer::Answer().body(acoustIdAnswer("Song", "rel-1")));
    discogsSearch("The Band - The Album", "/releases/55");
    discogsRelease("/releases/55", {"/img/front.jpg"});
    picture("/img/front.jpg", front);

    CoverFinder finder;
    // The order of paths below is the order of the sources: the product search, the
    // identification, the MusicBrainz release (which has no route here), then the Discogs search,
    // its release and its picture.
    ASSERT_TRUE(finder.find(0));
    ASSERT_EQ(finder.covers().size(), 1u);
    EXPECT_EQ(width(finder.covers()[0]), 600);
    // 3 is the ID3v2 picture type for a front cover, given to the Discogs primary image.
    EXPECT_EQ(finder.covers()[0].pictureType(), 3);
    EXPECT_TRUE(finder.errorText().empty());
    // One fingerprint run, for the identification the file needed.
    EXPECT_EQ(fingerprintRuns(), 1);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/onca/xml", Lookup, "/ws/2/release/rel-1", "/database/search",
                                                 "/releases/55", "/img/front.jpg"}));

    // The search answers first when it finds the product: nothing later is
    // asked. (Caches of their own: what the first look-up remembered was
    // written when it ended.)
    fixture::TempDir freshCaches;
    // Empties the first look-up's caches without writing, then uses a new folder, so nothing
    // remembered answers in place of the product search.
    CacheFolder::SetForTests(wxString());
    WebCaches::SaveAll();
    CacheFolder::SetForTests(wxString::FromUTF8(freshCaches.path()));
    server.clearRequests();
    productSearch(productSearchAnswer("The Band", "The Album", url("/img/product.jpg")));
    picture("/img/product.jpg", other);
    CoverFinder second;
    ASSERT_TRUE(second.find(0));
    ASSERT_EQ(second.covers().size(), 1u);
    EXPECT_EQ(width(second.covers()[0]), 300);
    // Just the product search and its picture: the identification, MusicBrainz and Discogs are
    // never reached.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/onca/xml", "/img/product.jpg"}));
}

TEST_F(CoverFinderTest, TheReleaseOfTheTagIsLookedUpByItsRememberedReferencesWithoutFingerprinting)
{
    loadFile({fixture::textFrame("TPE1", "The Band"), fixture::textFrame("TIT2", "Song"),
              fixture::txxxFrame("MusicBrainz Album Id", "rel-tagged")});
    productSearch("<?xml version=\"1.0\"?><ItemSearchResponse><Items/></ItemSearchResponse>");
    CoverIdCache::Get().ensureLoaded();
    // The release is remembered with no product and a Discogs release at /releases/77, so it can
    // be fetched without identifying the file.
    CoverIdCache::Get().set("rel-tagged", "", url("/releases/77"));
    discogsRelease("/releases/77", {"/img/77.jpg"});
    picture("/img/77.jpg", front);

    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    ASSERT_EQ(finder.covers().size(), 1u);
    // The tag already names the release, so no fingerprint is needed.
    EXPECT_EQ(fingerprintRuns(), 0);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/onca/xml", "/releases/77", "/img/77.jpg"}));
}

TEST_F(CoverFinderTest, TheReleaseRelationsLeadToThePicturesAndAreRememberedForTheNextLookUp)
{
    const std::string release = "0f1e2d3c-0000-4000-8000-000000000020";
    loadFile({fixture::txxxFrame("MusicBrainz Album Id", release)});
    server.route("/ws/2/release/" + release + "*",
                 WebTestServer::Answer().header("Content-Type", "application/xml; charset=UTF-8").body(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">"
                     "<release id=\"" + release + "\"><title>Pictures Elsewhere</title>"
                     "<relation-list target-type=\"url\"><relation type=\"discogs\">"
                     "<target>http://www.discogs.com/release/4242</target></relation></relation-list>"
                     "</release></metadata>"));
    discogsRelease("/release/4242", {"/img/4242.jpg"});
    picture("/img/4242.jpg", front);

    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    ASSERT_EQ(finder.covers().size(), 1u);
    EXPECT_EQ(width(finder.covers()[0]), 600);
    // No product search: the file has no artist, and a search without one is not sent.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/ws/2/release/" + release, "/release/4242", "/img/4242.jpg"}));
    EXPECT_EQ(fingerprintRuns(), 0);

    // The release's reference is remembered, its pictures kept: the next
    // look-up asks nothing.
    server.clearRequests();
    CoverFinder again;
    ASSERT_TRUE(again.find(0));
    EXPECT_EQ(again.covers().size(), 1u);
    // Both the Discogs reference and the pictures come from the caches, so the second look-up
    // sends no request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CoverFinderTest, AReleaseReadWithoutPicturesDoesNotEndTheSearch)
{
    loadFile({fixture::txxxFrame("MusicBrainz Album Id", "rel-bare"), fixture::textFrame("TPE1", "The Band"),
              fixture::textFrame("TIT2", "Song")});
    CoverIdCache::Get().ensureLoaded();
    CoverIdCache::Get().set("rel-bare", "", url("/releases/1"));
    discogsRelease("/releases/1", {});
    discogsSearch("The Band - Song", "/releases/2");
    discogsRelease("/releases/2", {"/img/2.jpg"});
    picture("/img/2.jpg", front);

    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    EXPECT_EQ(finder.covers().size(), 1u);
    const std::vector<std::string> asked = paths();
    ASSERT_GE(asked.size(), 3u);
    // The search comes third from last, before its release and picture: the remembered release,
    // read with no images, did not end the look-up.
    EXPECT_EQ(asked[asked.size() - 3], "/database/search");
}

TEST_F(CoverFinderTest, AFailedIdentificationNamesNoReleaseToFetch)
{
    // The answer names a release, but no track of it has a title: the file
    // was not identified, so what is remembered of that release is not used.
    loadFile({fixture::textFrame("TPE1", "The Band")});
    server.route(Lookup, WebTestServer::Answer().body(acoustIdAnswer("", "rel-unmatched")));
    CoverIdCache::Get().ensureLoaded();
    CoverIdCache::Get().set("rel-unmatched", "", url("/releases/9"));
    discogsRelease("/releases/9", {"/img/9.jpg"});
    picture("/img/9.jpg", front);

    CoverFinder finder;
    // The identification answered but the untitled track counts as no match, so the remembered
    // /releases/9 is never fetched.
    EXPECT_FALSE(finder.find(0));
    EXPECT_TRUE(finder.covers().empty());
    // Without album and title neither search is sent.
    EXPECT_EQ(paths(), std::vector<std::string>{Lookup});
}

// A search without an artist cannot be remembered: it would be sent again at
// every look-up. Like one without album and title, it is not sent.
TEST_F(CoverFinderTest, AFileWithoutArtistIsNotSearchedFor)
{
    loadFile({fixture::textFrame("TALB", "The Album"), fixture::textFrame("TIT2", "Song")});
    // A second run shows that nothing the first one remembered makes the search appear.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        server.clearRequests();
        CoverFinder finder;
        EXPECT_FALSE(finder.find(0));
        EXPECT_EQ(paths(), std::vector<std::string>{Lookup});
    }
}

// What a look-up reached: no service listening makes it unreachable, naming
// each host once; one service that answered (with nothing) does not.
TEST_F(CoverFinderTest, TheLookUpTellsWhichServicesItCouldNotReach)
{
    loadNamedFile();
    WebConfig config = WebConfig::Get();
    // Low loopback ports where the tests expect no listener; Discogs and MusicBrainz share one,
    // which the failed hosts list once.
    config.setValue(WebConfig::AmazonHost, "127.0.0.1:1");
    config.setValue(WebConfig::AcoustIdHost, "127.0.0.1:2");
    config.setValue(WebConfig::DiscogsHost, "127.0.0.1:3");
    config.setValue(WebConfig::MusicBrainzHost, "127.0.0.1:3");
    scoped.reset();
    scoped = std::make_unique<ScopedWebConfig>(config);
    CoverFinder finder;
    EXPECT_FALSE(finder.find(0));
    EXPECT_TRUE(finder.reach().unreachable());
    // Hosts in the order the look-up tried them, each listed once.
    EXPECT_EQ(finder.reach().failedHosts(), (std::vector<wxString>{"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"}));

    // The product search is answered, without a product.
    config.setValue(WebConfig::AmazonHost, server.host());
    scoped.reset();
    scoped = std::make_unique<ScopedWebConfig>(config);
    productSearch("<?xml version=\"1.0\"?><ItemSearchResponse><Items/></ItemSearchResponse>");
    EXPECT_FALSE(finder.find(0));
    EXPECT_FALSE(finder.reach().unreachable());
    EXPECT_EQ(finder.reach().failedHosts(), (std::vector<wxString>{"127.0.0.1:2", "127.0.0.1:3"}));
}

TEST_F(CoverFinderTest, ThePictureLastfmNamedIsFetchedOnceAndThenComesFromTheCache)
{
    configure(true);
    loadNamedFile();
    (*LastfmCache::Instance())[0] = {"Song", "The Band", url("/lf/known.jpg")};
    picture("/lf/known.jpg", other);

    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    ASSERT_EQ(finder.covers().size(), 1u);
    // The last.fm picture gets picture type 0, not the front-cover type the Discogs image gets.
    EXPECT_EQ(finder.covers()[0].pictureType(), 0);
    EXPECT_EQ(finder.covers()[0].dataSize(), other.size());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].line, "GET /lf/known.jpg HTTP/1.0");
    // The picture is fetched over HTTP/1.0 with the libcurl agent string.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "libcurl-agent/1.0");

    server.clearRequests();
    CoverFinder again;
    ASSERT_TRUE(again.find(0));
    ASSERT_EQ(again.covers().size(), 1u);
    // Same picture from the cache: width 300 and no request.
    EXPECT_EQ(width(again.covers()[0]), 300);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CoverFinderTest, AFreshLastfmIdentificationIsTheLastSource)
{
    configure(true);
    // Only a title: the product and Discogs searches need an artist and are not sent, leaving the
    // fresh last.fm identification to find the picture.
    loadFile({fixture::textFrame("TIT2", "Song")});
    picture("/lf/fresh.jpg", front);

    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    ASSERT_EQ(finder.covers().size(), 1u);
    EXPECT_EQ(width(finder.covers()[0]), 600);
    const std::vector<std::string> asked = paths();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "/lf/fresh.jpg");
    // Element 2 of the file's last.fm entry is the picture address, now remembered for the next
    // look-up.
    EXPECT_EQ((*LastfmCache::Instance())[0][2], wxString(url("/lf/fresh.jpg")));
}

// Stop ends the look-up, not only the request it interrupted: whatever source
// is waiting, no later source is asked (no request, no fingerprint tool) and
// find returns at once, with no picture.
TEST_F(CoverFinderTest, StopDuringAnySourceAsksNothingMore)
{
    // The last.fm tool is present, so an empty lastfm.log shows that the last source was never
    // reached, not that it was missing.
    configure(true);
    const std::string empty = "<?xml version=\"1.0\"?><ItemSearchResponse><Items/></ItemSearchResponse>";
    struct Case {
        const char* waiting;
        std::function<void()> setUp;
        std::vector<std::string> asked;
        int fingerprintRuns;
    };
    // delay(10) makes the server answer after 10 s; each case's asked list ends with the request
    // that was waiting, and the fingerprint runs once every case that reaches the identification.
    const std::vector<Case> cases = {
        {"the product search", [&] { server.route("/onca/xml", WebTestServer::Answer().delay(10)); },
         {"/onca/xml"}, 0},
        {"a picture of the product found",
         [&] {
             productSearch(productSearchAnswer("The Band", "The Album", url("/img/slow.jpg")));
             server.route("/img/slow.jpg", WebTestServer::Answer().delay(10));
         },
         {"/onca/xml", "/img/slow.jpg"}, 0},
        {"the identification",
         [&] {
             productSearch(empty);
             server.route(Lookup, WebTestServer::Answer().delay(10));
         },
         {"/onca/xml", Lookup}, 1},
        {"the release of the identification",
         [&] {
             productSearch(empty);
             server.route(Lookup, WebTestServer::Answer().body(acoustIdAnswer("Song", "rel-slow")));
             server.route("/ws/2/release/rel-slow*", WebTestServer::Answer().delay(10));
         },
         {"/onca/xml", Lookup, "/ws/2/release/rel-slow"}, 1},
        {"the Discogs search",
         [&] {
             productSearch(empty);
             server.route("/database/search", WebTestServer::Answer().delay(10));
         },
         {"/onca/xml", Lookup, "/database/search"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // Caches of its own for each case: what an earlier case's look-up
        // remembered was written when it ended.
        fixture::TempDir caseCaches;
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
        CacheFolder::SetForTests(wxString::FromUTF8(caseCaches.path()));
        // Every source answers at once unless the case makes it wait; the
        // Discogs search would find a release with a picture.
        server.route(Lookup, WebTestServer::Answer().body("<response><status>ok</status><results/></response>"));
        // Discogs would find a picture, so its absence from the asked paths shows that stop ended
        // the look-up and not just one request.
        discogsSearch("The Band - The Album", "/releases/found");
        discogsRelease("/releases/found", {"/img/found.jpg"});
        picture("/img/found.jpg", front);
        // Loaded after the default routes and before the case's own routes, which replace them.
        loadNamedFile();
        c.setUp();
        server.clearRequests();
        // Deleted so the logs show only this case's runs.
        wxRemoveFile(wxString::FromUTF8(tools.path("fpcalc.log")));
        wxRemoveFile(wxString::FromUTF8(tools.path("lastfm.log")));

        CoverFinder finder;
        long elapsedMs = 0;
        EXPECT_FALSE(findStoppedAfter300Ms(finder, elapsedMs));
        // Far below both the 5 s time-out and the 10 s delay: find returned because of stop.
        EXPECT_LT(elapsedMs, 3000);
        EXPECT_TRUE(finder.covers().empty());
        EXPECT_EQ(paths(), c.asked);
        EXPECT_EQ(fingerprintRuns(), c.fingerprintRuns);
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(tools.path("lastfm.log"))));
        // Empties what this case remembered before the next case sets up its own folder.
        resetCaches();
    }
}

TEST_F(CoverFinderTest, StopEndsAWaitingMusicBrainzRequest)
{
    const std::string release = "0f1e2d3c-0000-4000-8000-000000000021";
    loadFile({fixture::txxxFrame("MusicBrainz Album Id", release)});
    server.route("/ws/2/release/" + release + "*", WebTestServer::Answer().delay(10));

    CoverFinder finder;
    long elapsedMs = 0;
    EXPECT_FALSE(findStoppedAfter300Ms(finder, elapsedMs));
    // A bound under the 10 s delay but wider than the 3000 ms used elsewhere.
    EXPECT_LT(elapsedMs, 5000);
}

// Every source that waits on the network ends its wait at Stop, well before
// the time-out (5 s here) of a request the server answers after 10 s.
TEST_F(CoverFinderTest, StopEndsTheWaitOfEverySource)
{
    const std::string mbRelease = "0f1e2d3c-0000-4000-8000-000000000022";
    struct Case {
        const char* waiting;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"the product search",
         [&] {
             loadNamedFile();
             server.route("/onca/xml", WebTestServer::Answer().delay(10));
         }},
        {"the Discogs search",
         [&] {
             loadNamedFile();
             productSearch("<?xml version=\"1.0\"?><ItemSearchResponse><Items/></ItemSearchResponse>");
             server.route("/database/search", WebTestServer::Answer().delay(10));
         }},
        {"the remembered product",
         [&] {
             loadFile({fixture::txxxFrame("MusicBrainz Album Id", "rel-product")});
             CoverIdCache::Get().ensureLoaded();
             // A remembered product but no Discogs reference, so the only source is the delayed
             // product request.
             CoverIdCache::Get().set("rel-product", "B0WAITING", "");
             server.route("/onca/xml", WebTestServer::Answer().delay(10));
         }},
        {"the remembered Discogs release",
         [&] {
             loadFile({fixture::txxxFrame("MusicBrainz Album Id", "rel-discogs")});
             CoverIdCache::Get().ensureLoaded();
             CoverIdCache::Get().set("rel-discogs", "", url("/releases/wait"));
             server.route("/releases/wait", WebTestServer::Answer().delay(10));
         }},
        {"a Discogs picture",
         [&] {
             loadFile({fixture::txxxFrame("MusicBrainz Album Id", "rel-picture")});
             CoverIdCache::Get().ensureLoaded();
             CoverIdCache::Get().set("rel-picture", "", url("/releases/pictures"));
             // The first picture answers at once and the second waits, so stop comes between two
             // pictures of one release.
             discogsRelease("/releases/pictures", {"/img/first.jpg", "/img/slow.jpg"});
             picture("/img/first.jpg", front);
             server.route("/img/slow.jpg", WebTestServer::Answer().delay(10));
         }},
        {"the Discogs release of the MusicBrainz relations",
         [&] {
             loadFile({fixture::txxxFrame("MusicBrainz Album Id", mbRelease)});
             server.route("/ws/2/release/" + mbRelease + "*",
                          WebTestServer::Answer().header("Content-Type", "application/xml; charset=UTF-8").body(
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata "
                              "xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"><release id=\"" + mbRelease +
                              "\"><title>Slow</title><relation-list target-type=\"url\"><relation "
                              "type=\"discogs\"><target>http://www.discogs.com/release/slow</target></relation>"
                              "</relation-list></release></metadata>"));
             server.route("/release/slow", WebTestServer::Answer().delay(10));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // Each case starts with empty caches, so an earlier case's remembered release is not used.
        resetCaches();
        c.setUp();
        server.clearRequests();
        CoverFinder finder;
        long elapsedMs = 0;
        EXPECT_FALSE(findStoppedAfter300Ms(finder, elapsedMs));
        EXPECT_LT(elapsedMs, 3000);
        EXPECT_TRUE(finder.covers().empty());
    }
}

// A look-up stopped between a release's pictures keeps none of them: the
// picture cache does not hold the release as having only the first one.
TEST_F(CoverFinderTest, AReleaseStoppedBetweenItsPicturesIsNotRemembered)
{
    loadFile({fixture::txxxFrame("MusicBrainz Album Id", "rel-two")});
    CoverIdCache::Get().ensureLoaded();
    CoverIdCache::Get().set("rel-two", "", url("/releases/two"));
    discogsRelease("/releases/two", {"/img/one.jpg", "/img/two.jpg"});
    picture("/img/one.jpg", front);
    server.route("/img/two.jpg", WebTestServer::Answer().delay(10));
    CoverFinder stopped;
    long elapsedMs = 0;
    EXPECT_FALSE(findStoppedAfter300Ms(stopped, elapsedMs));

    // The second picture now answers; the release, fetched again with both pictures, shows that
    // the stopped look-up kept none of them.
    picture("/img/two.jpg", other);
    server.clearRequests();
    CoverFinder again;
    ASSERT_TRUE(again.find(0));
    EXPECT_EQ(again.covers().size(), 2u);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/releases/two", "/img/one.jpg", "/img/two.jpg"}));
}

TEST(ImageDownloaderTest, OnlyAnHttpAddressOfAPlainHostIsAsked)
{
    WebTestServer server;
    const std::string host = server.host();
    // A file address, an FTP address to the live server, HTTP with no host, a host with a space on
    // the server's port, a script address and an empty string; because the FTP and spaced-host
    // ones name the server's port, an empty request list shows they were refused, not tried.
    for (const std::string& url : std::vector<std::string>{"file:///etc/passwd", "ftp://" + host + "/a.jpg", std::string("http://"),
                                   "http://bad host:" + host.substr(host.find(':') + 1) + "/x.jpg",
                                   std::string("javascript:alert(1)"), std::string()}) {
        ImageDownloader downloader;
        EXPECT_FALSE(downloader.download(wxString::FromUTF8(url))) << url;
        EXPECT_FALSE(downloader.cover().image()) << url;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(ImageDownloaderTest, APictureIsBoundedAndCheckedLikeEveryPictureFetched)
{
    webtest::HeaderDecoder decoder;
    PictureDecoder::Install(&decoder);
    WebTestServer server;
    const std::string picture = jpeg(40, 30, 'p');
    server.route("/ok.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(picture));
    server.route("/huge.jpg",
                 WebTestServer::Answer().header("Content-Type", "image/jpeg").repeat("x", 524289).contentLength("524289"));
    // Valid picture bytes under an HTML type are refused, so the content type is checked as well
    // as the bytes.
    server.route("/text.jpg", WebTestServer::Answer().header("Content-Type", "text/html").bodyBytes(picture));
    // The right type with bytes the decoder rejects.
    server.route("/broken.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").body("not a picture"));
    // An empty expected error means success; otherwise download returns false, errorText names the
    // failure and the cover holds no image.
    struct Case {
        const char* path;
        wxString error;
    } cases[] = {
        {"/ok.jpg", wxString()},
        {"/huge.jpg", HttpClient::PictureTooBigText},
        {"/text.jpg", HttpClient::PictureFormatText},
        {"/broken.jpg", HttpClient::PictureIncorrectText},
        {"/missing.jpg", HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 404})},
    };
    for (const Case& c : cases) {
        ImageDownloader downloader;
        EXPECT_EQ(downloader.download(wxString::FromUTF8("http://" + server.host() + c.path)), c.error.empty())
            << c.path;
        EXPECT_EQ(downloader.errorText(), c.error) << c.path;
        EXPECT_EQ(bool(downloader.cover().image()), c.error.empty()) << c.path;
    }
    ImageDownloader downloader;
    ASSERT_TRUE(downloader.download(wxString::FromUTF8("http://" + server.host() + "/ok.jpg")));
    // The cover keeps the exact bytes fetched and the size the decoder read.
    EXPECT_EQ(downloader.cover().dataSize(), picture.size());
    EXPECT_EQ(downloader.cover().dimensions().width, 40);
    PictureDecoder::Install(nullptr);
}

TEST_F(CoverFinderTest, WhatALookUpRememberedIsOnDiskWhenItEnds)
{
    loadNamedFile();
    productSearch(productSearchAnswer("The Band", "The Album", url("/img/product.jpg")));
    picture("/img/product.jpg", other);
    CoverFinder finder;
    ASSERT_TRUE(finder.find(0));
    // Not only when the window closes: a crash later in the run loses nothing.
    for (const char* name : {"afr.cache", "il.cache"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(wxFileExists(wxString::FromUTF8(cacheDir.path(name))));
    }
    // Empties the caches in memory without writing, then reloads from the same folder, so an
    // answer with no request can only have come from the files.
    CacheFolder::SetForTests(wxString());
    WebCaches::SaveAll();
    CacheFolder::SetForTests(wxString::FromUTF8(cacheDir.path()));
    server.clearRequests();
    CoverFinder again;
    ASSERT_TRUE(again.find(0));
    EXPECT_EQ(again.covers().size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace

namespace {

TEST(ImageDownloaderTest, AnHttpsAddressIsFetchedOverTlsAndItsCertificateChecked)
{
    webtest::HeaderDecoder decoder;
    PictureDecoder::Install(&decoder);
    WebTestServer tls(WebTestServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    const std::string picture = jpeg(40, 30, 'p');
    tls.route("/ok.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(picture));
    const wxString address = wxString::FromUTF8("https://" + tls.host() + "/ok.jpg");
    {
        // Not in clear, and not without a certificate the client trusts.
        ImageDownloader downloader;
        // With no trusted certificate the handshake fails before any request, so the server
        // records nothing.
        EXPECT_FALSE(downloader.download(address));
        EXPECT_EQ(downloader.errorText(),
                  HttpClient::WithHost(HttpClient::ConnectText, tls.host(), WebFailure::CertificateUntrusted));
        EXPECT_TRUE(tls.requests().empty());
    }
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::CaFile, tls.caFile());
    // The test server's CA file is trusted only while this scope lasts.
    ScopedWebConfig trusted(config);
    ImageDownloader downloader;
    ASSERT_TRUE(downloader.download(address)) << downloader.errorText();
    EXPECT_EQ(downloader.cover().dimensions().width, 40);
    ASSERT_EQ(tls.requests().size(), 1u);
    // One request, over the same HTTP/1.0 request line as plain HTTP.
    EXPECT_EQ(tls.requests()[0].line, "GET /ok.jpg HTTP/1.0");
    PictureDecoder::Install(nullptr);
}

} // namespace
