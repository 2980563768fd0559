// The picture and lyrics batches against servers that fail each in its own
// way: a server that refused or did not answer is asked once in a batch, and
// the batch ends with one message that names every failed server and says how
// it failed.

#include "core/CoverCommand.h"
#include "core/LyricsCommand.h"
#include "web/AcousticIdClient.h"
#include "web/CacheFolder.h"
#include "web/CommonLyricClient.h"
#include "web/CoverFinder.h"
#include "web/DiscogsClient.h"
#include "web/LyricsCache.h"
#include "web/RequestSpacing.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include "../core/PictureCommandFixture.h"
#include "ClosedPort.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Time that moves only when a request spacing sleeps.
class FakeClock : public TickClock {
public:
    std::uint32_t now = 100000;
    std::uint32_t ticks() override { return now; }
    void sleep(int ms) override { now += std::uint32_t(ms); }
};

class LookUpBatchTest : public PictureCommandTest {
protected:
    LookUpBatchTest()
    {
        unsetenv("http_proxy");
        for (RequestSpacing* spacing : {&DiscogsClient::Spacing(), &AcousticIdClient::Spacing()}) {
            spacing->reset();
            spacing->setClock(&clock);
        }
        // Whatever comes, it comes after one second: the silent server waits
        // longer than that.
        config.setValue(WebConfig::TimeoutSeconds, "1");
        config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(dir.path("no-fpcalc")));
        config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(dir.path("no-lastfm")));
        silent.route("/*", WebTestServer::Answer().delay(4).body("late"));
        failing.route("/*", WebTestServer::Answer().status(500).body("oops"));
        // missing has no route: every request gets a 404.
        wxMkdir(wxString::FromUTF8(dir.path("cache")));
        CacheFolder::SetForTests(wxString::FromUTF8(dir.path("cache")));
        WebCaches::SaveAll(); // forget what another test loaded
    }
    ~LookUpBatchTest() override
    {
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
        CacheFolder::Reset();
        for (RequestSpacing* spacing : {&DiscogsClient::Spacing(), &AcousticIdClient::Spacing()}) {
            spacing->setClock(nullptr);
            spacing->reset();
        }
    }
    void SetUp() override { ASSERT_TRUE(silent.isRunning() && failing.isRunning() && missing.isRunning()); }

    // Files 0..count-1, each with its own names and, for the picture look-up,
    // the MusicBrainz release of its tag.
    void loadSongs(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            put("song" + n + ".mp3",
                mp3({fixture::textFrame("TPE1", "Band " + n), fixture::textFrame("TIT2", "Song " + n),
                     fixture::textFrame("TALB", "Album " + n),
                     fixture::txxxFrame("MusicBrainz Album Id", "release-" + n)}));
        }
        load(Id3v2Tag);
        table.showAll();
        for (int i = 0; i < count; ++i)
            table.selectedRows.push_back(i);
    }

    // The messages of running command, as the window would show them.
    std::vector<std::string> messagesOf(Command* command)
    {
        struct LevelGuard {
            wxLogLevel level = wxLog::GetLogLevel();
            ~LevelGuard() { wxLog::SetLogLevel(level); }
        } restoreLevel;
        wxLog::SetLogLevel(wxLOG_Message);
        LogCapture log;
        EXPECT_FALSE(run(command));
        return log.messages;
    }

    static std::string name(const WebTestServer& server) { return server.host(); }

    FakeClock clock;
    WebTestServer silent, failing, missing;
    const std::string refused = "127.0.0.1:" + std::to_string(closedPort());
    WebConfig config;
};

// Against a silent server a file cost the full time-out for every request, and
// the next file the same again; a server that answered 404 or 500 was said to
// be out of reach, or not named at all.
TEST_F(LookUpBatchTest, TheLyricsBatchAsksASilentServerOnceAndNamesEveryFailure)
{
    loadSongs(3);
    // Named with its scheme in the settings, without it in the message, as
    // every message names a server.
    config.setValue(WebConfig::LetssingitHost, "https://" + refused);
    config.setValue(WebConfig::AzlyricsHost, name(silent));
    const struct {
        const char* name;
        WebTestServer& wiki;
        const char* status;
    } rows[] = {{"LyricWiki answers 404", missing, "HTTP 404"}, {"LyricWiki answers 500", failing, "HTTP 500"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        silent.clearRequests();
        row.wiki.clearRequests();
        config.setValue(WebConfig::LyricwikiHost, name(row.wiki));
        ScopedWebConfig scoped(config);
        const std::vector<std::string> messages =
            messagesOf(new CommandLyricsWebBatch(std::make_unique<CommonLyricClient>()));
        // The search site's first page timed out: neither its search page
        // nor any later file asks it again.
        EXPECT_EQ(silent.requests().size(), 1u);
        // An error status is an answer of its own for every file.
        EXPECT_EQ(row.wiki.requests().size(), 3u);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  "The lyrics look-up found nothing; these servers failed:\n"
                  "Could not connect to the server! (" +
                      refused +
                      ": connection refused)\n"
                      "The server did not answer in time! (" +
                      name(silent) +
                      ": timed out)\n"
                      "Could not get data from the server! (" +
                      name(row.wiki) + ": " + row.status + ")");
    }
    // Outside a batch a look-up asks every site again.
    ScopedWebConfig scoped(config);
    silent.clearRequests();
    CommonLyricClient client;
    EXPECT_EQ(client.getLyrics(0), "");
    EXPECT_EQ(silent.requests().size(), 1u);
}

TEST_F(LookUpBatchTest, ThePictureBatchAsksASilentServerOnceAndNamesEveryFailure)
{
    loadSongs(3);
    config.setValue(WebConfig::AmazonHost, refused);
    config.setValue(WebConfig::MusicBrainzHost, name(silent));
    config.setValue(WebConfig::DiscogsHost, name(missing));
    config.setValue(WebConfig::AcoustIdHost, name(failing));
    ScopedWebConfig scoped(config);
    const std::vector<std::string> messages = messagesOf(new CommandCoverWebBatch(std::make_unique<CoverFinder>()));
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(missing.requests().size(), 3u);
    // The release is in the tags: no fingerprint is asked for.
    EXPECT_TRUE(failing.requests().empty());
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0];
    EXPECT_EQ(text.rfind("The picture look-up found nothing; these servers failed:\n", 0), 0u) << text;
    for (const std::string& failure : {"(" + refused + ": connection refused)", "(" + name(silent) + ": timed out)",
                                       "(" + name(missing) + ": HTTP 404)"})
        EXPECT_NE(text.find(failure), std::string::npos) << failure << "\n" << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

} // namespace
