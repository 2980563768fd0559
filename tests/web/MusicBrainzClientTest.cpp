/*
 * Tests MusicBrainzClient against a local WebTestServer. Each test routes request paths to canned
 * XML, JSON, hostile or timed bodies, runs a disc query or a release read, and checks the parsed
 * response, the client's error text and the exact request lines the server recorded. The fixture
 * points the MusicBrainz host setting at the test server and gives every test the two-track disc
 * before it starts. Tests then swap the table of contents, override settings through a local
 * ScopedWebConfig, or change routes. Order matters: a query fixes the disc that a later read uses
 * to choose a medium or to hand back a CD stub. The covers fixture also points the Discogs and
 * Amazon hosts at the same server and installs a picture decoder for the test's lifetime.
 */
#include "web/MusicBrainzClient.h"

#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/CacheFolder.h"
#include "web/CoverIdCache.h"
#include "web/DiscogsClient.h"
#include "web/HttpClient.h"
#include "web/WebHost.h"
#include "web/MusicBrainzQueryResponse.h"
#include "web/MusicBrainzReadCDStubResponse.h"
#include "web/MusicBrainzReadResponse.h"
#include "web/MusicBrainzRequest.h"
#include "web/RequestSpacing.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"
#include "web/XmlAnswer.h"

#include "HeaderDecoder.h"
#include "Mp3Builder.h"
#include "StopDuring.h"
#include "HostileAnswers.h"
#include "NestedAnswers.h"
#include "WebTestServer.h"
#include "WideAnswers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/unix/evtloop.h>

#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/Release.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The two-track disc 1+2+31688+150+13650 and its MusicBrainz identifier.
const std::string DiscId = "LmZtZ5vm8vZ537dR4UQKKpSUkyU-";
// The query for the default disc goes to DiscPath; a release read goes to ReleasePath followed by
// the id, so routes ending in "*" catch every release id.
const std::string DiscPath = "/ws/2/discid/" + DiscId;
const std::string ReleasePath = "/ws/2/release/";
// The include list an album read appends, percent-encoded as it appears on the request line.
const std::string ReleaseIncludes = "inc=artists%20recordings%20url-rels%20discids%20artist-credits%20puids%20labels";
const std::string MultiDisc = "0f1e2d3c-0000-4000-8000-000000000010";

// Offsets are the track starts followed by the lead-out. In the default disc {150, 13650, 31688}
// gives two tracks, and the query sends first track, last track, lead-out, then the starts:
// 1+2+31688+150+13650.
std::shared_ptr<CDTocCreator> tocOf(const std::vector<int>& offsets)
{
    return std::make_shared<CDTocCreator>(std::make_shared<CDToc>(CDToc::FromOffsets(offsets)));
}

class MusicBrainzClientTest : public ::testing::Test {
protected:
    // Runs once per test before SetUp; the settings and the cache folder take effect before any
    // request is made.
    MusicBrainzClientTest()
    {
        // The library would go through a proxy named in the environment.
        unsetenv("http_proxy");
        unsetenv("https_proxy");
        WebConfig config;
        config.setValue(WebConfig::MusicBrainzHost, server.host());
        // Held for the fixture's whole life. As the last member it is destroyed first, after the
        // destructor body.
        m_config = std::make_unique<ScopedWebConfig>(config);
        // resetCaches, called next, sets the cache folder back to an empty name, so the base
        // fixture runs with emptied caches.
        CacheFolder::SetForTests(wxString::FromUTF8(caches.path()));
        resetCaches();
    }
    // Resets the caches again, so nothing a test stored reaches the next test through the
    // process-wide caches.
    ~MusicBrainzClientTest() override
    {
        resetCaches();
        CacheFolder::Reset();
    }

    void SetUp() override
    {
        // A fatal assertion here ends the test before any request is attempted against a server
        // that did not start.
        ASSERT_TRUE(server.isRunning());
        client.setToc(tocOf({150, 13650, 31688}));
        // DiscPath routes only match if the default disc's identifier is this one.
        ASSERT_EQ(client.discId(), DiscId);
    }

    // Empties the process-wide caches without writing their files.
    static void resetCaches()
    {
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
    }

    // Serves a stored answer file with the XML content type the service uses.
    void answer(const std::string& target, const std::string& file)
    {
        server.route(target, WebTestServer::Answer()
                                 .header("Content-Type", "application/xml; charset=UTF-8")
                                 .bodyFile("web/answers/musicbrainz/" + file));
    }

    // Request lines in the order received, for example "GET /ws/2/release/<id>?inc=... HTTP/1.1".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& request : server.requests())
            result.push_back(request.line);
        return result;
    }

    // Takes ownership of what the client returns; null means the read failed and errorText() holds
    // why. An empty category is an album read; "covers" asks for pictures only.
    std::unique_ptr<ReadResponse> read(const std::string& id, const std::string& category = "")
    {
        return std::unique_ptr<ReadResponse>(client.read(wxString::FromUTF8(id), category));
    }

    // Queries a disc the service does not know, so that a read chooses the
    // medium by track count alone.
    void lookUpUnknownDisc(const std::vector<int>& offsets)
    {
        // No route matches the new disc's path, so the server answers 404. The query then succeeds
        // with zero releases and leaves no disc id to match a medium by.
        client.setToc(tocOf(offsets));
        std::unique_ptr<QueryResponse> none(client.query());
        ASSERT_TRUE(none);
        ASSERT_EQ(none->count(), 0);
    }

    // Declared before the client, so the client is destroyed first and can still reach the server
    // while it shuts down.
    WebTestServer server;
    fixture::TempDir caches;
    MusicBrainzClient client;

private:
    std::unique_ptr<ScopedWebConfig> m_config;
};

TEST_F(MusicBrainzClientTest, ADiscOfTwoReleasesListsBothInTheAnswersOrder)
{
    answer(DiscPath, "discid-two-releases.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->count(), 2);
    EXPECT_EQ(response->discId(0), "0f1e2d3c-0000-4000-8000-000000000001");
    EXPECT_EQ(response->artist(0), wxString::FromUTF8("Björk"));
    EXPECT_EQ(response->album(0), "Homogenic");
    EXPECT_EQ(response->year(0), "2001");
    EXPECT_EQ(response->genre(0), "");
    EXPECT_EQ(response->discId(1), "0f1e2d3c-0000-4000-8000-000000000002");
    // Join phrases and credited names are left out.
    EXPECT_EQ(response->artist(1), wxString::FromUTF8("Björk, Mark Bell"));
    EXPECT_EQ(response->year(1), "1999");
    // Indexes at or past count() throw rather than returning an empty value.
    EXPECT_THROW(response->discId(2), std::out_of_range);

    // What the library sent.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line,
              "GET " + DiscPath + "?cdstubs=no&inc=artists&toc=1%2b2%2b31688%2b150%2b13650 HTTP/1.1");
    EXPECT_EQ(requests[0].header("Host"), server.host());
    // rfind with position 0 is a prefix test. The configured identification comes first, followed
    // by the library's own token.
    EXPECT_EQ(requests[0].header("User-Agent").rfind("ZUB/1.8 libmusicbrainz5/", 0), 0u)
        << requests[0].header("User-Agent");
}

TEST_F(MusicBrainzClientTest, ADiscFoundByItsTableOfContentsAloneListsItsReleases)
{
    answer(DiscPath, "discid-toc-only.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->count(), 1);
    EXPECT_EQ(response->album(0), "Found by length");
    EXPECT_EQ(response->artist(0), "");
    EXPECT_EQ(response->year(0), "1987");
}

TEST_F(MusicBrainzClientTest, AnUnknownDiscIsAnEmptyAnswerAndNoFailure)
{
    // A failing read sets a non-empty error text first, so the query below can show it does not
    // clear it.
    server.route(ReleasePath + "*", WebTestServer::Answer().status(500));
    EXPECT_EQ(client.read("x", ""), nullptr);
    const wxString earlier = client.errorText();
    EXPECT_NE(earlier, "");

    // No route: the server answers 404.
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->count(), 0);
    // An earlier failure stays readable.
    EXPECT_EQ(client.errorText(), earlier);
}

TEST_F(MusicBrainzClientTest, ACDStubIsHandedOverOnceWithoutARequest)
{
    answer(DiscPath, "discid-stub.xml");
    answer(ReleasePath + "*", "release-plain.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->count(), 1);
    EXPECT_EQ(response->discId(0), DiscId);
    EXPECT_EQ(response->artist(0), "The Stubs");
    EXPECT_EQ(response->album(0), "Garage Tape");
    EXPECT_EQ(response->year(0), "");
    // Cleared so that lines() counts only what the reads below send.
    server.clearRequests();

    // Whatever the id, the stub comes back, and nothing is asked.
    std::unique_ptr<ReadResponse> stub = read("any id at all");
    ASSERT_TRUE(stub);
    // The stub response is a distinct type, built from the query's stub and not from a release
    // answer.
    EXPECT_NE(dynamic_cast<MusicBrainzReadCDStubResponse*>(stub.get()), nullptr);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(stub->artist(), "The Stubs");
    EXPECT_EQ(stub->album(), "Garage Tape");
    EXPECT_EQ(stub->year(), "");
    ASSERT_EQ(stub->trackCount(), 2);
    EXPECT_EQ(stub->trackTitle(0), "First Take");
    EXPECT_EQ(stub->trackArtist(0), "Stub One");
    EXPECT_EQ(stub->duration(0), "03:00");
    EXPECT_EQ(stub->trackNumber(1), 2);
    EXPECT_EQ(stub->trackArtist(1), "");
    EXPECT_EQ(stub->duration(1), "01:01");
    EXPECT_EQ(stub->coverCount(), 0);
    EXPECT_EQ(stub->releaseId(), "");

    // The second read asks the service.
    std::unique_ptr<ReadResponse> release = read("0f1e2d3c-0000-4000-8000-000000000030");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->album(), "Nothing Linked");
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(MusicBrainzClientTest, AStubWithoutTracksIsNoAlbum)
{
    answer(DiscPath, "discid-stub-without-tracks.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->count(), 1);
    // Counted by the query, but with no tracks the read fails with the data text naming the host.
    EXPECT_EQ(client.read("x", ""), nullptr);
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(MusicBrainzClient::DataText, server.host()));
}

TEST_F(MusicBrainzClientTest, AMultiDiscReleaseGivesTheMediumOfTheDisc)
{
    answer(DiscPath, "discid-two-releases.xml");
    answer(ReleasePath + MultiDisc, "release-multidisc.xml");
    std::unique_ptr<QueryResponse> found(client.query());
    ASSERT_TRUE(found);
    server.clearRequests();

    // The query above has fixed the disc, so the read picks the medium whose disc id matches it.
    std::unique_ptr<ReadResponse> album = read(MultiDisc);
    ASSERT_TRUE(album);
    // One request only: the release, with the full include list.
    EXPECT_EQ(lines(), std::vector<std::string>{"GET " + ReleasePath + MultiDisc + "?" + ReleaseIncludes +
                                                " HTTP/1.1"});
    EXPECT_FALSE(album->isError());
    // The third medium carries the disc; it has no title of its own.
    EXPECT_EQ(album->album(), "The Long Box");
    EXPECT_EQ(album->artist(), "First Artist, Second Artist");
    EXPECT_EQ(album->year(), "2004");
    EXPECT_EQ(album->genre(), "");
    EXPECT_EQ(album->releaseId(), MultiDisc);
    EXPECT_EQ(album->releaseAsin(), "B0000ASIN1");
    EXPECT_EQ(album->publisher(), "Big Label / Small Label");
    // The last relation of each kind, over every relation list.
    EXPECT_EQ(album->commercialUrl(), "http://www.amazon.com/gp/product/B000SECOND");
    // Of several relations of one kind, the one listed last is the one returned.
    EXPECT_EQ(album->audioFileUrl(), "http://www.discogs.com/release/1002");

    ASSERT_EQ(album->trackCount(), 2);
    // A track with a recording: the recording's title, length and credit.
    EXPECT_EQ(album->trackNumber(0), 5);
    EXPECT_EQ(album->trackTitle(0), "Three-Five");
    EXPECT_EQ(album->duration(0), "03:00");
    EXPECT_EQ(album->trackArtist(0), "First Artist, Guest");
    EXPECT_EQ(album->uniqueId(0), "d0000000-0000-4000-8000-000000000031");
    EXPECT_EQ(album->trackPuid(0), "e0000000-0000-4000-8000-000000000031");
    // A track without one: its own.
    EXPECT_EQ(album->trackNumber(1), 6);
    EXPECT_EQ(album->trackTitle(1), "No Recording Here");
    EXPECT_EQ(album->duration(1), "04:00");
    EXPECT_EQ(album->trackArtist(1), "Track Artist");
    EXPECT_EQ(album->uniqueId(1), "");
    EXPECT_EQ(album->trackPuid(1), "");
}

TEST_F(MusicBrainzClientTest, WithoutTheDiscTheMediumIsChosenByTrackCount)
{
    answer(ReleasePath + MultiDisc, "release-multidisc.xml");
    // Each case sets up an unknown disc whose track count alone decides the medium of
    // release-multidisc.xml.
    struct Case {
        std::vector<int> offsets;
        std::string firstTitle; // "" when the read fails
    };
    const std::vector<Case> cases = {
        {{150, 20000, 40000}, "Two-One"},               // two tracks: the first medium of two
        {{150, 10000, 20000, 30000}, "One-One"},        // three tracks
        {{150, 10000, 20000, 30000, 40000}, ""},        // four: no medium
    };
    for (const Case& c : cases) {
        // Traces by track count: the offsets minus the lead-out.
        SCOPED_TRACE(c.offsets.size() - 1);
        lookUpUnknownDisc(c.offsets);
        std::unique_ptr<ReadResponse> album = read(MultiDisc);
        if (c.firstTitle.empty()) {
            EXPECT_EQ(album, nullptr);
            EXPECT_EQ(client.errorText(), HttpClient::WithHost(MusicBrainzClient::DataText, server.host()));
            continue;
        }
        ASSERT_TRUE(album);
        EXPECT_EQ(album->trackTitle(0), c.firstTitle);
        // The chosen medium holds as many tracks as the disc, for example 3 for four offsets.
        EXPECT_EQ(album->trackCount(), int(c.offsets.size()) - 1);
    }
}

TEST_F(MusicBrainzClientTest, FailuresAreTheProgramsTextsNamingTheServer)
{
    // A 404 or a body that parses to no release gives the plain data text. HTTP errors and dropped
    // connections add the failure kind and, for status codes, the code.
    const wxString data = HttpClient::WithHost(HttpClient::DataText, server.host());
    const auto failed = [&](const WebFailure& failure) {
        return HttpClient::WithHost(HttpClient::DataText, server.host(), failure);
    };
    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        wxString text;
    };
    const std::vector<Case> cases = {
        {"missing release", WebTestServer::Answer().status(404), data},
        {"bad request", WebTestServer::Answer().status(400), failed({WebFailure::Status, 400})},
        {"unavailable", WebTestServer::Answer().status(503), failed({WebFailure::Status, 503})},
        {"closed", WebTestServer::Answer().closeWithoutAnswer(), failed(WebFailure::NoAnswer)},
        // An answer that is no XML parses to nothing: no release.
        {"not the service", WebTestServer::Answer().body("<html>not the service</html>"), data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(ReleasePath + "*", c.answer);
        EXPECT_EQ(client.read("0f1e2d3c-0000-4000-8000-000000000099", ""), nullptr);
        EXPECT_EQ(client.errorText(), c.text);
    }

    // A host that refuses: the port of a server that has gone.
    auto gone = std::make_unique<WebTestServer>();
    const std::string goneHost = gone->host();
    gone.reset();
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::MusicBrainzHost, goneHost);
    // Scoped to the rest of the test; the fixture's own setting returns when it ends.
    ScopedWebConfig refused(config);
    EXPECT_EQ(client.query(), nullptr);
    // A refused connection gives the connect text, not the data text.
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::ConnectText, goneHost, WebFailure::Refused));
}

// A body that is not the service's document (a broken server, a captive
// portal, a proxy) is a bad answer with the program's text and the server,
// for the disc query and the release read alike, and the reading of the body
// refuses it without throwing: the library's parser is not given it (it reads
// an empty text through a null pointer), or what the library throws is caught.
TEST_F(MusicBrainzClientTest, AnAnswerThatIsNotTheServicesDocumentIsABadAnswer)
{
    const std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">";
    std::vector<NestedAnswer> bodies = {
        {"empty", ""},
        {"white space", " \r\n\t \n"},
        {"not XML", "{\"releases\": []}"},
        {"another root", "<?xml version=\"1.0\"?><html><body>Sign in to the network</body></html>"},
        {"cut", open + "<release id=\"x\"><title>Album"},
        {"two documents", open + "</metadata>" + open + "</metadata>"},
        // The library's reading throws on a child without a name.
        {"a CDATA section under the root", open + "<![CDATA[x]]></metadata>"},
    };
    // 200000 nested open elements after the root, to make the reading of the body handle deep
    // nesting.
    std::string deep = open;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    bodies.push_back({"nested in the document", deep});
    // Shared nested cases from NestedAnswers are run with the local ones.
    for (NestedAnswer& nested : nestedAnswers())
        bodies.push_back(std::move(nested));
    const wxString data = HttpClient::WithHost(HttpClient::DataText, server.host());
    for (const NestedAnswer& c : bodies) {
        SCOPED_TRACE(c.name);
        const WebTestServer::Answer answer =
            WebTestServer::Answer().header("Content-Type", "application/xml; charset=UTF-8").body(c.body);
        // The parse step alone refuses each body before the client sees it.
        EXPECT_EQ(MusicBrainzRequest::ReadAnswer(c.body), nullptr);
        // The same body is served to the disc query and to the release read, so both paths are
        // checked with one case.
        server.route(DiscPath, answer);
        server.route(ReleasePath + "*", answer);
        EXPECT_EQ(client.query(), nullptr);
        EXPECT_EQ(client.errorText(), data);
        EXPECT_EQ(read("0f1e2d3c-0000-4000-8000-000000000099"), nullptr);
        EXPECT_EQ(client.errorText(), data);
    }
}

// A steady clock, so changes to the wall clock do not bend the measured time.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wide answers as large as the service's answers may be. The library's parser
// takes time that grows with the square of an element's attributes, of the
// namespaces in scope and of the different names: such an answer is refused
// as a bad answer before it gets there. A text of many pieces it reads in
// linear time. Each ends in well under the minutes the wide ones took; the
// client's time includes the transfer.
TEST_F(MusicBrainzClientTest, AWideAnswerIsReadOrRefusedInLinearTime)
{
    // The root tag is left open, so that wideAnswers can append attributes or namespaces to it.
    const std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"";
    const wxString data = HttpClient::WithHost(HttpClient::DataText, server.host());
    // Each piece fits the answer size the request accepts, so the case checks how long reading
    // takes, not the size bound.
    for (const WideAnswer& c : wideAnswers({open, "<release id=\"x\"><title>", "</title></release>", "</metadata>"},
                                           MusicBrainzRequest::MaxAnswerBytes)) {
        SCOPED_TRACE(c.name);
        // Linear against quadratic: the quadratic reading took minutes. The
        // bound is that far from the linear one's fraction of a second, so
        // that a loaded machine (tests run side by side) does not cross it.
        const double bound = 20.0;
        auto start = std::chrono::steady_clock::now();
        // The parse is timed on its own; the client read below adds the transfer.
        const std::unique_ptr<MusicBrainz5::CMetadata> metadata = MusicBrainzRequest::ReadAnswer(c.body);
        EXPECT_LT(secondsSince(start), bound);
        // The library's parser refuses a CDATA section over 10 MB itself.
        if (c.wide()) {
            EXPECT_EQ(metadata, nullptr);
        }
        if (metadata) {
            ASSERT_TRUE(metadata->Release());
            EXPECT_EQ(metadata->Release()->ID(), "x");
        }
        server.route(ReleasePath + "*", WebTestServer::Answer()
                                            .header("Content-Type", "application/xml; charset=UTF-8")
                                            .body(c.body));
        start = std::chrono::steady_clock::now();
        // "this->" is needed because the variable being declared is named read, and it hides the
        // member function inside its own initializer.
        const std::unique_ptr<ReadResponse> read = this->read("0f1e2d3c-0000-4000-8000-000000000099");
        EXPECT_LT(secondsSince(start), bound);
        if (c.wide()) {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(client.errorText(), data);
        }
    }
}

// The bounds: what an answer of the service holds is read, one past is not.
TEST_F(MusicBrainzClientTest, AnAnswerWiderThanTheBoundsIsABadAnswer)
{
    // Builds count attributes such as " a0='u' a1='u'"; with the prefix "xmlns:a" they become
    // namespace declarations.
    const auto attributes = [](const std::string& prefix, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + prefix + std::to_string(i) + "='u'";
        return text;
    };
    // The service's own namespace and its extension are declared at the root.
    const std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\" xmlns:ext=\"urn:e\"";
    const std::string release = "<release id=\"x\"><title>Album</title></release></metadata>";
    // Splits the declarations between release and title, for example 5 as 2 on the release and 3
    // on the title, so no single element holds them all.
    const auto nested = [&](int declarations) {
        // Spread over the release and the title around a prefixed name.
        return open + "><release id=\"x\"" + attributes("xmlns:a", declarations / 2) + "><title" +
               attributes("xmlns:b", declarations - declarations / 2) + ">Album<ext:x/></title></release></metadata>";
    };
    // Names past the 8 of the frame (metadata, xmlns, its namespace,
    // xmlns:ext, its namespace, release, id, title), inside the title, where
    // the library does not look.
    const auto named = [&](int names) {
        std::string elements;
        // With the frame's 8 names, names - 8 extra element names bring the total of distinct
        // names to exactly names.
        for (int i = 0; i < names - 8; ++i)
            elements += "<e" + std::to_string(i) + "/>";
        return open + "><release id=\"x\"><title>Album" + elements + "</title></release></metadata>";
    };
    struct Case {
        const char* name;
        std::string body;
        bool read;
    } cases[] = {
        {"names at the bound", named(XmlAnswer::MaxNames), true},
        {"names past the bound", named(XmlAnswer::MaxNames + 1), false},
        {"attributes at the bound", open + attributes("a", XmlAnswer::MaxAttributes - 2) + ">" + release, true},
        {"attributes past the bound", open + attributes("a", XmlAnswer::MaxAttributes - 1) + ">" + release, false},
        {"namespaces in scope at the bound", nested(XmlAnswer::MaxNamespaces - 2), true},
        {"namespaces in scope past the bound", nested(XmlAnswer::MaxNamespaces - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MusicBrainz5::CMetadata> metadata = MusicBrainzRequest::ReadAnswer(c.body);
        EXPECT_EQ(metadata != nullptr, c.read);
        if (metadata) {
            ASSERT_TRUE(metadata->Release());
            EXPECT_EQ(metadata->Release()->Title(), "Album");
        }
    }
}

TEST_F(MusicBrainzClientTest, TheIdentificationCannotAddAHeader)
{
    WebConfig config = WebConfig::Get();
    // A CR LF pair inside the identification would start a new header line if it were sent as is.
    config.setValue(WebConfig::MusicBrainzUserAgent, "ZUB-1.8\r\nX-Injected: 1");
    ScopedWebConfig agent(config);
    answer(DiscPath, "discid-toc-only.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("X-Injected"));
    // The header starts with "ZUB-1.8X": the CR and LF are dropped and the rest stays on the same
    // header line.
    EXPECT_EQ(requests[0].header("User-Agent").rfind("ZUB-1.8X", 0), 0u) << requests[0].header("User-Agent");
}

TEST_F(MusicBrainzClientTest, AnIdFromAnAnswerStaysOneSegmentOfThePath)
{
    server.route(ReleasePath + "*", WebTestServer::Answer().status(404));
    // An id holding "/", "?", "&", "." and a space, as an answer could carry it.
    EXPECT_EQ(client.read("../discid/x?inc=y&toc=1 2", ""), nullptr);
    const auto sent = lines();
    ASSERT_EQ(sent.size(), 1u);
    const std::string line = sent[0];
    EXPECT_EQ(line.rfind("GET " + ReleasePath, 0), 0u) << line;
    // Takes the text between the release path and the first "?", for example "GET
    // /ws/2/release/abc?inc=..." gives "abc".
    const std::string id = line.substr(4 + ReleasePath.size(), line.find('?') - 4 - ReleasePath.size());
    EXPECT_EQ(id.find('/'), std::string::npos) << line;
    // The slashes are encoded, while the leading dot is sent as a dot.
    EXPECT_EQ(id.find('.'), 0u) << line;
    // The only query string is the include list, so the id's own "?" and "&" did not reach it.
    EXPECT_EQ(line.substr(line.find('?')), "?" + ReleaseIncludes + " HTTP/1.1");
}

TEST_F(MusicBrainzClientTest, ATableNoServiceAcceptsSendsNoRequest)
{
    // An empty list of offsets, and below a creator with no table at all, both fail before any
    // request.
    client.setToc(tocOf({}));
    EXPECT_EQ(client.query(), nullptr);
    EXPECT_NE(client.errorText(), "");
    client.setToc(std::make_shared<CDTocCreator>());
    EXPECT_EQ(client.query(), nullptr);
    EXPECT_NE(client.errorText(), "");
    // Its identifier ends at 90 minutes.
    client.setToc(tocOf({150, CDToc::MaxLeadOut + 1}));
    EXPECT_EQ(client.query(), nullptr);
    EXPECT_TRUE(client.errorText().Contains("90 minutes")) << client.errorText();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MusicBrainzClientTest, StopEndsTheWaitForASilentServerAtOnce)
{
    // The server holds its answer much longer than the test allows, so only stop() can end the
    // query.
    server.route(DiscPath, WebTestServer::Answer().delay(30));
    wxConsoleEventLoop loop;
    // With the loop active, timers fire while the client waits for the library.
    wxEventLoopActivator active(&loop);
    wxTimer timer;
    int ticks = 0;
    wxTimer ticker;
    // Events keep coming while the library waits.
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    // Ticks every 20 ms. About 15 fit before the stop at 300 ms, so at least 5 shows the loop kept
    // running.
    ticker.Start(20);
    // A second look-up from a handler during the wait is refused at once.
    QueryResponse* second = reinterpret_cast<QueryResponse*>(1);
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        second = client.query();
        client.stop();
    });
    timer.StartOnce(300);
    wxStopWatch watch;
    EXPECT_EQ(client.query(), nullptr);
    // Well under the server's delay, so the wait ended at the stop.
    EXPECT_LT(watch.Time(), 5000);
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(client.errorText(), MusicBrainzClient::StoppedText);

    // The client is free again; the stopped request's late answer is dropped.
    answer(DiscPath, "discid-toc-only.xml");
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->count(), 1);
    EXPECT_EQ(response->album(0), "Found by length");
}

TEST_F(MusicBrainzClientTest, ACoverReadKeepsTheRelationsAndNamesThemInTheReleaseCache)
{
    answer(ReleasePath + MultiDisc, "release-multidisc.xml");
    answer(ReleasePath + "0f1e2d3c-0000-4000-8000-000000000030", "release-plain.xml");
    // release-relations.xml is routed for the covers tests' release id as well.
    answer(ReleasePath + "0f1e2d3c-0000-4000-8000-000000000020", "release-relations.xml");
    CoverIdCache& cache = CoverIdCache::Get();

    // Nothing to name: nothing stored.
    std::unique_ptr<ReadResponse> plain = read("0f1e2d3c-0000-4000-8000-000000000030", "covers");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isError());
    EXPECT_EQ(plain->trackCount(), 0);
    EXPECT_EQ(plain->coverCount(), 0);
    EXPECT_FALSE(cache.exist("0f1e2d3c-0000-4000-8000-000000000030"));

    // A covers read takes no release fields, its ASIN neither: the product is
    // the last part of the last Amazon relation.
    std::unique_ptr<ReadResponse> covers = read(MultiDisc, "covers");
    ASSERT_TRUE(covers);
    EXPECT_EQ(covers->trackCount(), 0);
    EXPECT_EQ(covers->album(), "");
    EXPECT_EQ(covers->releaseId(), "");
    EXPECT_EQ(covers->publisher(), "Big Label / Small Label");
    ASSERT_TRUE(cache.exist(MultiDisc));
    EXPECT_EQ(cache.get(MultiDisc).productItemId, "B000SECOND");
    EXPECT_EQ(cache.get(MultiDisc).discogsRelease, "http://www.discogs.com/release/1002");

    // An album read takes the release's ASIN.
    answer(DiscPath, "discid-two-releases.xml");
    std::unique_ptr<QueryResponse> found(client.query());
    std::unique_ptr<ReadResponse> album = read(MultiDisc);
    ASSERT_TRUE(album);
    EXPECT_EQ(cache.get(MultiDisc).productItemId, "B0000ASIN1");
}

} // namespace

namespace {

TEST(WebHostTest, TheHostSettingGivesSchemeHostAndPort)
{
    // A case that fails to parse still lists the WebHost defaults: plain HTTP, port 80 and empty
    // names.
    struct Case {
        const char* setting;
        bool ok;
        bool tls;
        const char* name;
        int port;
        const char* authority;
    };
    const Case cases[] = {
        {"musicbrainz.org", true, false, "musicbrainz.org", 80, "musicbrainz.org"},
        {"127.0.0.1:8081", true, false, "127.0.0.1", 8081, "127.0.0.1:8081"},
        {"example.org:65535", true, false, "example.org", 65535, "example.org:65535"},
        {"https://musicbrainz.org", true, true, "musicbrainz.org", 443, "musicbrainz.org"},
        {"HTTPS://127.0.0.1:8443/", true, true, "127.0.0.1", 8443, "127.0.0.1:8443"},
        {"http://example.org", true, false, "example.org", 80, "example.org"},
        {"example.org:0", false, false, "", 80, ""},
        {"example.org:65536", false, false, "", 80, ""},
        {"example.org:80x", false, false, "", 80, ""},
        {"example.org:", false, false, "", 80, ""},
        {"ftp://example.org", false, false, "", 80, ""},
        {"https://", false, false, "", 80, ""},
        {"example.org/path", false, false, "", 80, ""},
        {"", false, false, "", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A fresh value per case, so a failed parse shows that nothing was written.
        WebHost host;
        EXPECT_EQ(WebHost::Parse(c.setting, host), c.ok);
        EXPECT_EQ(host.tls, c.tls);
        EXPECT_EQ(host.name, c.name);
        EXPECT_EQ(host.port, c.port);
        EXPECT_EQ(host.authority, c.authority);
    }
}

} // namespace

// ---------------------------------------------------------------- pictures

namespace {

using webtest::jpeg;

class MusicBrainzCoversTest : public MusicBrainzClientTest {
protected:
    MusicBrainzCoversTest()
    {
        // Uninstalled in the destructor body, which runs before the decoder member is destroyed.
        PictureDecoder::Install(&decoder);
        WebConfig config = WebConfig::Get();
        config.setValue(WebConfig::DiscogsHost, server.host());
        config.setValue(WebConfig::AmazonHost, server.host());
        m_services = std::make_unique<ScopedWebConfig>(config);
        // No second between the requests of the test.
        DiscogsClient::Spacing().reset();
        // The base constructor left the cache folder with an empty name; covers tests need a real
        // folder for the cover id cache.
        CacheFolder::SetForTests(wxString::FromUTF8(caches.path()));
    }
    ~MusicBrainzCoversTest() override
    {
        DiscogsClient::Spacing().reset();
        PictureDecoder::Install(nullptr);
    }

    // A Discogs release answer with id 4242 and one primary 300x300 image, whose picture is served
    // at /img/discogs.jpg.
    void discogsRelease(const std::string& path, const std::string& picture)
    {
        const nlohmann::json image = {{"type", "primary"}, {"uri", "http://x/img/discogs.jpg"}, {"width", 300},
                                      {"height", 300}};
        server.route(path, WebTestServer::Answer().header("Content-Type", "application/json").body(
                               nlohmann::json{{"id", 4242}, {"images", nlohmann::json::array({image})}}.dump()));
        server.route("/img/discogs.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(picture));
    }
    // An item lookup answer for ASIN B000002UAL whose medium image points at /img/product.jpg on
    // the test server.
    void productAnswer(const std::string& picture)
    {
        const std::string url = "http://" + server.host() + "/img/product.jpg";
        server.route("/onca/xml",
                     WebTestServer::Answer().header("Content-Type", "text/xml").body(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ItemLookupResponse><Items><Request><IsValid>True"
                         "</IsValid></Request><Item><ASIN>B000002UAL</ASIN><ImageSets><ImageSet Category=\"primary\">"
                         "<MediumImage><URL>" + url + "</URL><Height Units=\"pixels\">400</Height><Width Units=\"pixels\">"
                         "400</Width></MediumImage></ImageSet></ImageSets></Item></Items></ItemLookupResponse>"));
        server.route("/img/product.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(picture));
    }
    // Request paths without method, query or version: "GET /release/4242 HTTP/1.0" gives
    // "/release/4242".
    std::vector<std::string> servicePaths() const
    {
        std::vector<std::string> paths;
        for (const std::string& line : lines())
            paths.push_back(line.substr(4, line.find_first_of("? ", 4) - 4));
        return paths;
    }

    const std::string Release = "0f1e2d3c-0000-4000-8000-000000000020";
    // Two pictures of different sizes, so a cover's dataSize shows which service supplied it.
    const std::string discogsPicture = jpeg(300, 300, 'd');
    const std::string productPicture = jpeg(400, 400, 'a');
    webtest::HeaderDecoder decoder;

private:
    std::unique_ptr<ScopedWebConfig> m_services;
};

TEST_F(MusicBrainzCoversTest, TheDiscogsReleaseGivesThePictures)
{
    answer(ReleasePath + Release, "release-relations.xml");
    discogsRelease("/release/4242", discogsPicture);
    productAnswer(productPicture);
    std::unique_ptr<ReadResponse> album = read(Release);
    ASSERT_TRUE(album) << client.errorText();
    ASSERT_EQ(album->coverCount(), 1);
    EXPECT_EQ(album->cover(0).dataSize(), discogsPicture.size());
    // Once Discogs gives a picture, the product lookup is never asked, even though it is routed.
    EXPECT_EQ(servicePaths(), (std::vector<std::string>{ReleasePath + Release, "/release/4242", "/img/discogs.jpg"}));
    const CoverIdEntry named = CoverIdCache::Get().get(Release);
    // The cover id cache records both the ASIN from the Amazon relation and the Discogs release
    // link.
    EXPECT_EQ(named.productItemId, "B000002UAL");
    EXPECT_EQ(named.discogsRelease, "http://www.discogs.com/release/4242");
}

TEST_F(MusicBrainzCoversTest, WithoutDiscogsPicturesTheProductOfTheAmazonRelationGivesThem)
{
    answer(ReleasePath + Release, "release-relations.xml");
    productAnswer(productPicture);
    // The Discogs release is not found.
    std::unique_ptr<ReadResponse> covers = read(Release, "covers");
    ASSERT_TRUE(covers) << client.errorText();
    EXPECT_EQ(covers->trackCount(), 0);
    ASSERT_EQ(covers->coverCount(), 1);
    EXPECT_EQ(covers->cover(0).dataSize(), productPicture.size());
    const auto requests = server.requests();
    // Four requests in order: release, Discogs release, item lookup with the ASIN as ItemId,
    // picture.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].line, "GET /release/4242 HTTP/1.0");
    EXPECT_NE(requests[2].line.find("ItemId=B000002UAL&"), std::string::npos) << requests[2].line;
    EXPECT_EQ(requests[3].line, "GET /img/product.jpg HTTP/1.0");
}

TEST_F(MusicBrainzCoversTest, StopWhileThePicturesAreFetchedEndsTheRead)
{
    answer(ReleasePath + Release, "release-relations.xml");
    // The Discogs answer is delayed, so the timer fires while the pictures are being fetched.
    server.route("/release/4242", WebTestServer::Answer().delay(1).status(404));
    productAnswer(productPicture);
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer timer;
    // A second look-up from a handler during the wait is refused at once.
    ReadResponse* second = reinterpret_cast<ReadResponse*>(1);
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        second = client.read(wxString::FromUTF8(Release), "");
        client.stop();
    });
    timer.StartOnce(300);
    EXPECT_EQ(read(Release), nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(client.errorText(), MusicBrainzClient::StoppedText);
    // The cover product was not asked.
    EXPECT_EQ(servicePaths(), (std::vector<std::string>{ReleasePath + Release, "/release/4242"}));
}

TEST_F(MusicBrainzCoversTest, IdsThatAreNoSafeNamesAreNotUsed)
{
    // The Amazon relation ends in a query: no product to look up, and the id
    // read is no name for the cache.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><release id="r"><title>T</title>
<relation-list target-type="url"><relation type="amazon asin"><target>http://www.amazon.com/dp/B00 X?tag=y&amp;a=b</target></relation>
</relation-list></release></metadata>)";
    server.route(ReleasePath + "*", WebTestServer::Answer().body(xml));
    productAnswer(productPicture);
    // A release id that is no safe cache name, combined with an Amazon target that carries a query
    // and a space.
    std::unique_ptr<ReadResponse> covers = read("../cvr", "covers");
    ASSERT_TRUE(covers) << client.errorText();
    EXPECT_EQ(covers->coverCount(), 0);
    // Only the release request went out: the product lookup was never sent.
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(CoverIdCache::Get().records().entries(), 0u);
}

} // namespace

namespace {

TEST_F(MusicBrainzClientTest, AnHttpsServiceIsAskedOverTls)
{
    // A second server speaking TLS; the fixture's plain server takes no part in this test.
    WebTestServer tls(WebTestServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    tls.route(DiscPath, WebTestServer::Answer()
                            .header("Content-Type", "application/xml; charset=UTF-8")
                            .bodyFile("web/answers/musicbrainz/discid-toc-only.xml"));
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::MusicBrainzHost, tls.address());
    // The CA file lets the client verify the test server's certificate.
    config.setValue(WebConfig::CaFile, tls.caFile());
    ScopedWebConfig secure(config);
    std::unique_ptr<QueryResponse> response(client.query());
    ASSERT_TRUE(response) << client.errorText();
    ASSERT_EQ(response->count(), 1);
    EXPECT_EQ(response->album(0), "Found by length");
    ASSERT_EQ(tls.requests().size(), 1u);
    // The Host header carries the TLS server's host, as given by tls.host().
    EXPECT_EQ(tls.requests()[0].header("Host"), tls.host());
}

} // namespace

namespace {

// Hostile answers end at their bound with the program's text, naming the
// server: a body far beyond any answer, a drip past the deadline, and a gzip
// body that was not asked for (not inflated: no XML).
TEST_F(MusicBrainzClientTest, HostileAnswersEndAtTheirBound)
{
    WebConfig config = WebConfig::Get();
    // A two-second timeout bounds the cases that drip their answer.
    config.setValue(WebConfig::TimeoutSeconds, "2");
    ScopedWebConfig deadline(config);
    std::ifstream file(std::string(MIVOLT_SOURCE_DIR) + "/tests/web/answers/musicbrainz/discid-toc-only.xml");
    // The real answer file is the base that hostileAnswers alters into each bad case.
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(xml.empty());
    for (const HostileAnswer& c : hostileAnswers(xml, HttpClient::DataText)) {
        SCOPED_TRACE(c.name);
        server.route(DiscPath, c.answer);
        EXPECT_EQ(client.query(), nullptr);
        // Each case's expected text and failure kind come from the case itself, with the server
        // named.
        EXPECT_EQ(client.errorText(), HttpClient::WithHost(c.text, server.host(), c.failure));
    }
    EXPECT_FALSE(server.requests().empty());
    // No Accept-Encoding is sent, so a gzip body arrives unasked and is not inflated.
    EXPECT_FALSE(server.requests().back().hasHeader("Accept-Encoding"));
}

} // namespace

namespace {

// Connections of this network namespace to port on 127.0.0.1 that are still
// established on the client's side.
int establishedTo(int port)
{
    // Each line after the heading holds a slot number, local and remote address as hex ip:port,
    // then a hex state; state 1 is an established connection.
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // the heading
    int count = 0;
    while (std::getline(in, line)) {
        char local[64], remote[64];
        unsigned state = 0;
        // Lines that do not match the layout are skipped.
        if (std::sscanf(line.c_str(), "%*d: %63s %63s %x", local, remote, &state) != 3)
            continue;
        const std::string to = remote;
        const std::size_t colon = to.find(':');
        // Only the remote port is compared, parsed from hex: "0100007F:1F90" gives 8080.
        if (colon != std::string::npos && std::stoi(to.substr(colon + 1), nullptr, 16) == port && state == 1)
            ++count;
    }
    return count;
}

TEST_F(MusicBrainzClientTest, StopClosesTheConnectionAtOnce)
{
    // A 100-byte body dripped slowly keeps the connection open while the timer fires.
    server.route(DiscPath, WebTestServer::Answer().body(std::string(100, 'x')).drip(1000));
    int during = -1;
    const long took = RunWithTimer(
        500,
        [&] {
            // Counted from the timer, while the query is still waiting, so exactly one connection
            // is open.
            during = establishedTo(server.port());
            client.stop();
        },
        [&] { EXPECT_EQ(client.query(), nullptr); });
    EXPECT_GE(took, 0);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(client.errorText(), MusicBrainzClient::StoppedText);
    // Nothing of the request is left open once it returned.
    EXPECT_EQ(establishedTo(server.port()), 0);
}

} // namespace
