/*
 * Drives FreedbClient against two local WebTestServer instances. The fixture points the freedb
 * host and the second host at those servers through a scoped web config, and SetUp builds a client
 * with a two-track table. Each test routes the CGI path to a stored answer file or to a
 * misbehaving answer. It then checks the parsed response, the exact request lines the server
 * recorded, and errorText. Failures are compared with HttpClient::WithHost text, so every error is
 * expected to name the host it came from.
 */
#include "web/FreedbClient.h"

#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/FreedbHttpClient.h"
#include "web/FreedbReadResponse.h"
#include "web/HttpClient.h"
#include "web/QueryResponse.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"
#include "StopDuring.h"

#include <gtest/gtest.h>


#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Cgi = "/~cddb/cddb.cgi";
// Fixed tail expected after every command: the hello words with the hello host that the fixture
// configures, then the protocol level.
const std::string Hello = "&hello=user+example.org+ZUB+v1.8&proto=6";

// Builds a table from track lengths in milliseconds and wraps it in the creator form that setToc
// takes.
std::shared_ptr<CDTocCreator> tocOf(const std::vector<int>& ms)
{
    return std::make_shared<CDTocCreator>(std::make_shared<CDToc>(CDToc::FromDurations(ms)));
}

class FreedbClientTest : public ::testing::Test {
protected:
    // Runs after the members are built, so both servers' hosts are known here. m_config is
    // declared first, so it is destroyed last, after the client and both servers.
    FreedbClientTest()
    {
        WebConfig config;
        // The short timeout keeps the silent and drip failure cases quick.
        config.setValue(WebConfig::TimeoutSeconds, "2");
        config.setValue(WebConfig::FreedbHost, server.host());
        config.setValue(WebConfig::FreedbSecondHost, second.host());
        config.setValue(WebConfig::FreedbHelloHost, "example.org");
        m_config = std::make_unique<ScopedWebConfig>(config);
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(second.isRunning());
        // A fresh client for each test, so the chosen server and the error text do not carry over
        // from one test to the next.
        client = std::make_unique<FreedbClient>();
        // The two-file disc of 3:00 and 4:00.5.
        client->setToc(tocOf({180000, 240500}));
    }

    // Routing the same path again replaces the answer, which lets a test change answers between
    // two requests.
    static void answer(WebTestServer& s, const std::string& file)
    {
        s.route(Cgi, WebTestServer::Answer().bodyFile("web/answers/freedb/" + file));
    }

    std::vector<std::string> lines(const WebTestServer& s) const
    {
        std::vector<std::string> result;
        for (const auto& r : s.requests())
            result.push_back(r.line);
        return result;
    }

    std::unique_ptr<ScopedWebConfig> m_config;
    WebTestServer server;
    WebTestServer second;
    std::unique_ptr<FreedbClient> client;
};

TEST_F(FreedbClientTest, ExactMatchAndTheQueryRequest)
{
    // The disc id computed from the two-track table set in SetUp.
    EXPECT_EQ(client->discId(), "0d01a402");
    answer(server, "query-200.txt");
    std::unique_ptr<QueryResponse> r(client->query());
    ASSERT_TRUE(r) << client->errorText();
    ASSERT_EQ(r->count(), 1);
    EXPECT_EQ(r->genre(0), "rock");
    EXPECT_EQ(r->discId(0), "7a0b9c0d");
    EXPECT_EQ(r->artist(0), "Some Artist");
    EXPECT_EQ(r->album(0), "Some Album");
    // The query carries the disc id, the track count, each start frame and the disc length in
    // seconds. Track 1 starts at frame 150, and track 2 starts at 150 + 180 s × 75 frames = 13650.
    EXPECT_EQ(lines(server), std::vector<std::string>{"GET " + Cgi + "?cmd=cddb+query+0d01a402+2+150+13650+421" +
                                                      Hello + " HTTP/1.0"});
    EXPECT_EQ(server.requests()[0].header("Host"), server.host());
    EXPECT_TRUE(lines(second).empty());
}

TEST_F(FreedbClientTest, NoMatchIsNoFailureAndInexactMatchesAreListed)
{
    // A failure first: a later success leaves its text.
    client->setServer("unknown");
    server.route(Cgi, WebTestServer::Answer().status(500));
    EXPECT_EQ(client->query(), nullptr);
    const wxString failure = client->errorText();
    // Expected error: the generic data message with the host and HTTP status 500.
    EXPECT_EQ(failure, HttpClient::WithHost(HttpClient::DataText, client->host(), {WebFailure::Status, 500}));

    answer(server, "query-202.txt");
    std::unique_ptr<QueryResponse> none(client->query());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0);
    // A 202 no-match answer counts as success with zero entries, and the earlier failure text is
    // left unchanged.
    EXPECT_EQ(client->errorText(), failure);

    answer(server, "query-211.txt");
    std::unique_ptr<QueryResponse> list(client->query());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->discId(1), "0d01a403");
    EXPECT_EQ(list->genre(1), "misc");
    EXPECT_EQ(list->album(1), "Other Album (Disc 1)");
}

TEST_F(FreedbClientTest, ReadGivesTheAlbumWithJoinedLinesAndTrackArtists)
{
    answer(server, "read-210.txt");
    std::unique_ptr<ReadResponse> r(client->read("7a0b9c0d", "rock"));
    ASSERT_TRUE(r) << client->errorText();
    EXPECT_EQ(lines(server),
              std::vector<std::string>{"GET " + Cgi + "?cmd=cddb+read+rock+7a0b9c0d" + Hello + " HTTP/1.0"});
    EXPECT_EQ(r->artist(), "Various Artists");
    EXPECT_EQ(r->album(), "A Compilation With A Title That Runs Over Two Lines");
    EXPECT_EQ(r->year(), "2001");
    EXPECT_EQ(r->genre(), "Electronic");
    ASSERT_EQ(r->trackCount(), 3);
    // An empty track artist means the track has no artist of its own.
    EXPECT_EQ(r->trackArtist(0), "");
    EXPECT_EQ(r->trackTitle(0), "First Song");
    EXPECT_EQ(r->trackArtist(1), "Singer");
    EXPECT_EQ(r->trackTitle(1), "Second Song With A Long Name That The Server Split");
    EXPECT_EQ(r->trackArtist(2), "A / B");
    EXPECT_EQ(r->trackTitle(2), "C");
    EXPECT_EQ(r->duration(0), "03:00");
    EXPECT_EQ(r->duration(2), "02:34");
    // extd is not part of ReadResponse, hence the cast; a response of another type would throw
    // std::bad_cast.
    EXPECT_EQ(dynamic_cast<FreedbReadResponse&>(*r).extd(), "Tab\there and a backslash \\t");

    answer(server, "read-no-offsets.txt");
    std::unique_ptr<ReadResponse> plain(client->read("0d01a403", "misc"));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->trackCount(), 2);
    // Without frame offsets in the answer, durations stay empty instead of being estimated.
    EXPECT_EQ(plain->duration(0), "");
    EXPECT_EQ(plain->duration(1), "");
}

TEST_F(FreedbClientTest, FailuresSayWhy)
{
    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        bool read;
        wxString error;
        // Defaulted, so cases without a transport failure are compared against WithHost with an
        // empty WebFailure.
        WebFailure failure = WebFailure();
    };
    // "huge" is 200000 × 7 = 1,400,000 bytes and "200 MB" is 30,000,000 × 7 = 210,000,000 bytes;
    // both are expected to end with TooLargeText. The silent and drip cases are expected to hit
    // the two-second timeout set in the fixture.
    const std::vector<Case> cases = {
        {"CDDB error", WebTestServer::Answer().bodyFile("web/answers/freedb/query-500.txt"), false, FreedbClient::DataText},
        {"read error status", WebTestServer::Answer().bodyFile("web/answers/freedb/query-500.txt"), true,
         FreedbClient::DataText},
        {"tracks from 1", WebTestServer::Answer().bodyFile("web/answers/freedb/read-from-1.txt"), true,
         FreedbClient::DataText},
        {"query answer to a read", WebTestServer::Answer().bodyFile("web/answers/freedb/query-200.txt"), true,
         FreedbClient::DataText},
        {"HTTP error", WebTestServer::Answer().status(404), false, HttpClient::DataText, {WebFailure::Status, 404}},
        {"closed", WebTestServer::Answer().closeWithoutAnswer(), true, HttpClient::DataText, WebFailure::NoAnswer},
        {"huge", WebTestServer::Answer().repeat("211 x\r\n", 200000), false, HttpClient::TooLargeText},
        {"empty body", WebTestServer::Answer().body(""), false, FreedbClient::DataText},
        // Hostile answers end at their bound: far beyond any answer, a drip
        // past the deadline, gzip that was not asked for (not inflated).
        {"200 MB", WebTestServer::Answer().repeat("211 x\r\n", 30000000), false, HttpClient::TooLargeText},
        {"silent", WebTestServer::Answer().delay(4), false, HttpClient::TimeoutText, WebFailure::TimedOut},
        {"drip", WebTestServer::Answer().bodyFile("web/answers/freedb/query-200.txt").drip(1000), false,
         HttpClient::TimeoutText, WebFailure::TimedOut},
        {"gzip not asked for", WebTestServer::Answer().bodyFile("web/answers/freedb/query-200.txt").encoding("gzip"),
         false, HttpClient::DataText, WebFailure::Unreadable},
    };
    for (const Case& c : cases) {
        // Each case replaces the route and reuses the same client, so every case also checks that
        // a new failure overwrites the previous error text.
        server.route(Cgi, c.answer);
        if (c.read)
            EXPECT_EQ(client->read("0d01a403", "misc"), nullptr) << c.name;
        else
            EXPECT_EQ(client->query(), nullptr) << c.name;
        // Every failure names the server.
        EXPECT_EQ(client->errorText(), HttpClient::WithHost(c.error, server.host(), c.failure)) << c.name;
    }
}

TEST_F(FreedbClientTest, AServerThatIsNotThereFailsToConnect)
{
    // Copies the fixture's config and changes only the host; port 1 on the loopback address is
    // expected to refuse the connection.
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::FreedbHost, "127.0.0.1:1");
    ScopedWebConfig scoped(config);
    FreedbClient offline;
    offline.setToc(tocOf({180000}));
    EXPECT_EQ(offline.query(), nullptr);
    // A connection failure reports ConnectText followed by the host and the reason in parentheses.
    EXPECT_EQ(offline.errorText(), HttpClient::ConnectText + " (127.0.0.1:1: connection refused)");
}

TEST_F(FreedbClientTest, TheSecondServerIsChosenByItsExactHost)
{
    answer(server, "query-200.txt");
    answer(second, "query-202.txt");
    // Choosing the second server by its exact host text sends the query there and leaves the first
    // server untouched.
    client->setServer(wxString(second.host()));
    EXPECT_EQ(client->host(), second.host());
    std::unique_ptr<QueryResponse> r(client->query());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count(), 0);
    EXPECT_EQ(second.requests().size(), 1u);
    EXPECT_TRUE(server.requests().empty());

    // The first host, an empty name, a trailing space, and an uppercase name with an extra
    // character all select the first server, so only an exact match picks the second.
    for (const wxString& other : {wxString(server.host()), wxString(), wxString(second.host()) + " ",
                                 wxString(second.host()).Upper() + "x"}) {
        client->setServer(other);
        EXPECT_EQ(client->host(), server.host()) << other;
    }
    std::unique_ptr<QueryResponse> first(client->query());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->count(), 1);
}

TEST_F(FreedbClientTest, ATableNoServiceAcceptsSendsNoRequest)
{
    answer(server, "query-200.txt");
    // Tables expected to be refused before any request is sent: no tracks, 100 tracks of one
    // second each, and a single track of 1093 minutes.
    const std::vector<std::vector<int>> refused = {{}, std::vector<int>(100, 1000), {1093 * 60 * 1000}};
    for (const auto& ms : refused) {
        client->setToc(tocOf(ms));
        EXPECT_EQ(client->query(), nullptr) << ms.size();
        // The error text is the table's own problem text, and it must not be empty.
        EXPECT_EQ(client->errorText(), CDToc::FromDurations(ms).problem()) << ms.size();
        EXPECT_NE(client->errorText(), "");
    }
    // A creator built without a table must also fail without a request.
    client->setToc(std::make_shared<CDTocCreator>());
    EXPECT_EQ(client->query(), nullptr);
    EXPECT_NE(client->errorText(), "");
    // Across all refused tables the server saw no request.
    EXPECT_TRUE(server.requests().empty());
}

// Discs of 80 to 99 minutes exist: freedb is asked about them, although
// MusicBrainz's identifier ends at 90 minutes.
TEST_F(FreedbClientTest, ADiscOverNinetyMinutesIsAskedAbout)
{
    answer(server, "query-200.txt");
    client->setToc(tocOf({95 * 60 * 1000}));
    std::unique_ptr<QueryResponse> r(client->query());
    EXPECT_TRUE(r);
    ASSERT_EQ(server.requests().size(), 1u);
    // One track of 95 × 60 = 5700 seconds, so the query holds count 1, start frame 150 and length
    // 5700.
    EXPECT_NE(server.requests()[0].line.find("cmd=cddb+query+" + client->discId().ToStdString() + "+1+150+5700"),
              std::string::npos)
        << server.requests()[0].line;
}

TEST_F(FreedbClientTest, WordsFromTheServerStayWordsOfTheCommand)
{
    FreedbHttpClient http;
    // requestPath appends the hello tail to the command.
    EXPECT_EQ(http.requestPath("cddb+read+rock+7a0b9c0d"), Cgi + "?cmd=cddb+read+rock+7a0b9c0d" + Hello);
    server.route(Cgi, WebTestServer::Answer().body("202 none"));
    // The disc id and genre come from a server and may contain &, = or spaces. The expected line
    // shows them percent-encoded (space as %20, & as %26, = as %3d), so they stay inside the
    // command and cannot add parameters.
    client->read("1&proto=1", "rock x");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].line,
              "GET " + Cgi + "?cmd=cddb+read+rock%20x+1%26proto%3d1" + Hello + " HTTP/1.0");
}

TEST_F(FreedbClientTest, StopEndsAWaitingRead)
{
    server.route(Cgi, WebTestServer::Answer().delay(30).bodyFile("web/answers/freedb/read-210.txt"));
    // The answer is held back by delay(30) while stop is called after 200 ms. An elapsed time
    // under 5000 ms shows that stop ended the wait.
    const long ms =
        RunWithTimer(200, [&] { client->stop(); }, [&] { EXPECT_EQ(client->read("7a0b9c0d", "rock"), nullptr); });
    EXPECT_LT(ms, 5000);
    // A stopped read reports StoppedText rather than a timeout.
    EXPECT_EQ(client->errorText(), HttpClient::StoppedText);
}

} // namespace

namespace {

// Uses a TLS test server whose CA file is given in the config. The client is constructed after the
// scoped config is in force, so it uses that host and CA file.
TEST_F(FreedbClientTest, AnHttpsServerIsAskedOverTls)
{
    WebTestServer tls(WebTestServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    answer(tls, "query-200.txt");
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::FreedbHost, tls.address());
    config.setValue(WebConfig::CaFile, tls.caFile());
    ScopedWebConfig trusted(config);
    FreedbClient secure;
    secure.setToc(tocOf({180000, 240500}));
    std::unique_ptr<QueryResponse> r(secure.query());
    ASSERT_TRUE(r) << secure.errorText();
    EXPECT_EQ(r->count(), 1);
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].header("Host"), tls.host());
    // The plain fixture server must receive nothing.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
