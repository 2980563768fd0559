/*
 * Drives HttpClient against a local WebTestServer, which answers each routed path as told and
 * records every request it gets. The fixture sets a two-second timeout through ScopedWebConfig and
 * installs HeaderDecoder for its lifetime, so pictures decode from their headers alone. Tests that
 * need other settings wrap them in a further ScopedWebConfig. Most failures are checked by their
 * whole error text, built here with HttpClient::WithHost: the client's text followed by the host
 * and what failed. fetchText runs one text request on a fresh client.
 */
#include "web/HttpClient.h"

#include "tags/Cover.h"
#include "tags/PictureDecoder.h"
#include "tags/PictureHeader.h"
#include "web/WebConfig.h"

#include "ClosedPort.h"
#include "HeaderDecoder.h"
#include "WebTestServer.h"
#include "WideAnswers.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/unix/evtloop.h>
#include <wx/socket.h>
#include <wx/stopwatch.h>
#include <wx/strconv.h>
#include <wx/timer.h>
#include <wx/xml/xml.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using webtest::HeaderDecoder;

// Four bytes, most significant first: 13 gives 00 00 00 0D.
std::string be32(std::uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG whose header says w x h, padded to size bytes.
std::string pngOfSize(std::size_t size, int w = 8, int h = 6)
{
    // The signature, a chunk length of 13, the header chunk's name, width, height and five fixed
    // bytes, then four zero bytes that close the chunk, 33 bytes in all. resize pads with zeros to
    // the wanted body size, or cuts below 33. HeaderDecoder reads only the header, so a padded
    // file still decodes as w x h.
    std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
                      std::string("\x08\x02\x00\x00\x00", 5) + be32(0);
    png.resize(size, '\0');
    return png;
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        // Two seconds keeps every failing request short; tests that wait longer install their own
        // setting.
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "2");
        m_config = std::make_unique<ScopedWebConfig>(config);
        // The decoder is a member, so the destructor body uninstalls it before the member itself
        // is destroyed.
        PictureDecoder::Install(&m_decoder);
    }
    ~HttpClientTest() override { PictureDecoder::Install(nullptr); }

    // Every test stops here if the local server could not start.
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    wxString host() const { return wxString(server.host()); }
    // A failure text of this server.
    wxString named(const wxString& text, const WebFailure& failure = WebFailure()) const
    {
        // The text the client would report for this server, so cases compare whole strings.
        return HttpClient::WithHost(text, host(), failure);
    }

    // A text fetch of path; the error text on failure.
    wxString fetchText(const std::string& path, wxString* text = nullptr, const wxMBConv& conv = wxConvUTF8,
                       bool askGzip = false)
    {
        HttpClient client(host());
        // Gzip is inflated only when the request asks for it, so each caller chooses.
        if (askGzip)
            client.SetHeader("Accept-Encoding", "gzip");
        // A value getText never produces, so the check below can see that a failed fetch left it
        // untouched.
        wxString received = "unchanged";
        const bool ok = client.getText(received, path, conv);
        // The return value and isError() must agree on every fetch.
        EXPECT_EQ(ok, !client.isError());
        if (text)
            *text = received;
        if (!ok) {
            EXPECT_EQ(received, "unchanged");
        }
        return client.errorText();
    }

    std::unique_ptr<ScopedWebConfig> m_config;
    HeaderDecoder m_decoder;
    WebTestServer server;
};

TEST_F(HttpClientTest, TextIsDecodedAndTheRequestIsPlain)
{
    // Curly quotes in UTF-8 check that the body is decoded into whole characters.
    server.route("/text", WebTestServer::Answer().body("Grüße, \xE2\x80\x9Cworld\xE2\x80\x9D"));
    HttpClient client(host());
    client.SetHeader("User-Agent", "Mivolt test");
    client.SetHeader("Referer", "http://127.0.0.1/");
    wxString text;
    ASSERT_TRUE(client.getText(text, "/text?q=a%20b&x=1", wxConvUTF8));
    EXPECT_EQ(text, wxString::FromUTF8("Grüße, \xE2\x80\x9Cworld\xE2\x80\x9D"));
    EXPECT_FALSE(client.isError());
    EXPECT_EQ(client.errorText(), "");
    EXPECT_EQ(client.GetResponse(), 200);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The target goes out exactly as given, with %20 not encoded a second time, on an HTTP/1.0
    // line.
    EXPECT_EQ(requests[0].line, "GET /text?q=a%20b&x=1 HTTP/1.0");
    EXPECT_EQ(requests[0].header("Host"), server.host());
    EXPECT_EQ(requests[0].header("User-Agent"), "Mivolt test");
    EXPECT_EQ(requests[0].header("Referer"), "http://127.0.0.1/");
    // Host plus the two headers set: nothing else is added to the request.
    EXPECT_EQ(requests[0].headers.size(), 3u);
}

TEST_F(HttpClientTest, EveryRequestSendsOnlyTheHeadersSetForIt)
{
    server.route("/a", WebTestServer::Answer().header("X-Answer", "1").body("a"));
    HttpClient client(host());
    // Set for the first request only.
    client.SetHeader("Accept-Encoding", "gzip");
    wxString text;
    ASSERT_TRUE(client.getText(text, "/a", wxConvUTF8));
    EXPECT_EQ(client.GetHeader("X-Answer"), "1");
    // Neither the last request's headers nor the answer's go out again.
    ASSERT_TRUE(client.getText(text, "/a", wxConvUTF8));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");
    EXPECT_FALSE(requests[1].hasHeader("Accept-Encoding"));
    EXPECT_FALSE(requests[1].hasHeader("X-Answer"));
    EXPECT_FALSE(requests[1].hasHeader("Content-Length"));
    // With its own headers gone, the second request carries the library's default User-Agent.
    EXPECT_EQ(requests[1].header("User-Agent"), "wxWidgets 3.2.2");
}

TEST_F(HttpClientTest, PathAndHeadersCannotAddLinesToTheRequest)
{
    server.route("/*", WebTestServer::Answer().body("ok"));
    HttpClient client(host());
    // Both the header value and the path hold CR LF, which would start a new request line if sent
    // raw.
    client.SetHeader("User-Agent", "agent\r\nX-Injected: 1");
    wxString text;
    ASSERT_TRUE(client.getText(text, "/a b\r\nX-Other: 2", wxConvUTF8));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // In the path, the space, CR, LF and the space after the colon are percent-encoded.
    EXPECT_EQ(requests[0].line, "GET /a%20b%0D%0AX-Other:%202 HTTP/1.0");
    // In a header value, CR and LF are dropped, so the rest joins the value instead of becoming a
    // header.
    EXPECT_EQ(requests[0].header("User-Agent"), "agentX-Injected: 1");
    EXPECT_FALSE(requests[0].hasHeader("X-Injected"));
    EXPECT_FALSE(requests[0].hasHeader("X-Other"));
}

TEST_F(HttpClientTest, TextLimitIsCountedInCharacters)
{
    // The limit counts decoded characters, so it admits limit two-byte characters, twice as many
    // bytes.
    const long long limit = HttpClient::MaxTextLength;
    struct Case {
        const char* name;
        const char* unit;
        long long count;
        const char* contentLength;
        bool ok;
    } cases[] = {
        {"ascii at the limit", "a", limit, "auto", true},
        {"ascii one over", "a", limit + 1, "auto", false},
        {"two-byte characters at the limit", "\xC3\xA4", limit, "auto", true},
        {"two-byte characters one over", "\xC3\xA4", limit + 1, "auto", false},
        {"four-byte characters at the limit", "\xF0\x9F\x8E\xB5", limit, "none", true},
        {"one over without a length", "a", limit + 1, "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 'auto' sends the body's byte count as Content-Length, count times the unit's bytes:
        // limit + 1 two-byte characters send 2 * (limit + 1). 'none' sends no length, so the limit
        // must hold without a size given ahead.
        server.route("/big", WebTestServer::Answer().repeat(c.unit, c.count).contentLength(
                                 std::string(c.contentLength) == "auto"
                                     ? std::to_string(c.count * std::string(c.unit).size())
                                     : c.contentLength));
        wxString text;
        const wxString error = fetchText("/big", &text);
        if (c.ok) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(text.length(), std::size_t(c.count));
        } else {
            EXPECT_EQ(error, named(HttpClient::TooLargeText));
        }
    }
}

TEST_F(HttpClientTest, EndlessAnswersCostNoMoreThanTheLimit)
{
    // Four gigabytes, plain and as a gzip bomb: the client reads past its limit
    // by at most one unit and gives up, so this ends in moments.
    const long long huge = 4LL << 30;
    for (const char* encoding : {"", "gzip"}) {
        SCOPED_TRACE(encoding);
        WebTestServer::Answer answer;
        answer.repeat("a", huge);
        if (*encoding)
            answer.encoding(encoding);
        server.route("/huge", answer);
        wxStopWatch watch;
        // The same answer goes through getText with gzip asked for and through getXml; both must
        // stop at TooLargeText.
        EXPECT_EQ(fetchText("/huge", nullptr, wxConvUTF8, true), named(HttpClient::TooLargeText));
        wxXmlDocument document;
        HttpClient client(host());
        client.SetHeader("Accept-Encoding", "gzip");
        EXPECT_FALSE(client.getXml(document, "/huge"));
        EXPECT_EQ(client.errorText(), named(HttpClient::TooLargeText));
        // Twenty seconds is far below what reading four gigabytes would take.
        EXPECT_LT(watch.Time(), 20000);
    }
}

TEST_F(HttpClientTest, GzipBodiesAreDecompressed)
{
    // gzip, x-gzip and a list of codings with gzip among them are all inflated.
    for (const char* encoding : {"gzip", "x-gzip", "GZIP-ish, gzip"}) {
        SCOPED_TRACE(encoding);
        server.route("/z", WebTestServer::Answer().body("compressed \xC3\xA4").encoding(encoding));
        wxString text;
        EXPECT_EQ(fetchText("/z", &text, wxConvUTF8, true), "");
        EXPECT_EQ(text, wxString::FromUTF8("compressed \xC3\xA4"));
    }
    // An XML file served as x-gzip parses once inflated.
    server.route("/z.xml", WebTestServer::Answer().bodyFile("web/answers/release.xml").encoding("x-gzip"));
    HttpClient client(host());
    client.SetHeader("Accept-Encoding", "gzip");
    wxXmlDocument document;
    ASSERT_TRUE(client.getXml(document, "/z.xml"));
    EXPECT_EQ(document.GetRoot()->GetName(), "release");
}

TEST_F(HttpClientTest, BrokenGzipFails)
{
    // Content-Encoding says gzip but the body is plain. The request asked for gzip, so inflating
    // it fails as Unreadable.
    server.route("/z", WebTestServer::Answer().body("not compressed").header("Content-Encoding", "gzip"));
    EXPECT_EQ(fetchText("/z", nullptr, wxConvUTF8, true), named(HttpClient::DataText, WebFailure::Unreadable));
}

TEST_F(HttpClientTest, GzipIsInflatedOnlyWhenAskedFor)
{
    // A deep document in 600 bytes of gzip: a request that did not ask for
    // gzip gets the compressed bytes, which are no XML and no UTF-8 text.
    std::string deep;
    // 200000 copies of '<a>', 600000 bytes, shrink to a small gzip body.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    server.route("/deep", WebTestServer::Answer().body(deep).encoding("gzip"));
    wxString text;
    // Not asked for gzip, the compressed bytes reach the text decoder as they are; they are no
    // UTF-8, so getText fails as Unreadable, and getXml fails to parse them.
    EXPECT_EQ(fetchText("/deep", &text), named(HttpClient::DataText, WebFailure::Unreadable));
    HttpClient client(host());
    wxXmlDocument document;
    EXPECT_FALSE(client.getXml(document, "/deep"));
    EXPECT_EQ(client.errorText(), named(HttpClient::ParseText));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].hasHeader("Accept-Encoding"));
    EXPECT_FALSE(requests[1].hasHeader("Accept-Encoding"));
}

TEST_F(HttpClientTest, TextInTheGivenCharset)
{
    // In ISO-8859-1 the last byte is é, as the expected text shows; the same byte alone is no
    // valid UTF-8.
    server.route("/latin", WebTestServer::Answer().bodyBytes("caf\xE9"));
    wxString text;
    EXPECT_EQ(fetchText("/latin", &text, wxConvISO8859_1), "");
    EXPECT_EQ(text, wxString::FromUTF8("café"));
    // Bytes that are not text in the charset are not an empty success.
    EXPECT_EQ(fetchText("/latin", &text, wxConvUTF8), named(HttpClient::DataText, WebFailure::Unreadable));
}

TEST_F(HttpClientTest, RecordedAnswersFromFiles)
{
    server.route("/lyrics", WebTestServer::Answer().bodyFile("web/answers/lyrics.txt"));
    wxString text;
    EXPECT_EQ(fetchText("/lyrics", &text), "");
    EXPECT_TRUE(text.StartsWith("Lyrics line one\n"));
    EXPECT_TRUE(text.Contains(wxString::FromUTF8("ä ö ü")));
}

TEST_F(HttpClientTest, RedirectionsAreReturnedAndErrorsFail)
{
    // 301 is not followed: getText succeeds with the 301 body, and the Location header stays
    // readable. 404 and 500 fail with their status in the failure text.
    server.route("/moved", WebTestServer::Answer().status(301).header("Location", "/new/place").body("moved here"));
    server.route("/gone", WebTestServer::Answer().status(404).body("not here"));
    server.route("/broken", WebTestServer::Answer().status(500).body("broken"));
    HttpClient client(host());
    wxString text;
    ASSERT_TRUE(client.getText(text, "/moved", wxConvUTF8));
    EXPECT_EQ(text, "moved here");
    EXPECT_EQ(client.GetResponse(), 301);
    EXPECT_EQ(client.GetHeader("Location"), "/new/place");
    for (const auto& [path, status] : {std::make_pair("/gone", 404), std::make_pair("/broken", 500)}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(client.getText(text, path, wxConvUTF8));
        EXPECT_TRUE(client.isError());
        EXPECT_EQ(client.errorText(), named(HttpClient::DataText, WebFailure(WebFailure::Status, status)));
        // open() returns no stream for an error status either.
        EXPECT_EQ(client.open(path), nullptr);
    }
}

TEST_F(HttpClientTest, AnAbsoluteTargetIsSentAsItIs)
{
    server.route("/full", WebTestServer::Answer().body("full"));
    HttpClient client(host());
    wxString text;
    // An absolute URL is used as the request target unchanged, not joined to the host.
    const wxString url = "http://" + host() + "/full?x=1";
    ASSERT_TRUE(client.getText(text, url, wxConvUTF8));
    EXPECT_EQ(text, "full");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].line, "GET " + url.utf8_string() + " HTTP/1.0");
}

// Every failure keeps the program's text first and says, beside the server's
// name, what failed: a certificate refused is no dead server.
TEST_F(HttpClientTest, EachFailureSaysWhatFailedBesideTheServer)
{
    // Each route fails in its own way: closed at once, reset, cut after 300 of 1000 bytes, a
    // ten-second delay past the two-second timeout, a file that is no HTTP answer, a header of
    // 200000 bytes, status 500, and bytes that are no UTF-8. The four TLS servers each fail in a
    // different way.
    server.route("/close", WebTestServer::Answer().closeWithoutAnswer());
    server.route("/reset", WebTestServer::Answer().reset());
    server.route("/cut", WebTestServer::Answer().body(std::string(1000, 'x')).closeAfter(300));
    server.route("/silent", WebTestServer::Answer().delay(10).body("late"));
    server.route("/garbage", WebTestServer::Answer().rawFile("web/answers/lyrics.txt"));
    server.route("/endless-head", WebTestServer::Answer().header("X-Long", std::string(200000, 'h')).body("x"));
    server.route("/broken", WebTestServer::Answer().status(500).body("oops"));
    server.route("/latin", WebTestServer::Answer().bodyBytes("caf\xE9"));
    WebTestServer tls(WebTestServer::Tls);
    WebTestServer otherName(WebTestServer::TlsOtherName);
    WebTestServer oldTls(WebTestServer::TlsWithoutCommonVersion);
    WebTestServer expired(WebTestServer::TlsExpired);
    ASSERT_TRUE(tls.isRunning() && otherName.isRunning() && oldTls.isRunning() && expired.isRunning());
    // A port where nothing listens, so the connection is refused.
    const wxString refused = wxString::Format("127.0.0.1:%d", closedPort());
    // A label longer than 63 bytes is refused by the resolver itself: no
    // question leaves the machine.
    const wxString unknown = wxString(std::string(64, 'n')) + ".invalid:8080";
    struct Case {
        const char* name;
        wxString host;
        const char* path;
        std::string caFile;
        wxString error;
        const char* what; // "" for a text without a cause
    } cases[] = {
        {"refused", refused, "/", "", HttpClient::ConnectText, "connection refused"},
        {"name not found", unknown, "/", "", HttpClient::ConnectText, "host name not found"},
        {"bad port", "127.0.0.1:99999", "/", "", HttpClient::ConnectText, ""},
        {"no host", "", "/", "", HttpClient::ConnectText, ""},
        {"silent", host(), "/silent", "", HttpClient::TimeoutText, "timed out"},
        {"certificate not trusted", wxString(tls.address()), "/", "", HttpClient::ConnectText,
         "certificate not trusted; the setting \"/Web/caFile\" can name a CA file to trust"},
        {"certificate for another name", wxString(otherName.address()), "/", otherName.caFile(),
         HttpClient::ConnectText, "certificate made out for another name"},
        {"certificate expired, its CA trusted", wxString(expired.address()), "/", expired.caFile(),
         HttpClient::ConnectText, "certificate expired or not yet valid (check the computer's clock)"},
        {"no TLS version in common", wxString(oldTls.address()), "/", oldTls.caFile(), HttpClient::ConnectText,
         "TLS handshake failed"},
        {"CA file missing", wxString(tls.address()), "/", "/nonexistent/mivolt-ca.pem", HttpClient::ConnectText,
         "the CA file of the setting \"/Web/caFile\" cannot be read"},
        {"404", host(), "/missing", "", HttpClient::DataText, "HTTP 404"},
        {"500", host(), "/broken", "", HttpClient::DataText, "HTTP 500"},
        {"closed without an answer", host(), "/close", "", HttpClient::DataText, "closed without an answer"},
        {"reset before a byte of answer", host(), "/reset", "", HttpClient::DataText, "connection reset"},
        {"closed in the body", host(), "/cut", "", HttpClient::DataText, "answer cannot be read"},
        {"not an answer", host(), "/garbage", "", HttpClient::DataText, "answer cannot be read"},
        {"a head beyond its bound", host(), "/endless-head", "", HttpClient::DataText, "answer cannot be read"},
        {"not UTF-8", host(), "/latin", "", HttpClient::DataText, "answer cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebConfig config = WebConfig::Get();
        // Each case starts from the current settings with its own CA file. An empty one adds
        // nothing to trust, and a server's own CA file gets past trust, so its name, dates or TLS
        // version fail instead.
        config.setValue(WebConfig::CaFile, wxString(c.caFile));
        ScopedWebConfig scoped(config);
        HttpClient client(c.host);
        wxString text = "unchanged";
        wxStopWatch watch;
        EXPECT_FALSE(client.getText(text, c.path, wxConvUTF8));
        // With the two-second timeout, no failure may take five seconds.
        EXPECT_LT(watch.Time(), 5000);
        wxString expected = c.error;
        const wxString name = c.host.AfterFirst('/').AfterFirst('/');
        const wxString shown = name.empty() ? c.host : name;
        if (!shown.empty())
            expected += " (" + shown + (*c.what ? ": " : "") + c.what + ")";
        EXPECT_EQ(client.errorText().utf8_string(), expected.utf8_string());
        EXPECT_TRUE(client.isError());
        EXPECT_EQ(text, "unchanged");
    }
    // None of the refused certificates let a request through.
    EXPECT_TRUE(tls.requests().empty());
    EXPECT_TRUE(otherName.requests().empty());
    EXPECT_TRUE(oldTls.requests().empty());
    EXPECT_TRUE(expired.requests().empty());
}

TEST_F(HttpClientTest, AFailureLeavesNothingForTheNextRequest)
{
    server.route("/ok", WebTestServer::Answer().header("X-Good", "yes").body("fine"));
    // Cut after 10 of 1000 bytes, so the status line arrives but the body does not.
    server.route("/cut", WebTestServer::Answer().body(std::string(1000, 'x')).closeAfter(10));
    server.route("/gone", WebTestServer::Answer().status(404).header("X-Bad", "1"));
    HttpClient client(host());
    wxString text;
    // After each failure, a good request starts clean: no error, status 200 and no header left
    // from the failed answer.
    for (const char* failing : {"/cut", "/gone"}) {
        SCOPED_TRACE(failing);
        EXPECT_FALSE(client.getText(text, failing, wxConvUTF8));
        ASSERT_TRUE(client.getText(text, "/ok", wxConvUTF8));
        EXPECT_EQ(text, "fine");
        EXPECT_FALSE(client.isError());
        EXPECT_EQ(client.errorText(), "");
        EXPECT_EQ(client.GetResponse(), 200);
        EXPECT_EQ(client.GetHeader("X-Bad"), "");
    }
    EXPECT_FALSE(client.getText(text, "/cut", wxConvUTF8));
    EXPECT_EQ(client.GetResponse(), 200); // the cut answer's own status
    EXPECT_FALSE(client.getText(text, "/gone", wxConvUTF8));
    EXPECT_EQ(client.GetResponse(), 404);
    // A client given another host goes there, and back; the headers of the
    // failed request are not sent with the next one.
    client.setHost(wxString::Format("127.0.0.1:%d", closedPort()));
    client.SetHeader("Referer", "http://127.0.0.1/");
    EXPECT_FALSE(client.getText(text, "/ok", wxConvUTF8));
    // A refused connection names the new host.
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::ConnectText, client.host(), WebFailure::Refused));
    // The Referer set before the failed request is gone after it, and the next request does not
    // send it.
    EXPECT_EQ(client.GetHeader("Referer"), "");
    client.setHost(host());
    // Cleared so that the single recorded request is the one after the failure.
    server.clearRequests();
    EXPECT_TRUE(client.getText(text, "/ok", wxConvUTF8));
    EXPECT_EQ(client.errorText(), "");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Referer"));
}

TEST_F(HttpClientTest, StopFromATimerEndsADelayedRequestAtOnce)
{
    server.route("/slow", WebTestServer::Answer().delay(30).body("late"));
    // 100 bytes of a promised 1000 arrive and the rest stalls for 30 s, so stop() must also end a
    // wait inside the body.
    server.route("/slowbody", WebTestServer::Answer().repeat("a", 100).contentLength("1000").stall(30));
    WebConfig slow;
    // Sixty seconds, so only stop() can end the requests early.
    slow.setValue(WebConfig::TimeoutSeconds, "60");
    ScopedWebConfig config(slow);

    // The window's loop, which the socket keeps running while it waits.
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (const char* path : {"/slow", "/slowbody"}) {
        SCOPED_TRACE(path);
        HttpClient client(host());
        wxTimer timer;
        int ticks = 0;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ++ticks;
            client.stop();
        });
        // Fires 200 ms into the wait. The socket's wait runs the active loop, which delivers the
        // tick.
        timer.StartOnce(200);
        wxStopWatch watch;
        wxString text = "unchanged";
        EXPECT_FALSE(client.getText(text, path, wxConvUTF8));
        EXPECT_LT(watch.Time(), 5000); // the answer would come after 30 s
        // The timer fires once, and the client stops at that tick.
        EXPECT_EQ(ticks, 1);
        EXPECT_TRUE(client.isStopped());
        // A stopped request reports StoppedText alone, without the host.
        EXPECT_EQ(client.errorText(), HttpClient::StoppedText);
        EXPECT_EQ(text, "unchanged");
    }
}

TEST_F(HttpClientTest, ASecondRequestDuringTheWaitFailsAndTheFirstGoesOn)
{
    // The first answer waits half a second. The timer fires 100 ms into that wait and starts a
    // second request on the same client.
    server.route("/slow", WebTestServer::Answer().delay(0.5).body("first"));
    server.route("/other", WebTestServer::Answer().body("second"));
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    HttpClient client(host());
    wxTimer timer;
    bool nestedOk = true;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxString nested;
        nestedOk = client.getText(nested, "/other", wxConvUTF8);
    });
    timer.StartOnce(100);
    wxString text;
    EXPECT_TRUE(client.getText(text, "/slow", wxConvUTF8));
    EXPECT_EQ(text, "first");
    // The nested request is refused, and the outer one still completes with its own body.
    EXPECT_FALSE(nestedOk);
}

TEST_F(HttpClientTest, XmlAnswers)
{
    server.route("/release", WebTestServer::Answer().bodyFile("web/answers/release.xml"));
    server.route("/empty", WebTestServer::Answer().body(""));
    server.route("/html", WebTestServer::Answer().body("<html><body>unclosed"));
    server.route("/gone", WebTestServer::Answer().status(404));
    HttpClient client(host());
    wxXmlDocument document;
    ASSERT_TRUE(client.getXml(document, "/release"));
    ASSERT_TRUE(document.GetRoot());
    EXPECT_EQ(document.GetRoot()->GetName(), "release");
    // The first child's content checks that ö and the en dash survive parsing.
    EXPECT_EQ(document.GetRoot()->GetChildren()->GetNodeContent(), wxString::FromUTF8("Björk – Homogenic"));
    // An empty body and unclosed HTML are read whole but fail to parse.
    for (const char* path : {"/empty", "/html"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(client.getXml(document, path));
        EXPECT_EQ(client.errorText(), named(HttpClient::ParseText));
    }
    EXPECT_FALSE(client.getXml(document, "/gone"));
    // A status error is reported as such, not as a parse failure.
    EXPECT_EQ(client.errorText(), named(HttpClient::DataText, WebFailure(WebFailure::Status, 404)));
}

// Wide XML answers as large as the XML bound lets through, plain and as gzip
// that the request asked for, are read whole, in moments (the attributes and
// the texts took minutes).
TEST_F(HttpClientTest, WideXmlAnswersAreReadInLinearTime)
{
    // Each wide answer comes plain and as gzip that the request asked for, typed text/xml. Each
    // read is held to three seconds, and sizeRead must equal c.size(), so the whole document was
    // read.
    for (const WideAnswer& c : wideAnswers({"<r", "<t>", "</t>", "</r>"}, HttpClient::MaxXmlBytes)) {
        for (const char* encoding : {"", "gzip"}) {
            SCOPED_TRACE(std::string(c.name) + " " + encoding);
            WebTestServer::Answer answer = WebTestServer::Answer().header("Content-Type", "text/xml").body(c.body);
            if (*encoding)
                answer.encoding(encoding);
            server.route("/wide", answer);
            HttpClient client(host());
            if (*encoding)
                client.SetHeader("Accept-Encoding", encoding);
            wxXmlDocument document;
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(client.getXml(document, "/wide")) << client.errorText();
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
            const wxXmlNode* root = document.GetRoot();
            ASSERT_TRUE(root);
            EXPECT_EQ(sizeRead(root, c), c.size());
        }
    }
}

TEST_F(HttpClientTest, PictureChecks)
{
    // The picture bound is in bytes; pngOfSize(limit) meets it exactly.
    const std::size_t limit = HttpClient::MaxPictureSize;
    // size stays -1 where the body is refused before it is counted: one byte over the bound, or a
    // length that is missing or no number, which makes the answer Unreadable. PNG bytes under a
    // jpeg type, with a parameter or in capitals, count 100 and then fail as PictureFormatText.
    // '<html>' counts 6 bytes and fails as PictureIncorrectText. A body cut at 500 of 1000 reports
    // 1000.
    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        wxString error;
        int size; // what *size holds afterwards (-1: unchanged)
        const char* contentType;
    } cases[] = {
        {"png", WebTestServer::Answer().bodyFile("web/answers/cover.png").header("Content-Type", "image/png"), "", 156,
         "image/png"},
        {"at the limit", WebTestServer::Answer().bodyBytes(pngOfSize(limit)).header("Content-Type", "image/png"), "",
         int(limit), "image/png"},
        {"one over", WebTestServer::Answer().bodyBytes(pngOfSize(limit + 1)).header("Content-Type", "image/png"),
         HttpClient::PictureTooBigText, -1, ""},
        // A length that is not a number makes no HTTP answer.
        {"length not a number",
         WebTestServer::Answer().bodyBytes(pngOfSize(100)).header("Content-Type", "image/png").contentLength("abc"),
         named(HttpClient::DataText, WebFailure::Unreadable), -1, ""},
        {"length not a number, body too big",
         WebTestServer::Answer().repeat("a", 4LL << 30).header("Content-Type", "image/png").contentLength("many"),
         named(HttpClient::DataText, WebFailure::Unreadable), -1, ""},
        {"no length",
         WebTestServer::Answer().bodyBytes(pngOfSize(100)).header("Content-Type", "image/png").contentLength("none"),
         named(HttpClient::DataText, WebFailure::Unreadable), -1, ""},
        {"type with a parameter",
         WebTestServer::Answer().bodyBytes(pngOfSize(100)).header("Content-Type", "image/jpeg; q=1"),
         HttpClient::PictureFormatText, 100, "image/jpeg; q=1"},
        {"type in capitals", WebTestServer::Answer().bodyBytes(pngOfSize(100)).header("Content-Type", "IMAGE/JPEG"),
         HttpClient::PictureFormatText, 100, "IMAGE/JPEG"},
        {"not a picture", WebTestServer::Answer().body("<html>").header("Content-Type", "image/jpeg"),
         HttpClient::PictureIncorrectText, 6, "image/jpeg"},
        {"cut", WebTestServer::Answer().bodyBytes(pngOfSize(1000)).header("Content-Type", "image/png").closeAfter(500),
         named(HttpClient::DataText, WebFailure::Unreadable), 1000, "image/png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/picture", c.answer);
        HttpClient client(host());
        Cover picture;
        wxString contentType;
        int size = -1;
        const bool ok = client.getImage(picture, "/picture", contentType, &size);
        EXPECT_EQ(client.errorText(), c.error);
        // The error text decides the outcome: it is empty exactly when getImage returns true.
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(contentType, c.contentType);
        if (ok) {
            // Both successful cases are PNG files 8 pixels wide.
            EXPECT_EQ(picture.mimeType(), "image/png");
            ASSERT_TRUE(picture.image());
            EXPECT_EQ(picture.image()->width(), 8);
        }
    }
}

TEST_F(HttpClientTest, TheSizeIsOptional)
{
    server.route("/p", WebTestServer::Answer().bodyFile("web/answers/cover.png").header("Content-Type", "image/png"));
    HttpClient client(host());
    Cover picture;
    wxString contentType;
    // The size pointer may be left out.
    EXPECT_TRUE(client.getImage(picture, "/p", contentType));
}

TEST_F(HttpClientTest, TheTimeOutComesFromTheWebSettings)
{
    // 2.5 s is past the fixture's two seconds but within the five set here, so the timeout comes
    // from the settings in force when the request runs.
    server.route("/slow", WebTestServer::Answer().delay(2.5).body("late"));
    WebConfig patient;
    patient.setValue(WebConfig::TimeoutSeconds, "5");
    ScopedWebConfig config(patient);
    wxString text;
    EXPECT_EQ(fetchText("/slow", &text), "");
    EXPECT_EQ(text, "late");
}

} // namespace

namespace {

TEST_F(HttpClientTest, TheTimeOutIsTheDeadlineOfTheWholeRequest)
{
    // One byte a second: every single wait is short, the request is not. (Each
    // kind of answer ends at the deadline; how soon is the benchmark's to say.)
    server.route("/drip", WebTestServer::Answer().body(std::string(40, 'x')).drip(1000));
    server.route("/drip.png",
                 WebTestServer::Answer().bodyBytes(pngOfSize(40)).header("Content-Type", "image/png").drip(1000));
    wxString text = "unchanged";
    EXPECT_EQ(fetchText("/drip", &text), named(HttpClient::TimeoutText, WebFailure::TimedOut));
    HttpClient client(host());
    wxXmlDocument document;
    EXPECT_FALSE(client.getXml(document, "/drip"));
    EXPECT_EQ(client.errorText(), named(HttpClient::TimeoutText, WebFailure::TimedOut));
    Cover picture;
    wxString contentType;
    // A picture fetch meets the same deadline and reports the same text.
    EXPECT_FALSE(client.getImage(picture, "/drip.png", contentType));
    EXPECT_EQ(client.errorText(), named(HttpClient::TimeoutText, WebFailure::TimedOut));
}

} // namespace
