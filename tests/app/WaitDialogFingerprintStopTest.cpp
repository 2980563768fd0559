// The fingerprint look-up under the wait dialog: while the fingerprint tool
// runs, the window keeps running, and a real click on "Stop" ends the tool at
// once; nothing is asked of the service afterwards.
#include "app/WaitDialog.h"

#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/StopFunctor.h"
#include "core/WaitDialogUsing.h"
#include "web/CommonFpClient.h"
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

#include <sys/stat.h>

namespace {

TEST(WaitDialogFingerprintStopTest, AClickOnStopEndsARunningFingerprintTool)
{
    fixture::TempDir dir;
    const std::string music = dir.path("music");
    ::mkdir(music.c_str(), 0755);
    // One MP3 of 20 frames built from a default frame spec, so the folder has exactly one file to
    // look up.
    fixture::writeFile(music + "/a.mp3", fixture::mpegFrames(fixture::FrameSpec{}, 20));
    const std::string tool = dir.path("slow-fpcalc");
    // The configured fingerprint tool is a script that only sleeps for 30 seconds, so it cannot
    // finish within the test's 10-second bound unless Stop ends it.
    const std::string script = "#!/bin/sh\nexec sleep 30\n";
    fixture::writeFile(tool, fixture::Bytes(script.begin(), script.end()));
    ::chmod(tool.c_str(), 0755);

    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    WebConfig config;
    // The look-up host is the local test server, so any request made after Stop would show up in
    // its request list.
    config.setValue(WebConfig::AcoustIdHost, server.host());
    config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(tool));
    config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(dir.path("no-lastfm")));
    ScopedWebConfig scope(config);
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(wxString::FromUTF8(music), false));

    WaitDialog::DeleteInstance();
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(300, 200));
    main->Show();
    wxTheApp->SetTopWindow(main);
    // The previous progress provider is kept so that it can be restored at the end, and the dialog
    // is installed after the main frame became the top window.
    const WaitProgress::Provider previous = WaitProgress::SetProvider(nullptr);
    WaitDialog::Install();

    CommonFpClient client;
    TagWebFunctor functor(client);
    {
        WaitDialogUsing wait(WaitGettingTags, true, 1, 1, false, &functor);
        wait.start();
        testutil::settleEvents();
        auto* stop = wxDynamicCast(WaitDialog::Instance()->FindWindow(wxID_CANCEL), wxButton);
        ASSERT_NE(stop, nullptr);

        // An active event loop lets the timer below fire while identify() blocks on the tool.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        wxUIActionSimulator sim;
        wxTimer timer;
        int ticks = 0;
        // Two ticks 300 ms apart: the first moves the pointer to Stop's centre, the second clicks
        // there, so the pointer has arrived before the click.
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
        EXPECT_FALSE(client.identify(0));
        EXPECT_LT(watch.Time(), 10000); // the tool would run for 30 s
        EXPECT_TRUE(wait.stopped());
        // A stopped look-up returns false but leaves no error text.
        EXPECT_EQ(client.errorText(), "");
        EXPECT_TRUE(server.requests().empty());
        // Stopped again in case identify() returned before the second tick.
        timer.Stop();
        wait.finish();
    }
    WaitDialog::DeleteInstance();
    WaitProgress::SetProvider(previous);
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
    testutil::settleEvents();
    FilesChanger::Destroy();
    CurrentFileHub::Destroy();
    FilesCollection::Destroy();
}

} // namespace
