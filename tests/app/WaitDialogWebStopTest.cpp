// A web request, a MusicBrainz look-up or a fingerprint tool under the wait
// dialog: the window keeps running while the look-up waits, and a real click
// on "Stop" ends it at once.
#include "app/WaitDialog.h"

#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/StopFunctor.h"
#include "core/WaitDialogUsing.h"
#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/CommonFpClient.h"
#include "web/HttpClient.h"
#include "web/MusicBrainzClient.h"
#include "web/QueryResponse.h"
#include "web/WebConfig.h"

#include "Mp3Builder.h"
#include "ScreenGrab.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// The batch commands' clients own a web client and stop it this way.
template <typename Client>
struct Stoppable : StoppableWebClient {
    explicit Stoppable(Client& c) : client(c) {}
    void stop() override
    {
        ++stops;
        client.stop();
    }
    Client& client;
    int stops = 0;
};

// Runs lookUp under the wait dialog of a main window, with functor as the
// dialog's stop functor, in the program's main loop (which the look-up keeps
// dispatching while it waits); meanwhile the user's click on "Stop" comes from
// the X server. Gives the milliseconds lookUp took, and whether the dialog
// saw the Stop.
long lookUpWhileStopIsClicked(WaitKind kind, StopFunctor& functor, const std::function<void()>& lookUp,
                              bool& stopped)
{
    WaitDialog::DeleteInstance();
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(300, 200));
    main->Show();
    wxTheApp->SetTopWindow(main);
    const WaitProgress::Provider previous = WaitProgress::SetProvider(nullptr);
    WaitDialog::Install();
    long took = -1;
    {
        WaitDialogUsing wait(kind, true, 1, 1, false, &functor);
        wait.start();
        testutil::settleEvents();
        auto* stop = wxDynamicCast(WaitDialog::Instance()->FindWindow(wxID_CANCEL), wxButton);
        EXPECT_NE(stop, nullptr);
        if (stop) {
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            wxUIActionSimulator sim;
            wxTimer timer;
            int ticks = 0;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                ++ticks;
                if (ticks == 1) {
                    sim.MouseMove(stop->GetScreenRect().GetPosition() + stop->GetSize() / 2);
                } else if (ticks == 2) {
                    sim.MouseClick();
                    timer.Stop();
                }
            });
            timer.Start(300);
            wxStopWatch watch;
            lookUp();
            took = watch.Time();
            timer.Stop();
        }
        stopped = wait.stopped();
        wait.finish();
    }
    WaitDialog::DeleteInstance();
    WaitProgress::SetProvider(previous);
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
    testutil::settleEvents();
    return took;
}

TEST(WaitDialogWebStopTest, AClickOnStopEndsAWaitingRequest)
{
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/slow", WebTestServer::Answer().delay(30).body("late"));
    WebConfig config;
    config.setValue(WebConfig::TimeoutSeconds, "60");
    ScopedWebConfig scope(config);

    HttpClient client(wxString(server.host()));
    Stoppable<HttpClient> stoppable(client);
    WebStopFunctor functor(stoppable);
    wxString text = "unchanged";
    bool got = true, stopped = false;
    const long took = lookUpWhileStopIsClicked(
        WaitGettingLyrics, functor, [&] { got = client.getText(text, "/slow", wxConvUTF8); }, stopped);
    EXPECT_FALSE(got);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000); // the answer would come after 30 s
    EXPECT_EQ(client.errorText(), HttpClient::StoppedText);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(stoppable.stops, 1);
    EXPECT_TRUE(stopped);
}

// The MusicBrainz library cannot be interrupted: its request waits on a worker
// thread, and Stop ends the wait of the window thread.
TEST(WaitDialogWebStopTest, AClickOnStopEndsAWaitingMusicBrainzLookUp)
{
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/ws/2/discid/*", WebTestServer::Answer().delay(30));
    unsetenv("http_proxy");
    WebConfig config;
    config.setValue(WebConfig::MusicBrainzHost, server.host());
    ScopedWebConfig scope(config);

    MusicBrainzClient client;
    client.setToc(std::make_shared<CDTocCreator>(std::make_shared<CDToc>(CDToc::FromOffsets({150, 13650, 31688}))));
    Stoppable<MusicBrainzClient> stoppable(client);
    WebStopFunctor functor(stoppable);
    QueryResponse* found = reinterpret_cast<QueryResponse*>(1);
    bool stopped = false;
    const long took =
        lookUpWhileStopIsClicked(WaitGettingTags, functor, [&] { found = client.query(); }, stopped);
    EXPECT_EQ(found, nullptr);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000); // the answer would come after 30 s
    EXPECT_EQ(client.errorText(), MusicBrainzClient::StoppedText);
    EXPECT_EQ(stoppable.stops, 1);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(server.requests().size(), 1u);
}

// Nothing is asked of the service after the Stop.
TEST(WaitDialogWebStopTest, AClickOnStopEndsARunningFingerprintTool)
{
    fixture::TempDir dir;
    const std::string music = dir.path("music");
    ::mkdir(music.c_str(), 0755);
    fixture::writeFile(music + "/a.mp3", fixture::mpegFrames(fixture::FrameSpec{}, 20));
    const std::string tool = dir.path("slow-fpcalc");
    const std::string script = "#!/bin/sh\nexec sleep 30\n";
    fixture::writeFile(tool, fixture::Bytes(script.begin(), script.end()));
    ::chmod(tool.c_str(), 0755);

    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    WebConfig config;
    config.setValue(WebConfig::AcoustIdHost, server.host());
    config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(tool));
    config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(dir.path("no-lastfm")));
    ScopedWebConfig scope(config);
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(wxString::FromUTF8(music), false));

    CommonFpClient client;
    TagWebFunctor functor(client);
    bool identified = true, stopped = false;
    const long took =
        lookUpWhileStopIsClicked(WaitGettingTags, functor, [&] { identified = client.identify(0); }, stopped);
    EXPECT_FALSE(identified);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000); // the tool would run for 30 s
    EXPECT_TRUE(stopped);
    EXPECT_EQ(client.errorText(), "");
    EXPECT_TRUE(server.requests().empty());

    FilesChanger::Destroy();
    CurrentFileHub::Destroy();
    FilesCollection::Destroy();
}

} // namespace
