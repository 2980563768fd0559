/*
 * Tests the lyrics dialog, first with a scripted look-up, then through the real lyrics command
 * against a local test server. ScriptedLyrics counts its calls into a fixture-owned Record and
 * runs a test step inside getLyrics, where a real network wait would dispatch events. Those steps
 * click Stop or send idle events while ShowModal is still running. A modal hook answers message
 * boxes so that failures can be checked without a user. The second fixture points the lyrics hosts
 * and the cache folder at test-only places and swaps in the program's command dialogs, restoring
 * them when it is destroyed.
 */
#include "web/ui/GettingsLyricsDialog.h"

#include "app/AppCommandDialogs.h"
#include "core/LyricClient.h"
#include "core/LyricsCommand.h"
#include "core/UndoHistory.h"
#include "web/CacheFolder.h"
#include "web/HttpClient.h"
#include "web/LyricsCache.h"
#include "web/WebConfig.h"

#include "../../app/ScreenGrab.h"
#include "../../core/EditingFixture.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A look-up that runs the test's steps while it "waits", as the real one
// dispatches events during its network waits.
class ScriptedLyrics : public LyricClient {
public:
    // The dialog owns the client, so the tests read these counts through this struct, which the
    // fixture keeps.
    struct Record {
        int asked = 0;
        int stops = 0;
    };
    ScriptedLyrics(Record& record, wxString text, wxString error, std::function<void()> duringWait)
        : m_record(record), m_text(std::move(text)), m_error(std::move(error)), m_duringWait(std::move(duringWait))
    {
    }
    // Counts the call and runs the test's step as if during a network wait. It then returns empty
    // once stop was called, else the scripted text: in StopTwice the step leaves stops at 1, so
    // "Too late" is never returned.
    wxString getLyrics(std::int32_t) override
    {
        ++m_record.asked;
        if (m_duringWait)
            m_duringWait();
        return m_record.stops > 0 ? wxString() : m_text;
    }
    wxString errorText() const override { return m_error; }
    // Each call counts, so stops staying at 1 shows that a second Stop click does not stop again.
    void stop() override { ++m_record.stops; }

private:
    Record& m_record;
    wxString m_text;
    wxString m_error;
    std::function<void()> m_duringWait;
};

class GettingsLyricsDialogTest : public ::testing::Test {
protected:
    GettingsLyricsDialogTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(400, 300));
        frame->Show();
    }
    // Destroy rather than delete, as wxWidgets wants for top-level windows.
    ~GettingsLyricsDialogTest() override { frame->Destroy(); }

    std::unique_ptr<GettingsLyricsDialog> dialog(const wxString& text, const wxString& error = wxString(),
                                                 std::function<void()> duringWait = nullptr)
    {
        // The returned dialog owns the scripted client, while record stays in the fixture for the
        // checks after ShowModal.
        return std::make_unique<GettingsLyricsDialog>(
            frame, 0, std::make_unique<ScriptedLyrics>(record, text, error, std::move(duringWait)));
    }

    // Null if no window has wxID_CANCEL or it is not a wxButton.
    static wxButton* stopButton(wxDialog& d) { return wxDynamicCast(d.FindWindow(wxID_CANCEL), wxButton); }

    // Sends the button event straight to the button, with no mouse, so it works from inside the
    // wait while the dialog is modal.
    static void clickStop(wxDialog& d)
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(stopButton(d));
        stopButton(d)->ProcessWindowEvent(click);
    }

    wxFrame* frame;
    ScriptedLyrics::Record record;
};

TEST_F(GettingsLyricsDialogTest, LayoutAndAFindEndingWithOk)
{
    GettingsLyricsDialog* shown = nullptr;
    // The step runs inside ShowModal, so the dialog is on screen; shown is set before ShowModal,
    // so the lambda never sees null.
    auto d = dialog("Found words", wxString(), [&] {
        // Seen while the look-up runs.
        testutil::settleEvents();
        // Screenshots are taken only when the environment variable names a folder.
        if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
            EXPECT_TRUE(testutil::saveScreenshot(shown, shots, "lyrics-dialog"));
        }
    });
    shown = d.get();
    EXPECT_EQ(d->GetTitle(), "Get lyrics");
    EXPECT_EQ(d->GetName(), "dialog");
    wxButton* stop = stopButton(*d);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetLabel(), "Stop");
    EXPECT_EQ(stop->GetName(), "button");
    auto* text = wxDynamicCast(d->FindWindow("staticText"), wxStaticText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Getting lyrics...");
    // Both fit, the text above the button.
    EXPECT_LT(text->GetRect().GetBottom(), stop->GetRect().GetTop());
    EXPECT_TRUE(d->GetClientRect().Contains(stop->GetRect()));

    // A look-up that returns text ends the dialog with OK.
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    EXPECT_EQ(d->lyrics(), "Found words");
    EXPECT_EQ(record.asked, 1);
    EXPECT_EQ(record.stops, 0);
}

TEST_F(GettingsLyricsDialogTest, StopTwiceStopsOnceAndASecondIdleStartsNothing)
{
    GettingsLyricsDialog* shown = nullptr;
    // An idle event before the clicks and another after them must not start a second look-up, so
    // asked stays 1.
    auto d = dialog("Too late", wxString(), [&] {
        // Idle events come during the waits: the look-up runs once.
        wxIdleEvent idle;
        shown->ProcessWindowEvent(idle);
        clickStop(*shown);
        clickStop(*shown);
        shown->ProcessWindowEvent(idle);
    });
    shown = d.get();
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(record.asked, 1);
    EXPECT_EQ(record.stops, 1);
    EXPECT_EQ(d->lyrics(), "");
}

TEST_F(GettingsLyricsDialogTest, NothingFoundEndsWithOkAndNoMessage)
{
    // Empty text and no error text: OK with empty lyrics, and no box is expected.
    auto d = dialog(wxString());
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    EXPECT_EQ(d->lyrics(), "");
}

// Answers the message boxes and lets every other dialog show itself.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    std::vector<std::pair<wxString, wxString>> shown; // caption, message

protected:
    // Message boxes are recorded and answered OK without showing; wxID_NONE lets any other dialog
    // show itself.
    int Enter(wxDialog* dialog) override
    {
        auto* box = wxDynamicCast(dialog, wxMessageDialog);
        if (!box)
            return wxID_NONE;
        shown.emplace_back(box->GetTitle(), box->GetMessage());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(GettingsLyricsDialogTest, AFailureIsShownUnlessStopped)
{
    MessageBoxes boxes;
    // A connection failure shows exactly one "Error" box, but the dialog still ends with OK.
    auto failed = dialog(wxString(), HttpClient::ConnectText);
    EXPECT_EQ(failed->ShowModal(), wxID_OK);
    EXPECT_EQ(failed->lyrics(), "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Error");
    EXPECT_EQ(boxes.shown[0].second, HttpClient::ConnectText);

    // Stopped: the failure is the user's doing.
    GettingsLyricsDialog* shown = nullptr;
    // The StoppedText failure after a Stop click cancels the dialog and adds no box, so the count
    // stays at 1.
    auto stopped = dialog(wxString(), HttpClient::StoppedText, [&] { clickStop(*shown); });
    shown = stopped.get();
    EXPECT_EQ(stopped->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// The real look-up behind the panel's command: the dialog over the program's
// lyrics client and the test server.
class LyricsWebCommandTest : public EditingTest {
protected:
    // All three lyrics hosts point at the test server with a 5 second timeout; the cache goes to a
    // temporary folder.
    LyricsWebCommandTest()
    {
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "5");
        for (WebConfig::Item item : {WebConfig::LetssingitHost, WebConfig::AzlyricsHost, WebConfig::LyricwikiHost})
            config.setValue(item, server.host());
        m_config = std::make_unique<ScopedWebConfig>(config);
        CacheFolder::SetForTests(wxString::FromUTF8(dir.path("cache")));
        LyricsCache::Get().save();
        m_previous = CommandDialogs::SetInstance(&m_dialogs);
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(400, 300));
        frame->Show();
    }
    ~LyricsWebCommandTest() override
    {
        frame->Destroy();
        CommandDialogs::SetInstance(m_previous);
        LyricsCache::Get().save();
        CacheFolder::Reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        // The title and artist tags are what the search path below is built from.
        put("a.mp3", mp3({fixture::textFrame("TIT2", "Wish You Were Here"), fixture::textFrame("TPE1", "Pink Floyd")}));
        load(Id3v2Tag);
        changer->setCurrentFile(0);
    }

    std::unique_ptr<ScopedWebConfig> m_config;
    WebTestServer server;
    AppCommandDialogs m_dialogs;
    CommandDialogs* m_previous = nullptr;
    wxFrame* frame;
};

// The first site's search for "Pink Floyd - Wish You Were Here", with %20 for spaces and + around
// the dash.
const std::string SearchPath = "/cgi-exe/am.cgi?a=search&l=song&s=Pink%20Floyd+-+Wish%20You%20Were%20Here";

TEST_F(LyricsWebCommandTest, TheFoundTextBecomesTheFilesLyrics)
{
    server.route(SearchPath, WebTestServer::Answer().bodyFile("web/answers/lyrics/lsi-search-lyrics.html"));
    auto command = std::make_shared<CommandLyricsWeb>(file(0), frame);
    ASSERT_TRUE(command->execute());
    ASSERT_EQ(file(0)->id3v2().lyricsCount(), 1);
    EXPECT_EQ(file(0)->id3v2().getLyric(0).text(), "Found on the search page");
    // Undo removes the lyric again, leaving the file with none.
    command->undo();
    EXPECT_EQ(file(0)->id3v2().lyricsCount(), 0);
}

TEST_F(LyricsWebCommandTest, StopClickedDuringTheFirstSiteAsksNoOtherAndChangesNothing)
{
    // The first site answers only after a delay, so the timer's click lands while the request
    // waits; any other path would answer with lyrics had it been asked.
    server.route(SearchPath, WebTestServer::Answer().delay(8).body("late"));
    server.route("/*", WebTestServer::Answer().bodyFile("web/answers/lyrics/az-song.html"));
    // A click on the dialog's Stop button once the request waits.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = wxDynamicCast(wxFindWindowByName("dialog"), wxDialog);
        ASSERT_NE(dialog, nullptr);
        wxButton* stop = wxDynamicCast(dialog->FindWindow(wxID_CANCEL), wxButton);
        wxUIActionSimulator sim;
        // The point 10 by 8 pixels inside the button's corner falls on the button.
        sim.MouseMove(stop->GetScreenRect().GetPosition() + wxPoint(10, 8));
        wxYield();
        sim.MouseClick();
    });
    timer.StartOnce(700);
    auto command = std::make_shared<CommandLyricsWeb>(file(0), frame);
    // A stopped look-up reports failure: no lyric is added, only one request is made and nothing
    // is cached.
    EXPECT_FALSE(command->execute());
    EXPECT_EQ(file(0)->id3v2().lyricsCount(), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(LyricsCache::Get().exist("Pink Floyd", "Wish You Were Here"));
}

} // namespace
