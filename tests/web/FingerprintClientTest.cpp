/*
 * Tests the fingerprint clients end to end against a local web test server and small shell scripts
 * that stand in for the fingerprint and last.fm tools. The AcoustID client runs the configured
 * tool on a file, reads its DURATION and FINGERPRINT lines, sends one GET to the lookup path and
 * parses the XML answer, keeping fingerprints and matches in per-file caches. The last.fm client
 * runs its own tool and parses the XML it prints, and the common client tries last.fm first and
 * then AcoustID. The fixture puts a fake clock into the process-wide request spacing and replaces
 * the web settings through configure. Each test loads the open folder after configuring, and it
 * constructs a client after those steps except where it reconfigures on purpose.
 */
#include "core/PerFileCache.h"
#include "web/AcousticIdClient.h"
#include "web/CommonFpClient.h"
#include "web/HttpClient.h"
#include "web/LastfmClient.h"
#include "web/RequestSpacing.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"

#include "../core/EditingFixture.h"
#include "FakeTool.h"
#include "ToneMp3.h"
#include "HostileAnswers.h"
#include "NestedAnswers.h"
#include "WebTestServer.h"
#include "StopDuring.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::writeTool;

// The real fpcalc is only needed by the first test, which skips when it is absent; the other tests
// pass a script to configure instead.
const char* const Fpcalc = "/usr/bin/fpcalc";
// lookups() keeps only the requests whose request line starts with "GET " and this path.
const std::string Lookup = "/v2/lookup";

// An AcoustID answer with one result of one recording, release, medium and
// track.
std::string answerOf(const std::string& title, const std::string& artist, const std::string& release)
{
    // One result holding one recording, release, medium and track, with fixed ids recording-1 and
    // acoustid-1, so tests can expect those as recordingId and acoustId.
    return "<?xml version='1.0' encoding='UTF-8'?><response><status>ok</status><results><result>"
           "<recordings><recording><releases><release><mediums><medium><position>1</position><tracks>"
           "<track><artists><artist><id>a-1</id><name>" +
           artist + "</name></artist></artists><id>track-1</id><position>2</position><title>" + title +
           "</title></track></tracks></medium></mediums><id>" + release +
           "</id></release></releases><id>recording-1</id></recording></recordings>"
           "<id>acoustid-1</id><score>0.97</score></result></results></response>";
}

// Parses XML from memory, so the table tests can give parseAnswer a document without going through
// the server.
bool load(wxXmlDocument& document, const std::string& xml)
{
    wxMemoryInputStream input(xml.data(), xml.size());
    // Returns Load's success; the table tests assert on it, so a case with malformed XML stops
    // there instead of being read as a non-match.
    return document.Load(input, "UTF-8");
}

// Time that moves only when the slot sleeps.
class FakeClock : public TickClock {
public:
    // Starts at a nonzero tick, and tests move time forward by adding to now themselves.
    std::uint32_t now = 100000;
    // Counts calls, not milliseconds: with the 340 ms interval, a full wait in the spacing test
    // comes to 4 calls.
    int sleeps = 0;
    std::uint32_t ticks() override { return now; }
    void sleep(int ms) override
    {
        ++sleeps;
        // Moving now forward by each sleep lets the waiting code see its wait pass on a clock that
        // does not run by itself.
        now += std::uint32_t(ms);
    }
};

class FingerprintClientTest : public EditingTest {
protected:
    FingerprintClientTest()
    {
        // The spacing slot is shared by the whole process, so the fake clock goes in first and the
        // reset drops any earlier test's last request, which would otherwise make the first lookup
        // here wait.
        AcousticIdClient::Spacing().setClock(&clock);
        AcousticIdClient::Spacing().reset();
        // The last.fm tool path names a file that is never written, so last.fm stays absent unless
        // a test configures a tool.
        configure(Fpcalc, tools.path("no-lastfm-tool"));
    }
    ~FingerprintClientTest() override
    {
        // Clears the pointer to this fixture's clock so the shared slot is not left pointing at a
        // destroyed member after the test.
        AcousticIdClient::Spacing().setClock(nullptr);
        AcousticIdClient::Spacing().reset();
    }

    void configure(const std::string& fingerprintTool, const std::string& lastfmTool)
    {
        // A fresh config each time: a 3 s time-out, the local server as AcoustID host, and the key
        // that shows up as client=TestKey9 in the lookup line.
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "3");
        config.setValue(WebConfig::AcoustIdHost, server.host());
        config.setValue(WebConfig::AcoustIdKey, "TestKey9");
        config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(fingerprintTool));
        config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(lastfmTool));
        // Resetting first destroys the old scoped config before the new one is built, so only one
        // of the fixture's ScopedWebConfig objects exists at a time.
        m_config.reset();
        m_config = std::make_unique<ScopedWebConfig>(config);
    }

    // Files of distinct tunes, loaded as the open folder.
    void putTunes(const std::vector<std::string>& names)
    {
        // Each file gets its own seed, which gives distinct tunes; the first test relies on this
        // to get different fingerprints for a.mp3 and b.mp3.
        std::uint32_t seed = 1;
        for (const std::string& name : names)
            put(name, fixture::toneFrames(seed++, 460));
        // Loading the folder empties the per-file caches, as LoadingAFolderEmptiesTheCaches
        // checks, so every test starts without cached answers.
        load(Id3v2Tag);
    }

    // A fingerprint tool that notes each run in a log file and prints what
    // fpcalc prints for a file of a fixed duration.
    std::string countingTool(const std::string& output)
    {
        // printf turns the "\n" escapes of output into line breaks. The exit status is 3, yet
        // lookups with this tool succeed, so the client uses the printed values despite a nonzero
        // exit. output sits inside single quotes and must hold none.
        return writeTool(tools, "counting-fpcalc",
                         "echo \"$1\" >> '" + runLog() + "'\nprintf '" + output + "'\nexit 3");
    }
    std::string runLog() const { return tools.path("runs.log"); }
    int runs() const
    {
        // One line per run, since the script appends its first argument; 0 when no run has created
        // the log yet.
        const std::string log = tools.path("runs.log");
        if (!wxFileExists(wxString::FromUTF8(log)))
            return 0;
        const fixture::Bytes bytes = fixture::readFile(log);
        return int(std::count(bytes.begin(), bytes.end(), '\n'));
    }

    std::vector<WebTestServer::Request> lookups() const
    {
        std::vector<WebTestServer::Request> result;
        // rfind with position 0 only looks for a match at the start, so this is a prefix test on
        // the request line.
        for (const auto& r : server.requests())
            if (r.line.rfind("GET " + Lookup, 0) == 0)
                result.push_back(r);
        return result;
    }

    // identify(fnum) of client with Stop pressed 300 ms into it, from a timer
    // of a running event loop as the wait display's button would; false when
    // identify did not return within 5 s.
    static bool identifyStoppedAfter300Ms(FpClient& client, int fnum, bool& identified)
    {
        // Compares RunWithTimer's result with 5000 ms; identified is written only if identify
        // returns inside that lambda.
        return RunWithTimer(300, [&] { client.stop(); }, [&] { identified = client.identify(fnum); }) < 5000;
    }

    FakeClock clock;
    fixture::TempDir tools;
    WebTestServer server;
    std::unique_ptr<ScopedWebConfig> m_config;
};

TEST_F(FingerprintClientTest, TheRealToolFingerprintsGeneratedAudioAndTheServiceNamesTheTrack)
{
    // Only this test needs the real tool; the others use scripts.
    if (!wxFileExists(Fpcalc))
        GTEST_SKIP() << "fpcalc is not installed";
    putTunes({"a.mp3", "b.mp3"});
    server.route(Lookup, WebTestServer::Answer().body(answerOf("Tone Song", "The Tones", "release-a")));

    AcousticIdClient client;
    // On failure the message shows the client's error text.
    ASSERT_TRUE(client.identify(0)) << client.errorText();
    EXPECT_EQ(client.title(), "Tone Song");
    EXPECT_EQ(client.artist(), "The Tones");
    EXPECT_EQ(client.releaseId(), "release-a");
    EXPECT_EQ(client.recordingId(), "recording-1");
    EXPECT_EQ(client.acoustId(), "acoustid-1");
    EXPECT_EQ(client.errorText(), "");

    // The request carries what fpcalc gives for the file, percent-encoded.
    const fixture::Fingerprint real = fixture::fpcalc(dir.path("a.mp3"));
    // Converted to wxString so they can be passed to LookupPath and UrlEncode, which build the
    // expected request.
    const wxString duration = real.duration, fingerprint = real.fingerprint;
    ASSERT_FALSE(fingerprint.empty());
    // The request must carry exactly what fpcalc prints for this generated tune.
    EXPECT_EQ(duration, "11");
    ASSERT_EQ(lookups().size(), 1u);
    EXPECT_EQ(lookups()[0].line,
              ("GET " + AcousticIdClient::LookupPath("TestKey9", duration, fingerprint) + " HTTP/1.0").ToStdString());
    // Fixes the parameter order: format, client key, duration, meta list, then the encoded
    // fingerprint followed by the space before HTTP/1.0.
    EXPECT_NE(lookups()[0].line.find("/v2/lookup?format=xml&client=TestKey9&duration=11&meta=recordings+recordingids+"
                                     "releases+releaseids+tracks+puids&fingerprint=" +
                                     UrlEncode(fingerprint).ToStdString() + " "),
              std::string::npos);
    // Slot 1 of the fingerprint cache entry holds the fingerprint; the match cache entry holds
    // title, artist and release.
    EXPECT_EQ((*AidFingerprintCache::Instance())[0][1], fingerprint);
    EXPECT_EQ((*AidCache::Instance())[0], (AidCache::Entry{"Tone Song", "The Tones", "release-a"}));

    // Another tune fingerprints differently; the request waits for its slot.
    ASSERT_TRUE(client.identify(1));
    ASSERT_EQ(lookups().size(), 2u);
    EXPECT_NE((*AidFingerprintCache::Instance())[1][1], fingerprint);
    // No fake time passed between the two lookups, so the second one had to sleep for its slot.
    EXPECT_GT(clock.sleeps, 0);

    // A second identify of a file answers from the cache: no tool, no request.
    ASSERT_TRUE(client.identify(0));
    EXPECT_EQ(client.title(), "Tone Song");
    EXPECT_EQ(client.releaseId(), "release-a");
    // Still two requests: the cached match answered without running the tool or asking the server.
    EXPECT_EQ(lookups().size(), 2u);
}

TEST_F(FingerprintClientTest, RequestsOfTwoFilesAreSpacedBy340MsAndTheFirstDoesNotWait)
{
    // The tool prints AQAAx-y_z, a fingerprint with '-' and '_', to check its encoding at the end.
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAAx-y_z\\n"), tools.path("none"));
    putTunes({"a.mp3", "b.mp3", "c.mp3"});
    server.route(Lookup, WebTestServer::Answer().body(answerOf("T", "A", "r")));
    EXPECT_EQ(AcousticIdClient::Spacing().interval(), 340u);
    AcousticIdClient client;
    ASSERT_TRUE(client.identify(0));
    EXPECT_EQ(clock.sleeps, 0);
    // At now 100000 the previous request was 0 ms ago, so the slot waits the whole 340 ms, which
    // comes to 4 sleeps.
    ASSERT_TRUE(client.identify(1)); // no fake time passed: the full wait
    EXPECT_EQ(clock.sleeps, 4);
    clock.sleeps = 0;
    // 1000 ms is well past the 340 ms interval, so the next lookup goes out at once.
    clock.now += 1000;
    ASSERT_TRUE(client.identify(2)); // long after: no wait
    EXPECT_EQ(clock.sleeps, 0);
    // The slot is the process's: a second client waits as well.
    AcousticIdClient other;
    // Emptying the match cache for 3 files makes file 0 be looked up again instead of answered
    // from the cache.
    AidCache::Reset(3);
    ASSERT_TRUE(other.identify(0));
    // This request comes right after the one for file 2 with no fake time in between, so the other
    // client waits the full slot too.
    EXPECT_EQ(clock.sleeps, 4);
    EXPECT_EQ(lookups().size(), 4u);
    EXPECT_NE(lookups()[0].line.find("&duration=11&"), std::string::npos);
    // '-' and '_' go out escaped as %2D and %5F.
    EXPECT_NE(lookups()[0].line.find("&fingerprint=AQAAx%2Dy%5Fz "), std::string::npos);
}

TEST_F(FingerprintClientTest, AFailedLookUpKeepsTheFingerprintAndReportsTheTransport)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAAabc\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    AcousticIdClient client;
    server.route(Lookup, WebTestServer::Answer().status(404));
    EXPECT_FALSE(client.identify(0));
    EXPECT_FALSE(client.errorText().empty());
    // The tool ran once, and its fingerprint was kept although the lookup failed.
    EXPECT_EQ(runs(), 1);

    // Once the service answers, the cached fingerprint goes out again
    // without running the tool.
    server.route(Lookup, WebTestServer::Answer().body(answerOf("Found", "Band", "rel")));
    ASSERT_TRUE(client.identify(0));
    EXPECT_EQ(client.errorText(), "");
    EXPECT_EQ(client.title(), "Found");
    // Still one run: the second lookup used the cached fingerprint.
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(lookups().size(), 2u);

    // Nobody listening: the transport's text.
    WebConfig config = WebConfig::Get();
    // Nothing listens on port 1 of the loopback address, so the connection is refused.
    config.setValue(WebConfig::AcoustIdHost, "127.0.0.1:1");
    ScopedWebConfig closed(config);
    AcousticIdClient unreachable;
    // Empties the match cache for the one file so the unreachable host is actually asked.
    AidCache::Reset(1);
    EXPECT_FALSE(unreachable.identify(0));
    // The error text is the transport's connect text followed by host and reason in parentheses.
    EXPECT_EQ(unreachable.errorText(), HttpClient::ConnectText + " (127.0.0.1:1: connection refused)");
    EXPECT_EQ(unreachable.releaseId(), "");
}

TEST_F(FingerprintClientTest, ToolOutputWithoutBothValuesFailsSilentlyWithoutARequest)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"duration only", "echo DURATION=11; exit 0"},
        {"fingerprint only", "echo FINGERPRINT=AQAA"},
        {"empty values", "echo DURATION=; echo FINGERPRINT="},
        {"unreadable file", "echo 'ERROR: Could not open the input file' >&2; exit 2"},
        {"output past the bound", "echo DURATION=11; exec yes FINGERPRINT=AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
    };
    putTunes({"a.mp3"});
    server.route(Lookup, WebTestServer::Answer().body(answerOf("T", "A", "r")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same script, and configure makes the next client use it.
        configure(writeTool(tools, "tool", c.body), tools.path("none"));
        AcousticIdClient client;
        EXPECT_FALSE(client.identify(0));
        EXPECT_EQ(client.errorText(), "");
        // Holds over the whole loop, since no case may send a request.
        EXPECT_TRUE(server.requests().empty());
    }
    // No tool at all.
    configure(tools.path("absent-fpcalc"), tools.path("none"));
    AcousticIdClient client;
    EXPECT_FALSE(client.identify(0));
    EXPECT_EQ(client.errorText(), "");
}

TEST_F(FingerprintClientTest, ThePathReachesTheToolUnchangedWhateverItHolds)
{
    // Logs the argument count and the first argument, then prints a valid pair so the lookup
    // succeeds.
    const std::string tool = writeTool(tools, "args", "printf '%s\\n' \"$#\" \"$1\" >> '" + tools.path("args.log") +
                                                          "'; echo DURATION=1; echo FINGERPRINT=AQAA");
    configure(tool, tools.path("none"));
    // A name starting with '-' and one with quotes, $( ) and backticks: the log shows whether the
    // shell split, expanded or read either one as an option.
    const std::vector<std::string> names = {"-length 1.mp3", "it's \"odd\" $(x) `y`.mp3"};
    putTunes(names);
    server.route(Lookup, WebTestServer::Answer().body(answerOf("T", "A", "r")));
    AcousticIdClient client;
    std::string expected;
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(client.identify(f));
        // Each run must log exactly one argument, the file's full path as UTF-8.
        expected += "1\n" + changer->filePath(f).utf8_string() + "\n";
    }
    const fixture::Bytes log = fixture::readFile(tools.path("args.log"));
    EXPECT_EQ(std::string(log.begin(), log.end()), expected);
    // The path reaches the tool in full, with the folder in front of "-length 1.mp3" and its space
    // kept.
    EXPECT_NE(expected.find("/-length 1.mp3\n"), std::string::npos);
}

// Answers of the service and what they identify: the first titled track,
// with the identifiers of the elements that hold it.
TEST(AcoustIdAnswer, TheFirstTitledTrackAndTheIdentifiersAroundIt)
{
    struct Case {
        const char* name;
        std::string xml;
        bool match;
        // What a match gives; a case without a match leaves them out.
        std::string title{}, artist{}, release{}, recording{}, acoustId{};
    };
    // Shared start and end of the hand-built answers; only the cases that spell out their own XML
    // leave them out.
    const std::string head = "<response><status>ok</status><results>";
    const std::string tail = "</results></response>";
    // Wraps a track's inner XML in the mediums, medium and tracks levels that a release holds.
    auto track = [](const std::string& inner) {
        return "<mediums><medium><tracks><track>" + inner + "</track></tracks></medium></mediums>";
    };
    // The cases show the rules: the first track with a non-empty title wins, searched through
    // results, recordings and releases in order. The ids come from the result, recording and
    // release around that track and are empty where that element has none. The artist is the first
    // named artist of that track, and only a medium's first tracks list is searched.
    const std::vector<Case> cases = {
        {"a full answer", answerOf("Song", "Band", "rel-1"), true, "Song", "Band", "rel-1", "recording-1", "acoustid-1"},
        {"status not ok", "<response><status>error</status><results><result><recordings><recording><releases>"
                          "<release>" + track("<title>X</title>") + "</release></releases></recording></recordings>"
                          "</result></results></response>",
         false},
        {"another root", "<answer><status>ok</status></answer>", false},
        {"no results", "<response><status>ok</status></response>", false},
        {"recordings without releases, then a titled track in the second result",
         head + "<result><id>aid-1</id><recordings><recording><id>rec-1</id></recording></recordings></result>"
                "<result><id>aid-2</id><recordings><recording><id>rec-2</id><releases><release><id>rel-2</id>" +
             track("<title>Second</title>") + "</release></releases></recording></recordings></result>" + tail,
         true, "Second", "", "rel-2", "rec-2", "aid-2"},
        {"releases with identifiers but no titled track leave no release behind",
         head + "<result><recordings><recording><id>rec-1</id><releases><release><id>rel-1</id>" +
             track("<title></title><artists><artist><name>Ghost</name></artist></artists>") +
             "</release><release><id>rel-2</id></release></releases></recording></recordings></result>" + tail,
         false},
        {"a matching release without an identifier is not given the one before",
         head + "<result><recordings><recording><releases><release><id>rel-1</id>" + track("<position>1</position>") +
             "</release><release>" + track("<title>Here</title>") +
             "</release></releases></recording></recordings></result>" + tail,
         true, "Here", "", "", "", ""},
        {"the first artist with a name; a track's artist is its own",
         head + "<result><recordings><recording><releases><release><id>r</id><mediums><medium><tracks>"
                "<track><artists><artist><name>Other</name></artist></artists></track>"
                "<track><artists><artist><name></name></artist><artist><name>Second</name></artist></artists>"
                "<title>T</title></track></tracks></medium></mediums></release></releases></recording>"
                "</recordings></result>" + tail,
         true, "T", "Second", "r", "", ""},
        {"only a medium's first track list counts",
         head + "<result><recordings><recording><releases><release><id>r</id><mediums><medium><tracks/>"
                "<tracks><track><title>Later</title></track></tracks></medium></mediums></release></releases>"
                "</recording></recordings></result>" + tail,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument document;
        ASSERT_TRUE(load(document, c.xml));
        AcousticIdClient client;
        // parseAnswer is called straight on the document, with no tool or server. After a
        // non-match every accessor must be empty, which also covers the release id of an earlier
        // release.
        EXPECT_EQ(client.parseAnswer(document), c.match);
        EXPECT_EQ(client.title(), wxString::FromUTF8(c.title));
        EXPECT_EQ(client.artist(), wxString::FromUTF8(c.artist));
        EXPECT_EQ(client.releaseId(), wxString::FromUTF8(c.release));
        EXPECT_EQ(client.recordingId(), wxString::FromUTF8(c.recording));
        EXPECT_EQ(client.acoustId(), wxString::FromUTF8(c.acoustId));
    }
}

TEST_F(FingerprintClientTest, AnAnswerWithoutAMatchFailsWithoutErrorTextOrRelease)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    // The release has an id but holds no track, so there is no titled track to match.
    server.route(Lookup, WebTestServer::Answer().body(
                             "<response><status>ok</status><results><result><recordings><recording><releases>"
                             "<release><id>rel-x</id></release></releases></recording></recordings></result>"
                             "</results></response>"));
    AcousticIdClient client;
    EXPECT_FALSE(client.identify(0));
    EXPECT_EQ(client.errorText(), "");
    EXPECT_EQ(client.releaseId(), "");
    // The cached title for file 0 stays empty after a lookup that found nothing.
    EXPECT_EQ((*AidCache::Instance())[0][0], "");
}

TEST_F(FingerprintClientTest, StopEndsAWaitingLookUp)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    // The answer is held back far beyond the 3 s time-out, so only Stop can end the wait within
    // the 5 s limit.
    server.route(Lookup, WebTestServer::Answer().delay(10).body(answerOf("T", "A", "r")));
    AcousticIdClient client;
    bool identified = true;
    EXPECT_TRUE(identifyStoppedAfter300Ms(client, 0, identified));
    EXPECT_FALSE(identified);
    // A stopped lookup reports the stop text, not a time-out.
    EXPECT_EQ(client.errorText(), HttpClient::StoppedText);
}

TEST_F(FingerprintClientTest, StopEndsARunningFingerprintToolAndNothingIsAsked)
{
    // exec makes sleep replace the shell, so ending the tool's process ends the sleep itself.
    configure(writeTool(tools, "slow", "exec sleep 30"), tools.path("none"));
    putTunes({"a.mp3"});
    AcousticIdClient client;
    bool identified = true;
    EXPECT_TRUE(identifyStoppedAfter300Ms(client, 0, identified));
    EXPECT_FALSE(identified);
    // Stopped while fingerprinting, so nothing was sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FingerprintClientTest, LoadingAFolderEmptiesTheCaches)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    server.route(Lookup, WebTestServer::Answer().body(answerOf("T", "A", "r")));
    AcousticIdClient client;
    ASSERT_TRUE(client.identify(0));
    // Writes into the last.fm cache by hand, to show that loading a folder empties that cache as
    // well.
    LastfmCache::Instance()->at(0)[0] = "from last.fm";
    ASSERT_TRUE(client.identify(0));
    // The second identify came from the cache, so the tool ran once.
    EXPECT_EQ(runs(), 1);

    load(Id3v2Tag);
    EXPECT_EQ(AidCache::Instance()->at(0)[0], "");
    EXPECT_EQ(AidFingerprintCache::Instance()->at(0)[1], "");
    EXPECT_EQ(LastfmCache::Instance()->at(0)[0], "");
    ASSERT_TRUE(client.identify(0));
    // After the reload the tool runs again and a second request goes out.
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(lookups().size(), 2u);
}

// ---------------------------------------------------------------- last.fm

std::string lfmTool(const fixture::TempDir& dir, const std::string& name, const std::string& answer)
{
    // Run with no arguments, the script prints a version line for the availability probe.
    // Otherwise it logs its argument and prints the answer through a quoted here-document, so $
    // and backticks in the answer are not expanded. The answer must have no line that is just END.
    return writeTool(dir, name,
                     "if [ $# -eq 0 ]; then echo 'lastfmfpclient 1.0 (test)'; exit 0; fi\n"
                     "echo \"$1\" >> '" + dir.path(name + ".log") + "'\ncat <<'END'\n" + answer + "\nEND");
}

TEST_F(FingerprintClientTest, TheLastfmToolsAnswerNamesTrackArtistAndPicture)
{
    // The first track's name is empty, so the second track is the match. Status "OK" here and "ok"
    // in the table test both count.
    const std::string tool = lfmTool(
        tools, "lastfm-ok",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><lfm status=\"OK\"><tracks>"
        "<track><name></name><artist><name>Nobody</name></artist></track>"
        "<track><name>Björk Song</name><artist><name>Björk</name><url>u</url></artist>"
        "<image size=\"small\">http://img.example/s.jpg</image><image size=\"large\">http://img.example/l.jpg</image>"
        "<image size=\"huge\">file:///etc/passwd</image><image size=\"mega\"></image></track><track><name>Later</name></track></tracks></lfm>");
    configure(tools.path("none"), tool);
    putTunes({"a.mp3"});
    LastfmClient client;
    ASSERT_TRUE(client.identify(0));
    EXPECT_EQ(client.title(), wxString::FromUTF8("Björk Song"));
    EXPECT_EQ(client.artist(), wxString::FromUTF8("Björk"));
    // Of the images, the large one is given; neither the file: URL under huge nor the empty mega
    // is taken.
    EXPECT_EQ(client.imageUrl(), "http://img.example/l.jpg");
    // last.fm gives no release id.
    EXPECT_EQ(client.releaseId(), "");
    EXPECT_EQ(client.errorText(), "");
    EXPECT_EQ(LastfmCache::Instance()->at(0),
              (LastfmCache::Entry{wxString::FromUTF8("Björk Song"), wxString::FromUTF8("Björk"),
                                  "http://img.example/l.jpg"}));
    ASSERT_TRUE(client.identify(0)); // from the cache
    EXPECT_EQ(client.imageUrl(), "http://img.example/l.jpg");
    const fixture::Bytes log = fixture::readFile(tools.path("lastfm-ok.log"));
    // The tool ran once, with the file's path: the second identify came from the cache.
    EXPECT_EQ(std::string(log.begin(), log.end()), changer->filePath(0).utf8_string() + "\n");
}

TEST(LastfmAnswer, OnlyAnOkAnswerWithANamedTrackMatches)
{
    struct Case {
        const char* name;
        std::string xml;
        bool match;
    };
    // A match needs the lfm root, status ok and a track with a non-empty name.
    const std::vector<Case> cases = {
        {"ok", "<lfm status=\"ok\"><tracks><track><name>A</name></track></tracks></lfm>", true},
        {"failed", "<lfm status=\"failed\"><tracks><track><name>A</name></track></tracks></lfm>", false},
        {"no status", "<lfm><tracks><track><name>A</name></track></tracks></lfm>", false},
        {"another root", "<x status=\"ok\"><tracks><track><name>A</name></track></tracks></x>", false},
        {"no named track", "<lfm status=\"ok\"><tracks><track><name/></track></tracks></lfm>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument document;
        ASSERT_TRUE(load(document, c.xml));
        LastfmClient client;
        EXPECT_EQ(client.parseAnswer(document), c.match);
        // The title is empty exactly when there was no match.
        EXPECT_EQ(client.title().empty(), !c.match);
    }
}

TEST_F(FingerprintClientTest, TheLastfmToolIsProbedOncePerSetting)
{
    const std::string tool = lfmTool(tools, "lastfm-probe", "<lfm status=\"failed\"/>");
    configure(Fpcalc, tool);
    EXPECT_TRUE(isLastfmClientAvailable());
    // Probed: even without the tool the answer stays for this setting.
    wxRemoveFile(wxString::FromUTF8(tool));
    EXPECT_TRUE(isLastfmClientAvailable());

    // A new tool setting is probed again.
    configure(Fpcalc, tools.path("absent"));
    EXPECT_FALSE(isLastfmClientAvailable());
    // A tool that prints something else is not the last.fm client.
    configure(Fpcalc, writeTool(tools, "impostor", "echo 'usage: something'"));
    EXPECT_FALSE(isLastfmClientAvailable());
}

// A silent service cost a batch the whole time-out once per file: within a
// batch it is asked once, every file then failing at once with its text; the
// next batch asks it again.
TEST_F(FingerprintClientTest, ABatchAsksASilentServiceOnce)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("none"));
    WebConfig config = WebConfig::Get();
    // A 1 s time-out against an answer held back 2.5 s, so the first lookup of the batch times
    // out.
    config.setValue(WebConfig::TimeoutSeconds, "1");
    ScopedWebConfig quick(config);
    putTunes({"a.mp3", "b.mp3", "c.mp3"});
    server.route(Lookup, WebTestServer::Answer().delay(2.5).body(answerOf("Late", "A", "rel")));
    CommonFpClient client;
    client.beginBatch();
    std::vector<wxString> texts;
    for (int fnum = 0; fnum < 3; ++fnum) {
        EXPECT_FALSE(client.identify(fnum));
        texts.push_back(client.errorText());
    }
    client.endBatch();
    // One request for three files: after the first failure the batch answers the other two without
    // asking.
    EXPECT_EQ(lookups().size(), 1u);
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], texts[0]);

    server.route(Lookup, WebTestServer::Answer().body(answerOf("Found", "A", "rel")));
    client.beginBatch();
    EXPECT_TRUE(client.identify(0));
    client.endBatch();
    // A new batch asks again, and this time the answer is found.
    EXPECT_EQ(lookups().size(), 2u);
}

TEST_F(FingerprintClientTest, TheCommonClientAsksAcoustIdWhenLastfmIsAbsentOrFails)
{
    // The last.fm tool path does not exist, so the common client goes straight to AcoustID.
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("absent-lastfm"));
    putTunes({"a.mp3", "b.mp3"});
    server.route(Lookup, WebTestServer::Answer().body(answerOf("From AcoustID", "A", "rel-a")));
    CommonFpClient common;
    ASSERT_TRUE(common.identify(0));
    EXPECT_EQ(common.title(), "From AcoustID");
    EXPECT_EQ(common.releaseId(), "rel-a");

    // last.fm present but finding nothing: AcoustID next, with its error text.
    const std::string failing = lfmTool(tools, "lastfm-fails", "<lfm status=\"failed\"/>");
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), failing);
    // last.fm finds nothing and AcoustID answers 503, so the whole lookup fails with AcoustID's
    // error text.
    server.route(Lookup, WebTestServer::Answer().status(503));
    EXPECT_FALSE(common.identify(1));
    EXPECT_FALSE(common.errorText().empty());
    EXPECT_EQ(common.releaseId(), "");
    const fixture::Bytes log = fixture::readFile(tools.path("lastfm-fails.log"));
    // The log shows that last.fm was run before AcoustID.
    EXPECT_FALSE(log.empty());

    // last.fm finding the track: its answer, and no request.
    const std::size_t requests = server.requests().size();
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"),
              lfmTool(tools, "lastfm-finds", "<lfm status=\"ok\"><tracks><track><name>From last.fm</name>"
                                             "<artist><name>B</name></artist></track></tracks></lfm>"));
    ASSERT_TRUE(common.identify(1));
    EXPECT_EQ(common.title(), "From last.fm");
    EXPECT_EQ(common.artist(), "B");
    EXPECT_EQ(common.releaseId(), "");
    // last.fm found the track, so AcoustID was not asked: the server's request count is unchanged.
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(FingerprintClientTest, StopDuringLastfmEndsTheWholeLookUp)
{
    const std::string slow = writeTool(tools, "lastfm-slow",
                                       "if [ $# -eq 0 ]; then echo lastfmfpclient; exit 0; fi\nexec sleep 30");
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), slow);
    putTunes({"a.mp3"});
    // Confirms the probe passes, so the common client takes the last.fm path first.
    ASSERT_TRUE(isLastfmClientAvailable());
    CommonFpClient common;
    bool identified = true;
    EXPECT_TRUE(identifyStoppedAfter300Ms(common, 0, identified));
    EXPECT_FALSE(identified);
    // The counting tool never ran, so the AcoustID step never started.
    EXPECT_EQ(runs(), 0); // AcoustID was not asked after the Stop
    EXPECT_TRUE(server.requests().empty());
}

} // namespace

namespace {

TEST_F(FingerprintClientTest, AnHttpsServiceIsAskedOverTls)
{
    WebTestServer tls(WebTestServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAAabc\\n"), tools.path("none"));
    WebConfig config = WebConfig::Get();
    // Points the AcoustID host at the TLS server and trusts its CA file; the scoped config lasts
    // until the end of the test.
    config.setValue(WebConfig::AcoustIdHost, tls.address());
    config.setValue(WebConfig::CaFile, tls.caFile());
    ScopedWebConfig secure(config);
    putTunes({"a.mp3"});
    tls.route(Lookup, WebTestServer::Answer().body(answerOf("Found", "Band", "rel")));
    AcousticIdClient client;
    ASSERT_TRUE(client.identify(0)) << client.errorText();
    EXPECT_EQ(client.title(), "Found");
    // The one request reached the TLS server, not the fixture's plain server.
    EXPECT_EQ(tls.requests().size(), 1u);
}

} // namespace

namespace {

// Hostile answers end at their bound with the program's text, naming the
// server: a body far beyond any answer, a drip past the deadline, and a gzip
// body that was not asked for (not inflated: no XML).
TEST_F(FingerprintClientTest, HostileAnswersEndAtTheirBound)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAAabc\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    const std::string found = answerOf("Found", "Band", "rel");
    // Each case has its own answer, text and failure detail; the expected error text names the
    // server's host.
    for (const HostileAnswer& c : hostileAnswers(found)) {
        SCOPED_TRACE(c.name);
        server.route(Lookup, c.answer);
        // A new client per case; none of them succeeds, so none leaves a cached match for the
        // next.
        AcousticIdClient client;
        EXPECT_FALSE(client.identify(0));
        EXPECT_EQ(client.errorText(), HttpClient::WithHost(c.text, server.host(), c.failure));
        EXPECT_EQ(client.releaseId(), "");
    }
}

} // namespace

namespace {

TEST_F(FingerprintClientTest, ADeeplyNestedAnswerIsRefusedAsUnparsable)
{
    configure(countingTool("DURATION=11\\nFINGERPRINT=AQAA\\n"), tools.path("none"));
    putTunes({"a.mp3"});
    // Every nested answer is refused with the parse text and the host, not parsed into a match.
    for (const ServedNestedAnswer& c : servedNestedAnswers()) {
        SCOPED_TRACE(c.name);
        server.route(Lookup, c.answer);
        AcousticIdClient client;
        EXPECT_FALSE(client.identify(0));
        EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::ParseText, server.host()));
    }
}

} // namespace
