/*
 * Tests the Discogs look-up against a local test server. A search names a release, the release
 * answer (JSON or XML, optionally gzipped) lists pictures, and those pictures are fetched, stored
 * in the image cache and returned as covers. The fixture gives the spacing object shared by every
 * DiscogsClient a fake clock, so each wait becomes a recorded sleep and no test really waits.
 * Search results and pictures go into process-wide caches that later look-ups read first, so tests
 * that need the server asked again call resetCaches. The file also tests request spacing, the
 * tolerant JSON reader and the bounds on hostile answers.
 */
#include "web/DiscogsClient.h"

#include "web/HttpClient.h"
#include "web/ImageCache.h"
#include "web/JsonValue.h"
#include "web/RequestSpacing.h"
#include "web/SearchCache.h"
#include "web/WebPictures.h"

#include "CoverClientFixture.h"
#include "NestedAnswers.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

using webtest::jpeg;

// Time that passes only in sleeps; each sleep is recorded.
class FakeClock : public TickClock {
public:
    // Starts at 5000 ticks unless told otherwise; the time then moves only in sleep or when a test
    // sets now directly.
    explicit FakeClock(std::uint32_t start = 5000) : now(start) {}
    std::uint32_t ticks() override { return now; }
    // Records the length and runs the hook before the time moves, so the hook sees the state at
    // the moment of the wait; the clock then advances by exactly the slept milliseconds.
    void sleep(int ms) override
    {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep();
        now += std::uint32_t(ms);
    }
    std::uint32_t now;
    std::vector<int> sleeps;
    // Optional hook run on each sleep; it is empty unless a test sets it.
    std::function<void()> onSleep;
};

// Each case sets the tick of the first request and of the second. With a 1000 ms interval, the
// second request waits out what remains in 100 ms sleeps, rounded up: from 5300 that is 700 ms, or
// 7 sleeps; 5999 leaves 1 ms, which still takes one sleep; from 6000 on there are none. The last
// case crosses the 32-bit wrap: 0x100 minus 0xFFFFFF00 is 0x200 in unsigned arithmetic, so 512 ms
// have passed, 488 ms remain and 5 sleeps follow.
TEST(RequestSpacingTest, RequestsWaitInStepsUntilTheIntervalHasPassedAcrossTheCountersWrap)
{
    struct Case {
        std::uint32_t first;
        std::uint32_t second;
        std::size_t sleeps;
    } cases[] = {
        {5000, 5000, 10},
        {5000, 5300, 7},
        {5000, 5999, 1},
        {5000, 6000, 0},
        {5000, 9000, 0},
        {0xFFFFFF00u, 0x00000100u, 5},
    };
    for (const Case& c : cases) {
        FakeClock clock(c.first);
        RequestSpacing spacing(1000);
        spacing.setClock(&clock);
        // The first slot is granted at once, whatever the tick.
        spacing.waitForSlot();
        EXPECT_TRUE(clock.sleeps.empty()) << "the first request waits for nothing";
        // Moves the clock without a sleep, as real time passing would.
        clock.now = c.second;
        spacing.waitForSlot();
        EXPECT_EQ(clock.sleeps.size(), c.sleeps) << c.first << " " << c.second;
        for (int ms : clock.sleeps)
            EXPECT_EQ(ms, 100);
    }
}

// asString gives strings as UTF-8, null, numbers and booleans as their JSON text, and objects or
// missing members as empty text. A read that misses (past an array's end, a member of a string, an
// index into an object) gives an invalid view rather than failing.
TEST(JsonValueTest, TheTextViewAndTolerantReads)
{
    const JsonValue root = JsonValue::Parse(std::string(
        R"({"s":"Bj\u00f6rk","n":null,"i":42,"neg":-3,"f":1.5,"t":true,"a":[1,"2"],"o":{"k":"v"},"big":5000000000})"));
    ASSERT_TRUE(root.isValid());
    const std::pair<const char*, const char*> texts[] = {
        {"s", "Bj\xC3\xB6rk"}, {"n", "null"}, {"i", "42"}, {"neg", "-3"}, {"t", "true"}, {"o", ""}, {"missing", ""},
    };
    for (const auto& t : texts)
        EXPECT_EQ(root.member(t.first).asString(), wxString::FromUTF8(t.second)) << t.first;
    EXPECT_EQ(root["i"].asInt(), 42);
    // The string "2" still reads as the int 2.
    EXPECT_EQ(root["a"][1].asInt(), 2);
    // 5000000000 does not fit an int and 1.5 is not whole, so neither counts as one.
    EXPECT_FALSE(root["big"].isInt());
    EXPECT_FALSE(root["f"].isInt());
    EXPECT_EQ(root["a"].size(), 2u);
    EXPECT_FALSE(root["a"][2].isValid());
    EXPECT_FALSE(root["s"]["x"].isValid());
    EXPECT_FALSE(root["o"].index(0).isValid());
    // Views outlive the view they were taken from.
    JsonValue inner;
    {
        // inner must hold its own share of the parsed data, since doc is destroyed before inner is
        // read.
        const JsonValue doc = JsonValue::Parse(std::string(R"({"o":{"k":"v"}})"));
        inner = doc["o"]["k"];
    }
    EXPECT_EQ(inner.asString(), "v");

    // Unterminated, non-JSON and empty text fail to parse, and so does nesting 100000 levels deep;
    // 200 levels are accepted, so the depth limit lies between the two.
    for (const std::string& bad : {std::string("{"), std::string("not json"), std::string(""),
                                   std::string(100000, '[') + std::string(100000, ']')})
        EXPECT_FALSE(JsonValue::Parse(bad).isValid()) << bad.substr(0, 20);
    EXPECT_TRUE(JsonValue::Parse(std::string(200, '[') + std::string(200, ']')).isValid());
}

// Runs each test against a test server standing in for the configured Discogs host, either plain
// or over TLS.
class DiscogsClientTest : public webtest::CoverClientFixture {
protected:
    explicit DiscogsClientTest(WebTestServer::Mode mode = WebTestServer::Plain)
        : CoverClientFixture(WebConfig::DiscogsHost, mode)
    {
        // All clients share one spacing object, so it is reset and given the fake clock before any
        // client exists. The destructor undoes both, so no later test meets this fixture's clock
        // after it is destroyed.
        DiscogsClient::Spacing().reset();
        DiscogsClient::Spacing().setClock(&clock);
    }
    ~DiscogsClientTest() override
    {
        DiscogsClient::Spacing().setClock(nullptr);
        DiscogsClient::Spacing().reset();
    }

    // A result of the search answer.
    static nlohmann::json result(const std::string& title, const nlohmann::json& thumb, const std::string& resource)
    {
        // Only release results are built. A null or empty thumb makes the client pass a result
        // over, as the miss test shows.
        return {{"title", title}, {"thumb", thumb}, {"resource_url", resource}, {"type", "release"}};
    }
    void searchAnswer(const std::vector<nlohmann::json>& results)
    {
        // The pagination count follows the list given, so an empty list answers with zero items.
        server.route("/database/search",
                     WebTestServer::Answer().header("Content-Type", "application/json").body(
                         nlohmann::json{{"pagination", {{"items", results.size()}}}, {"results", nlohmann::json(results)}}.dump()));
    }
    void jsonRelease(const std::string& path, const std::vector<nlohmann::json>& images)
    {
        server.route(path, WebTestServer::Answer().header("Content-Type", "application/json").body(
                               nlohmann::json{{"id", 1}, {"title", "The Wall"}, {"images", nlohmann::json(images)}}.dump()));
    }
    static nlohmann::json image(const std::string& type, const std::string& uri, int side,
                                const std::string& uri150 = std::string())
    {
        // Square pictures; uri150 stays empty unless a small version is given.
        return {{"type", type}, {"uri", uri}, {"width", side}, {"height", side}, {"uri150", uri150}};
    }

    // A resource address on another port: only its path is asked for, of the
    // configured host.
    const std::string releaseUrl = "http://127.0.0.1:1/releases/1234";
    // Real JPEG headers of different sizes, so covers can be told apart by width and byte count.
    const std::string front = jpeg(600, 600, 'f');
    const std::string back = jpeg(400, 400, 'b');
    FakeClock clock;
    DiscogsClient client;
};

TEST_F(DiscogsClientTest, SearchFindsTheMatchingReleaseReadsItAndKeepsItsPictures)
{
    // Of the three results, only the last matches the title and has a thumbnail: the first names
    // another album and the second has a null thumb.
    searchAnswer({result("Pink Floyd - Animals", "http://127.0.0.1:1/t.jpg", "http://127.0.0.1:1/releases/9"),
                  result("Pink Floyd - The Wall", nullptr, "http://127.0.0.1:1/releases/8"),
                  result("Pink Floyd - The Wall", "http://127.0.0.1:1/t.jpg", releaseUrl)});
    // Back is listed first and front second. The covers put the primary picture first, while the
    // pictures are fetched in answer order.
    jsonRelease("/releases/1234", {image("secondary", "http://127.0.0.1:1/img/back.jpg", 400),
                                   image("primary", "http://127.0.0.1:1/img/front.jpg", 600)});
    picture("/img/front.jpg", front);
    picture("/img/back.jpg", back);

    ASSERT_TRUE(client.search("Pink Floyd", "The Wall")) << client.errorText();
    ASSERT_EQ(client.covers().size(), 2u);
    // The primary picture becomes picture type 3 and the secondary becomes type 0.
    EXPECT_EQ(client.covers()[0].pictureType(), 3);
    EXPECT_EQ(client.covers()[0].dimensions().width, 600);
    EXPECT_EQ(client.covers()[0].dataSize(), front.size());
    EXPECT_EQ(client.covers()[1].pictureType(), 0);
    EXPECT_TRUE(client.errorText().empty());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The query joins artist and album with " - ", percent-encoded.
    EXPECT_EQ(requests[0].line, "GET /database/search?type=release&q=Pink%20Floyd%20-%20The%20Wall HTTP/1.0");
    EXPECT_EQ(requests[1].line, "GET /releases/1234 HTTP/1.0");
    for (int i : {0, 1}) {
        // API requests ask for XML and gzip, while the picture request carries no Accept header.
        EXPECT_EQ(requests[i].header("Accept"), "application/xml");
        EXPECT_EQ(requests[i].header("Accept-Encoding"), "gzip");
    }
    EXPECT_EQ(requests[2].line, "GET /img/back.jpg HTTP/1.0");
    EXPECT_EQ(requests[3].line, "GET /img/front.jpg HTTP/1.0");
    EXPECT_FALSE(requests[3].hasHeader("Accept"));

    // Pictures are stored under the release number by position, with the front one marked.
    EXPECT_TRUE(exists("d/1234/0-front.jpg"));
    EXPECT_TRUE(exists("d/1234/1.jpg"));
    // The search cache keeps the full resource address, not only its number.
    EXPECT_EQ(SearchCache::Discogs().get("Pink Floyd", "The Wall").result, wxString(releaseUrl));

    // Both look-ups are answered from the caches now.
    server.clearRequests();
    // A fresh client with different letter case still hits both caches, because the cache keys
    // normalise the names.
    DiscogsClient again;
    ASSERT_TRUE(again.search("pink floyd", "the wall"));
    EXPECT_EQ(again.covers().size(), 2u);
    ASSERT_TRUE(again.release(releaseUrl));
    EXPECT_EQ(again.covers().size(), 2u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DiscogsClientTest, RequestsAreASecondApartAndTheFirstDoesNotWait)
{
    // The thumb only needs to be non-empty.
    searchAnswer({result("Band - Album", "t", releaseUrl)});
    jsonRelease("/releases/1234", {image("primary", "http://x/img/front.jpg", 600),
                                   image("secondary", "http://x/img/back.jpg", 400)});
    picture("/img/front.jpg", front);
    picture("/img/back.jpg", back);
    // Sleeps by the number of requests the server had seen when they ran.
    std::vector<int> sleptAfter(8, 0);
    // Each 100 ms sleep is added to the slot for the number of requests already served, with the
    // index capped at 7.
    clock.onSleep = [&] { sleptAfter[std::min<std::size_t>(server.requests().size(), 7)] += 100; };

    ASSERT_TRUE(client.search("Band", "Album")) << client.errorText();
    EXPECT_EQ(server.requests().size(), 4u);
    // Search, release and two pictures make four requests. The first waits for nothing, and each
    // later one waits a full second (10 sleeps) before the second, third and fourth requests.
    EXPECT_EQ(sleptAfter, (std::vector<int>{0, 1000, 1000, 1000, 0, 0, 0, 0}));

    // A later look-up by another client keeps the spacing: time has not moved.
    server.clearRequests();
    DiscogsClient other;
    // The fake time has not moved since the fourth request, so this request also waits a full
    // second: 30 earlier sleeps plus 10 make 40. No route is set for its path, so the release
    // fails.
    EXPECT_FALSE(other.release("http://x/releases/77"));
    EXPECT_EQ(clock.sleeps.size(), 40u);
}

TEST_F(DiscogsClientTest, AnXmlReleaseGzippedTakesSmallVersionsOfLargePicturesAndItsGenre)
{
    // The answer holds three images: a 1200-pixel primary with a small version, a secondary whose
    // width is not a number, and a 900-pixel secondary without a small version. Its first genre is
    // empty.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resp stat=\"ok\" version=\"2.0\"><release id=\"1234\">"
        "<title>The Wall</title><genres><genre></genre><genre>Rock</genre><genre>Pop</genre></genres>"
        "<images><image type=\"primary\" uri=\"http://x/img/huge.jpg\" uri150=\"http://x/img/front-150.jpg\" "
        "height=\"1200\" width=\"1200\"/><image type=\"secondary\" uri=\"http://x/img/back.jpg\" "
        "uri150=\"http://x/img/back-150.jpg\" height=\"400\" width=\"4OO\"/>"
        "<image type=\"secondary\" uri=\"http://x/img/ok.jpg\" height=\"900\" width=\"900\"/></images>"
        "</release></resp>";
    server.route("/releases/1234", WebTestServer::Answer()
                                       .header("Content-Type", "text/xml; charset=utf-8")
                                       .body(xml)
                                       .encoding("gzip"));
    // Only the small versions of the first two pictures and the full third picture are served, so
    // fetching any other address would leave a cover out.
    picture("/img/front-150.jpg", front);
    picture("/img/back-150.jpg", back);
    picture("/img/ok.jpg", back);

    ASSERT_TRUE(client.release(wxString::FromUTF8(releaseUrl))) << client.errorText();
    // The empty first genre is skipped and the first named one is kept.
    EXPECT_EQ(client.genre(), "Rock");
    ASSERT_EQ(client.covers().size(), 3u);
    EXPECT_EQ(client.covers()[0].pictureType(), 3);
    // 600 is the width of the small version served, not the declared 1200.
    EXPECT_EQ(client.covers()[0].dimensions().width, 600);
    std::vector<std::string> fetched;
    for (const std::string& line : lines())
        fetched.push_back(line);
    EXPECT_EQ(fetched, (std::vector<std::string>{"GET /releases/1234 HTTP/1.0", "GET /img/front-150.jpg HTTP/1.0",
                                                 "GET /img/back-150.jpg HTTP/1.0", "GET /img/ok.jpg HTTP/1.0"}));

    // The same large picture in a JSON answer is left out.
    jsonRelease("/releases/55", {image("primary", "http://x/img/huge.jpg", 1200, "http://x/img/front-150.jpg")});
    // This answer then has no picture to offer. The test expects the parse failure text and an
    // empty genre, so nothing of the XML release lingers.
    EXPECT_FALSE(client.release("http://x/releases/55"));
    EXPECT_EQ(client.errorText(), DiscogsClient::ParseErrorText);
    EXPECT_TRUE(client.genre().empty());
}

TEST_F(DiscogsClientTest, AReleaseWithoutAUsablePictureIsStillRead)
{
    // A release with no images, with a picture whose address is not HTTP, or with a picture the
    // server does not serve still succeeds, with no covers.
    struct Case {
        const char* path;
        const char* contentType;
        std::string body;
    } cases[] = {
        {"/releases/1", "text/xml", "<resp stat=\"ok\"><release><images/></release></resp>"},
        {"/releases/2", "application/json", R"({"images":[{"type":"primary","uri":"mailto:x","width":1,"height":1}]})"},
        {"/releases/3", "application/json", R"({"images":[{"type":"primary","uri":"http://x/img/none.jpg","width":1,"height":1}]})"},
    };
    for (const Case& c : cases) {
        server.route(c.path, WebTestServer::Answer().header("Content-Type", c.contentType).body(c.body));
        EXPECT_TRUE(client.release(std::string("http://x") + c.path)) << c.path << ": " << client.errorText();
        EXPECT_TRUE(client.covers().empty());
    }
    // A release without fetched pictures makes no entry in the image cache.
    EXPECT_TRUE(ImageCache::Get().order().empty());
}

TEST_F(DiscogsClientTest, AnswersThatAreNotTheServicesAreFailures)
{
    // Each answer must fail with the parse text: a failed status, a wrong root element, cut XML,
    // JSON with an empty image list or no list, and an HTML content type.
    struct Case {
        const char* contentType;
        std::string body;
    } cases[] = {
        {"text/xml", "<resp stat=\"fail\"><release/></resp>"},
        {"text/xml", "<response stat=\"ok\"/>"},
        {"text/xml", "<resp stat=\"ok\""},
        {"application/json", R"({"images":[]})"},
        {"application/json", R"({"id":1})"},
        {"text/html", "<html></html>"},
    };
    for (const Case& c : cases) {
        server.route("/releases/9", WebTestServer::Answer().header("Content-Type", c.contentType).body(c.body));
        EXPECT_FALSE(client.release("http://x/releases/9")) << c.body;
        EXPECT_EQ(client.errorText(), DiscogsClient::ParseErrorText) << c.body;
    }
}

TEST_F(DiscogsClientTest, AReleaseAddressThatIsNotHttpIsNotAskedFor)
{
    // Addresses that are not http, that have a space in the host, or that are empty are refused
    // before any request or wait, and they leave no error text.
    for (const char* address : {"ftp://127.0.0.1/releases/1", "javascript:alert(1)", "releases/1", "",
                                "http://host with space/releases/1", "file:///etc/passwd"}) {
        EXPECT_FALSE(client.release(address)) << address;
        EXPECT_TRUE(client.errorText().empty()) << address;
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(DiscogsClientTest, OnlyASearchTheServiceAnsweredWithoutAMatchIsRememberedAsAMiss)
{
    // None of the results can be taken: one names another album, and the other two have a null or
    // an empty thumb.
    searchAnswer({result("Band - Other Album", "t", releaseUrl), result("Band - Album", nullptr, releaseUrl),
                  result("Band - Album", "", releaseUrl)});
    EXPECT_FALSE(client.search("Band", "Album"));
    EXPECT_EQ(client.errorText(), DiscogsClient::ParseErrorText);
    ASSERT_TRUE(SearchCache::Discogs().exist("Band", "Album"));
    // A miss is stored as "-", and the next search is answered from it without a request.
    EXPECT_EQ(SearchCache::Discogs().get("Band", "Album").result, "-");
    server.clearRequests();
    EXPECT_FALSE(client.search("Band", "Album"));
    EXPECT_TRUE(server.requests().empty());

    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        wxString error;
    } failures[] = {
        {"404", WebTestServer::Answer().status(404),
         HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 404})},
        {"not json", WebTestServer::Answer().body("<html>busy</html>"), DiscogsClient::ParseErrorText},
        {"no results", WebTestServer::Answer().body(R"({"message":"rate limited"})"), DiscogsClient::ParseErrorText},
        {"cut", WebTestServer::Answer().body(R"({"results":[)"), DiscogsClient::ParseErrorText},
    };
    // Failed requests and unreadable answers are not remembered, so the same search asks again.
    // The 404 text names the server and the status.
    for (const Case& c : failures) {
        server.route("/database/search", c.answer);
        EXPECT_FALSE(client.search("Band", "Second")) << c.name;
        EXPECT_EQ(client.errorText(), c.error) << c.name;
        EXPECT_FALSE(SearchCache::Discogs().exist("Band", "Second")) << c.name;
    }
}

TEST_F(DiscogsClientTest, ACachedReleaseWhosePicturesAreGoneIsSearchedAgain)
{
    SearchCache::Discogs().ensureLoaded();
    // The cached release has no pictures stored under its number, so it is not used: the search
    // runs again and the cache takes the new address.
    SearchCache::Discogs().set("Band", "Album", SearchAnswer::Found, "http://x/releases/1");
    searchAnswer({result("Band - Album", "t", releaseUrl)});
    jsonRelease("/releases/1234", {image("primary", "http://x/img/front.jpg", 600)});
    picture("/img/front.jpg", front);
    ASSERT_TRUE(client.search("Band", "Album")) << client.errorText();
    EXPECT_EQ(SearchCache::Discogs().get("Band", "Album").result, wxString(releaseUrl));
    EXPECT_TRUE(exists("d/1234/0-front.jpg"));
}

} // namespace

namespace {

// The same fixture, with the test server speaking TLS.
class DiscogsClientOverTls : public DiscogsClientTest {
protected:
    DiscogsClientOverTls() : DiscogsClientTest(WebTestServer::Tls) {}
};

TEST_F(DiscogsClientOverTls, SearchReleaseAndPicturesGoOverTls)
{
    searchAnswer({result("Pink Floyd - The Wall", "https://127.0.0.1:1/t.jpg", releaseUrl)});
    jsonRelease("/releases/1234", {image("primary", "https://127.0.0.1:1/img/front.jpg", 600)});
    picture("/img/front.jpg", front);
    ASSERT_TRUE(client.search("Pink Floyd", "The Wall")) << client.errorText();
    ASSERT_EQ(client.covers().size(), 1u);
    EXPECT_EQ(client.covers()[0].dimensions().width, 600);
    // Three requests are made (search, release and picture); the thumbnail is never fetched.
    EXPECT_EQ(server.requests().size(), 3u);
}

} // namespace

namespace {

// Hostile answers end at their bound with the program's text, naming the
// server: a body far beyond any answer, a drip past the deadline. (The
// service's requests ask for gzip.)
TEST_F(DiscogsClientTest, HostileAnswersEndAtTheirBound)
{
    // A 2-second timeout, scoped to this test, bounds the drip case.
    WebConfig deadline = config;
    deadline.setValue(WebConfig::TimeoutSeconds, "2");
    ScopedWebConfig scopedDeadline(deadline);
    const std::string json =
        nlohmann::json{{"id", 1}, {"title", "The Wall"}, {"images", nlohmann::json::array()}}.dump();
    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        wxString text;
        WebFailure failure;
    };
    // A body that is too large and one that only grows past the bound when inflated both end with
    // the size text and no failure code. The slow answer ends with the timeout text and the
    // timed-out failure.
    const std::vector<Case> cases = {
        {"200 MB", WebTestServer::Answer().repeat("[", 200000000).header("Content-Type", "application/json"),
         HttpClient::TooLargeText, WebFailure()},
        {"200 MB inflated", WebTestServer::Answer().repeat("[", 200000000).encoding("gzip"), HttpClient::TooLargeText,
         WebFailure()},
        {"drip", WebTestServer::Answer().body(json).drip(1000), HttpClient::TimeoutText, WebFailure::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/releases/1234", c.answer);
        DiscogsClient discogs;
        EXPECT_FALSE(discogs.release(releaseUrl));
        EXPECT_EQ(discogs.errorText(), HttpClient::WithHost(c.text, server.host(), c.failure));
    }
}

} // namespace

namespace {

TEST_F(DiscogsClientTest, DeeplyNestedAnswersAreRefusedAsUnparsable)
{
    struct Case {
        std::string name;
        const char* contentType;
        WebTestServer::Answer answer; // as many levels as the text bound lets through
        bool search;
    };
    // Each answer nests far deeper than the parsers accept; the nested answers from the shared
    // helper add more XML shapes.
    std::vector<Case> cases = {
        {"XML release", "text/xml", WebTestServer::Answer().repeat("<a>", 170000), false},
        {"JSON release", "application/json", WebTestServer::Answer().repeat("[", 200000), false},
        {"JSON search", "application/json", WebTestServer::Answer().repeat("[", 200000), true},
    };
    for (const NestedAnswer& nested : nestedAnswers(74000))
        cases.push_back(
            {std::string("XML release, ") + nested.name, "text/xml", WebTestServer::Answer().body(nested.body), false});
    for (const Case& c : cases) {
        // Each case is tried both plain and gzipped.
        for (const char* encoding : {"", "gzip"}) {
            SCOPED_TRACE(c.name + " " + encoding);
            WebTestServer::Answer answer = c.answer;
            answer.header("Content-Type", c.contentType);
            if (*encoding)
                answer.encoding(encoding);
            server.route(c.search ? "/database/search" : "/releases/9", answer);
            // The caches are emptied so that the search case asks the server each time.
            resetCaches();
            DiscogsClient hostile;
            EXPECT_FALSE(c.search ? hostile.search("Band", "Album") : hostile.release("http://x/releases/9"));
            EXPECT_EQ(hostile.errorText(), DiscogsClient::ParseErrorText);
        }
    }
}

} // namespace

namespace {

// The header decoder, counting the pictures it decoded that are still held.
class CountingDecoder : public webtest::HeaderDecoder {
public:
    // Decodes through the base decoder and, on success, returns a handle to the same picture that
    // counts itself. Its deleter lowers alive when the last copy goes, and the captured original
    // pointer keeps the picture valid until then.
    std::shared_ptr<const DecodedPicture> decode(const std::uint8_t* data, std::size_t size,
                                                 PictureFormat format) const override
    {
        std::shared_ptr<const DecodedPicture> picture = HeaderDecoder::decode(data, size, format);
        if (!picture)
            return picture;
        ++alive;
        return std::shared_ptr<const DecodedPicture>(picture.get(), [this, picture](const DecodedPicture*) { --alive; });
    }
    // Mutable because decode is const.
    mutable int alive = 0;
};

TEST_F(DiscogsClientTest, TheFetchedPicturesOfALookUpAreBoundAndKeptAsTheirBytes)
{
    // kept is the bound divided by the cost of one picture, in pixels for the first case and in
    // bytes for the second.
    struct Case {
        const char* name;
        int side;          // what the pictures decode to
        std::size_t bytes; // what each weighs
        std::size_t kept;
    } cases[] = {
        // The answer declares small pictures; each decodes to 4096x4096.
        {"pixels", 4096, 58 * 1024, std::size_t(WebPictures::MaxLookupPixels / (4096 * 4096))},
        {"bytes", 100, 400 * 1024, std::size_t(WebPictures::MaxLookupBytes / (400 * 1024))},
    };
    CountingDecoder counting;
    // Every decode in the look-up goes through the counting decoder until the fixture's decoder is
    // put back at the end.
    PictureDecoder::Install(&counting);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetCaches();
        server.clearRequests();
        std::vector<nlohmann::json> images;
        for (int i = 0; i < 100; ++i) {
            const std::string path = "/img/" + std::string(c.name) + std::to_string(i) + ".jpg";
            std::string bytes = jpeg(c.side, c.side, char('a' + i % 26));
            // Pads each picture to its weight; the header still decodes to c.side.
            bytes.resize(c.bytes, '\0');
            picture(path, bytes);
            // Each image declares 500 pixels, so only decoding reveals its real size.
            images.push_back(image(i == 0 ? "primary" : "secondary", url(path), 500));
        }
        jsonRelease("/releases/77", images);
        DiscogsClient hostile;
        // The release still succeeds: pictures past the bound are dropped, not treated as
        // failures.
        ASSERT_TRUE(hostile.release("http://x/releases/77")) << hostile.errorText();
        EXPECT_EQ(hostile.covers().size(), c.kept);
        // Nothing decoded stays in memory: the pictures are their bytes.
        EXPECT_EQ(counting.alive, 0);
        std::size_t total = 0;
        for (const Cover& cover : hostile.covers())
            total += cover.pictureData().size();
        EXPECT_LE(total, WebPictures::MaxLookupBytes);
        // Once the bound is reached no further picture is asked for.
        EXPECT_LE(server.requests().size(), c.kept + 2);
    }
    PictureDecoder::Install(&decoder);
}

} // namespace
