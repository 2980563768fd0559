// The picture look-up dialog: the look-up runs once, at the first idle event
// of the modal loop; the dialog ends with OK and the pictures, or with Cancel
// after "Stop", which asks the finder to stop once.
#include "web/ui/GettingCoverDialog.h"

#include "core/CoverClient.h"
#include "web/CacheFolder.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include "../../app/ScreenGrab.h"
#include "../../core/EditingFixture.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A finder whose look-up runs what the test gives it, as the waits of a real
// look-up would run the window's events.
class ScriptedFinder : public CoverClient {
public:
    bool find(std::int32_t fnum) override
    {
        ++finds;
        lastFnum = fnum;
        if (during)
            during();
        return !found.empty();
    }
    std::vector<Cover> covers() const override { return found; }
    void stop() override { ++stops; }

    std::function<void()> during;
    std::vector<Cover> found;
    int finds = 0;
    int stops = 0;
    std::int32_t lastFnum = -1;
};

Cover picture(const wxString& description)
{
    Cover cover;
    cover.setDescription(description);
    cover.setPictureType(3);
    return cover;
}

class GettingCoverDialogTest : public ::testing::Test {
protected:
    GettingCoverDialogTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(600, 400));
        frame->Show();
        testutil::settleEvents();
    }
    ~GettingCoverDialogTest() override
    {
        frame->Destroy();
        testutil::settleEvents();
    }

    // A dialog over a scripted finder; finder points at it.
    std::unique_ptr<GettingCoverDialog> make(std::int32_t fnum = 4)
    {
        auto owned = std::make_unique<ScriptedFinder>();
        finder = owned.get();
        return std::make_unique<GettingCoverDialog>(frame, fnum, std::move(owned));
    }
    // What a press of the dialog's button does, as a real mouse click.
    static void clickStop(wxDialog& dialog)
    {
        wxButton* stop = wxDynamicCast(dialog.FindWindow("button"), wxButton);
        ASSERT_TRUE(stop);
        wxUIActionSimulator sim;
        sim.MouseMove(stop->GetScreenRect().GetPosition() + wxPoint(8, 8));
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }

    wxFrame* frame = nullptr;
    ScriptedFinder* finder = nullptr;
};

TEST_F(GettingCoverDialogTest, TheWindowShowsItsTextAndStopButton)
{
    auto dialog = make();
    EXPECT_EQ(dialog->GetTitle(), "Get pictures");
    EXPECT_EQ(dialog->GetName(), "dialog");
    wxStaticText* text = wxDynamicCast(dialog->FindWindow("staticText"), wxStaticText);
    wxButton* stop = wxDynamicCast(dialog->FindWindow("button"), wxButton);
    ASSERT_TRUE(text);
    ASSERT_TRUE(stop);
    EXPECT_EQ(text->GetLabel(), "Getting pictures...");
    EXPECT_EQ(stop->GetLabel(), "Stop");
    EXPECT_EQ(stop->GetId(), wxID_CANCEL);
    // Both fit: the dialog was sized to its contents.
    EXPECT_GE(dialog->GetClientSize().GetWidth(), text->GetBestSize().GetWidth());
    EXPECT_GE(dialog->GetClientSize().GetWidth(), stop->GetBestSize().GetWidth());

    // The look-up as the user sees it.
    finder->during = [&] {
        if (const char* dir = std::getenv("MIVOLT_SCREENSHOTS")) {
            EXPECT_TRUE(testutil::saveScreenshot(dialog.get(), dir, "getting-pictures"));
        }
    };
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
}

TEST_F(GettingCoverDialogTest, ALookUpThatRanToItsEndGivesOkWithWhatWasFound)
{
    struct Case {
        const char* name;
        std::vector<Cover> found;
    } cases[] = {
        {"pictures", {picture("front"), picture("back")}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make(7);
        finder->found = c.found;
        // Idle events also arrive during the look-up's waits: none starts a
        // second one.
        finder->during = [&] {
            wxIdleEvent idle;
            dialog->ProcessWindowEvent(idle);
            testutil::settleEvents();
        };
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        EXPECT_EQ(finder->finds, 1);
        EXPECT_EQ(finder->lastFnum, 7);
        EXPECT_EQ(finder->stops, 0);
        ASSERT_EQ(dialog->covers().size(), c.found.size());
        if (!c.found.empty()) {
            EXPECT_EQ(dialog->covers()[1].description(), "back");
        }
        // Nor one after it.
        wxIdleEvent idle;
        dialog->ProcessWindowEvent(idle);
        EXPECT_EQ(finder->finds, 1);
    }
}

TEST_F(GettingCoverDialogTest, StopPressedTwiceStopsOnceAndEndsWithCancelWhateverWasFound)
{
    auto dialog = make();
    finder->found = {picture("front")};
    finder->during = [&] {
        clickStop(*dialog);
        clickStop(*dialog);
    };
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(finder->finds, 1);
    EXPECT_EQ(finder->stops, 1);
    EXPECT_TRUE(dialog->covers().size() <= 1u);
}

TEST_F(GettingCoverDialogTest, EscapeOrACloseRequestDuringTheLookUpActAsStop)
{
    struct Case {
        const char* name;
        std::function<void(wxDialog&)> act;
    } cases[] = {
        {"close", [](wxDialog& dialog) { dialog.Close(); }},
        {"escape",
         [](wxDialog& dialog) {
             wxUIActionSimulator sim;
             sim.MouseMove(dialog.GetScreenRect().GetPosition() + wxPoint(5, 5));
             testutil::settleEvents();
             sim.Char(WXK_ESCAPE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make();
        bool ended = false;
        finder->during = [&] {
            c.act(*dialog);
            testutil::settleEvents();
            // The look-up is still running: the window has not ended yet.
            ended = !dialog->IsModal();
        };
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        EXPECT_FALSE(ended);
        EXPECT_EQ(finder->stops, 1);
    }
}

// With the program's own finder: Stop while the first source (the product
// search) waits on a silent server ends the look-up and the window at once,
// and no other source is asked.
class GettingCoverDialogWebTest : public EditingTest {
};

TEST_F(GettingCoverDialogWebTest, StopClosesTheWindowAtOnceAndAsksNothingMore)
{
    unsetenv("http_proxy");
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/onca/xml", WebTestServer::Answer().delay(10));
    server.route("/database/search", WebTestServer::Answer().delay(10));
    WebConfig config;
    config.setValue(WebConfig::TimeoutSeconds, "5");
    for (WebConfig::Item host : {WebConfig::AmazonHost, WebConfig::DiscogsHost, WebConfig::AcoustIdHost,
                                 WebConfig::MusicBrainzHost})
        config.setValue(host, server.host());
    config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(dir.path("no-fpcalc")));
    config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(dir.path("no-lastfm")));
    const ScopedWebConfig scoped(config);
    CacheFolder::SetForTests(wxString::FromUTF8(dir.path("cache")));
    put("a.mp3", mp3({fixture::textFrame("TPE1", "The Band"), fixture::textFrame("TALB", "The Album")}));
    load();

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(600, 400));
    frame->Show();
    {
        GettingCoverDialog dialog(frame, 0);
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxButton* stop = wxDynamicCast(dialog.FindWindow("button"), wxButton);
            ASSERT_TRUE(stop);
            wxCommandEvent click(wxEVT_BUTTON, stop->GetId());
            click.SetEventObject(stop);
            stop->GetEventHandler()->ProcessEvent(click);
        });
        timer.StartOnce(500);
        wxStopWatch watch;
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_LT(watch.Time(), 3000);
        EXPECT_TRUE(dialog.covers().empty());
    }
    frame->Destroy();
    testutil::settleEvents();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].line.substr(0, 13), "GET /onca/xml");
    WebCaches::SaveAll();
    CacheFolder::Reset();
}

} // namespace
