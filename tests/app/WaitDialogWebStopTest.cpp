// A web request under the wait dialog: the window keeps running while the
// request waits, and a real click on "Stop" ends the request at once.
#include "app/WaitDialog.h"

#include "core/StopFunctor.h"
#include "core/WaitDialogUsing.h"
#include "web/HttpClient.h"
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

namespace {

// The batch commands' clients own an HttpClient and stop it this way.
struct StoppableHttp : StoppableWebClient {
    explicit StoppableHttp(HttpClient& client) : http(client) {}
    void stop() override
    {
        ++stops;
        http.stop();
    }
    HttpClient& http;
    int stops = 0;
};

TEST(WaitDialogWebStopTest, AClickOnStopEndsAWaitingRequest)
{
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/slow", WebTestServer::Answer().delay(30).body("late"));
    WebConfig config;
    config.setValue(WebConfig::TimeoutSeconds, "60");
    ScopedWebConfig scope(config);

    WaitDialog::DeleteInstance();
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(300, 200));
    main->Show();
    wxTheApp->SetTopWindow(main);
    const WaitProgress::Provider previous = WaitProgress::SetProvider(nullptr);
    WaitDialog::Install();

    HttpClient client(wxString(server.host()));
    StoppableHttp stoppable(client);
    WebStopFunctor functor(stoppable);
    {
        WaitDialogUsing wait(WaitGettingLyrics, true, 1, 1, false, &functor);
        wait.start();
        testutil::settleEvents();
        auto* stop = wxDynamicCast(WaitDialog::Instance()->FindWindow(wxID_CANCEL), wxButton);
        ASSERT_NE(stop, nullptr);

        // The program's main loop, which the socket keeps dispatching while it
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
        wxString text = "unchanged";
        EXPECT_FALSE(client.getText(text, "/slow", wxConvUTF8));
        EXPECT_LT(watch.Time(), 10000); // the answer would come after 30 s
        EXPECT_EQ(client.errorText(), HttpClient::StoppedText);
        EXPECT_EQ(text, "unchanged");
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

} // namespace
