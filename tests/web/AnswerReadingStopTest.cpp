// The reading of an answer (the XML of the clients, the MusicBrainz library's
// parse) runs on the transfer's worker: the waiting thread goes on with its
// events, a stop during the reading ends the request at once, and what the
// worker still reads is dropped without touching the client.
#include "web/HttpClient.h"
#include "web/MusicBrainzRequest.h"
#include "web/WebConfig.h"
#include "web/WebTransfer.h"

#include "StopDuring.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <musicbrainz5/Disc.h>
#include <musicbrainz5/Metadata.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

const char* const Release = "<?xml version='1.0' encoding='UTF-8'?><release><title>Homogenic</title></release>";
const char* const Metadata = "<?xml version='1.0' encoding='UTF-8'?>"
                             "<metadata xmlns='http://musicbrainz.org/ns/mmd-2.0#'><disc id='d1'>"
                             "<release-list count='0'/></disc></metadata>";

// Every reading of an answer starts late while it lives.
class ReadingPause {
public:
    explicit ReadingPause(int ms) { WebTransfer::SetReadingPause(ms); }
    ~ReadingPause() { WebTransfer::SetReadingPause(0); }
};

// Waits, without events, until the readings started reach count (at most
// a few seconds).
bool readingsReach(int count)
{
    for (int i = 0; i < 500 && WebTransfer::ReadingsStarted() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return WebTransfer::ReadingsStarted() >= count;
}

// Waits until no worker reads an answer any more (at most ten seconds).
bool readingsEnd()
{
    return WebTransfer::WaitForReadings(std::chrono::seconds(10));
}

class AnswerReadingStopTest : public ::testing::Test {
protected:
    AnswerReadingStopTest()
    {
        unsetenv("http_proxy");
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "20");
        config.setValue(WebConfig::MusicBrainzHost, server.host());
        m_config = std::make_unique<ScopedWebConfig>(config);
        server.route("/text", WebTestServer::Answer().header("Content-Type", "text/plain; charset=UTF-8").body("Björk"));
        server.route("/release", WebTestServer::Answer().body(Release));
        server.route("/ws/2/discid/*", WebTestServer::Answer().body(Metadata));
    }

    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    WebTestServer server;

private:
    std::unique_ptr<ScopedWebConfig> m_config;
};

// The two requests whose answers are read on the worker: each reads the
// answer once unhindered, and says whether it did.
struct Reading {
    const char* name;
    // Asks once; true when the answer was read.
    std::function<bool()> ask;
    // Stops the running request.
    std::function<void()> stop;
    // The request ended as stopped.
    std::function<bool()> stopped;
};

TEST_F(AnswerReadingStopTest, AStopWhileTheAnswerIsReadEndsTheRequestAtOnceAndTheNextOneReads)
{
    HttpClient http(wxString(server.host()));
    wxXmlDocument document;
    wxString text = "unchanged", contentType;
    MusicBrainzRequest request;
    MusicBrainzRequest::Outcome outcome = MusicBrainzRequest::Failed;
    const Reading readings[] = {
        {"text answer read as the caller asks",
         [&] {
             return http.getText(text, "/text", wxConvUTF8,
                                 [&contentType](const wxString&, const wxString& type) { contentType = type; });
         },
         [&] { http.stop(); },
         [&] { return http.isStopped() && http.errorText() == HttpClient::StoppedText && text == "unchanged"; }},
        {"XML answer", [&] { return http.getXml(document, "/release"); }, [&] { http.stop(); },
         [&] { return http.isStopped() && http.errorText() == HttpClient::StoppedText && !document.GetRoot(); }},
        {"MusicBrainz answer",
         [&] {
             outcome = request.run(wxString(server.host()), "Mivolt-1.0", "discid", "d1", {});
             return outcome == MusicBrainzRequest::Answered && request.metadata();
         },
         [&] { request.stop(); }, [&] { return outcome == MusicBrainzRequest::Stopped && !request.metadata(); }},
    };
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.name);
        server.clearRequests();
        bool readingWhenStopped = false;
        {
            ReadingPause pause(3000);
            const int before = WebTransfer::ReadingsStarted();
            bool asked = true;
            const long took = RunWithTimer(
                300,
                [&] {
                    readingWhenStopped = readingsReach(before + 1);
                    reading.stop();
                },
                [&] { asked = reading.ask(); });
            EXPECT_TRUE(readingWhenStopped) << "the answer was not being read at the stop";
            EXPECT_FALSE(asked);
            EXPECT_TRUE(reading.stopped());
            // The reading alone takes 3 s.
            EXPECT_LT(took, 2000);
            // Its result is dropped by the worker.
            EXPECT_TRUE(readingsEnd());
            EXPECT_TRUE(reading.stopped());
        }
        // The same client asks again and reads its answer.
        EXPECT_TRUE(reading.ask());
        EXPECT_EQ(server.requests().size(), 2u);
    }
    EXPECT_EQ(text, wxString::FromUTF8("Björk"));
    EXPECT_EQ(contentType, "text/plain; charset=UTF-8");
    EXPECT_EQ(document.GetRoot()->GetName(), "release");
    EXPECT_EQ(document.GetRoot()->GetChildren()->GetNodeContent(), "Homogenic");
    ASSERT_TRUE(request.metadata());
    ASSERT_TRUE(request.metadata()->Disc());
    EXPECT_EQ(request.metadata()->Disc()->ID(), "d1");
}

// A client deleted from a handler while its answer is read (its owner went)
// is deleted when the wait ends; the worker drops the reading into state of
// its own (the sanitizer build sees any use of the client).
TEST_F(AnswerReadingStopTest, AClientDestroyedWhileItsAnswerIsReadIsGoneAtOnce)
{
    const int before = WebTransfer::ReadingsStarted();
    ReadingPause pause(1000);
    auto* http = new HttpClient(wxString(server.host()));
    wxXmlDocument document;
    bool asked = true;
    const long took = RunWithTimer(
        100,
        [&] {
            EXPECT_TRUE(readingsReach(before + 1));
            http->Destroy();
        },
        [&] { asked = http->getXml(document, "/release"); });
    EXPECT_FALSE(asked);
    EXPECT_LT(took, 800);
    EXPECT_TRUE(readingsEnd());
    EXPECT_FALSE(document.GetRoot());
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
