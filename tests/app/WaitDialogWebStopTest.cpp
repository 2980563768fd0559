// A web request under the wait dialog: the window keeps running while the
// request waits, and a real click on "Stop" ends the request at once.
#include "app/WaitDialog.h"

#include "core/StopFunctor.h"
#include "core/WaitDialogUsing.h"
#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/HttpClient.h"
#include "web/MusicBrainzClient.h"
#include "web/WebConfig.h"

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

// Runs request under the wait dialog in the program's main loop and clicks
// "Stop" while it waits; request returns whether it failed as stopped.
template <typename Client>
void clickStopDuring(Client& client, const std::function<bool()>& request)
{
    WaitDialog::DeleteInstance();
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(300, 200));
    main->Show();
    wxTheApp->SetTopWindow(main);
    const WaitProgress::Provider previous = WaitProgress::SetProvider(nullptr);
    WaitDialog::Install();

    Stoppable<Client> stoppable(client);
    WebStopFunctor functor(stoppable);
    {
        WaitDialogUsing wait(WaitGettingLyrics, true, 1, 1, false, &functor);
        wait.start();
        testutil::settleEvents();
        auto* stop = wxDynamicCast(WaitDialog::Instance()->FindWindow(wxID_CANCEL), wxButton);
        ASSERT_NE(stop, nullptr);

        // The program's main loop, which the client keeps dispatching while it
        // waits; the click comes from the X server like a user's.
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
        EXPECT_TRUE(request());
        EXPECT_LT(watch.Time(), 10000); // the answer would come after 30 s
        EXPECT_EQ(stoppable.stops, 1);
        EXPECT_TRUE(wait.stopped());
        timer.Stop();
        wait.finish();
    }
    WaitDialog::DeleteInstance();
    WaitProgress::SetProvider(previous);
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
    testutil::settleEvents();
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
    wxString text = "unchanged";
    clickStopDuring(client, [&] {
        return !client.getText(text, "/slow", wxConvUTF8) && client.errorText() == HttpClient::StoppedText;
    });
    EXPECT_EQ(text, "unchanged");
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
    clickStopDuring(client, [&] {
        return client.query() == nullptr && client.errorText() == MusicBrainzClient::StoppedText;
    });
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
