// The main window looks a file up while the answer that came is being read:
// "Get tag from Web" (an AcoustID answer, under the wait dialog) and the album
// dialog's "Get" on MusicBrainz, each answered with an XML document of a wide
// shape (very many attributes, entity references, lines or CDATA lines). A
// click on "Stop", or Escape, a second into the look-up ends it at once, asks
// the server nothing more, and the user's edit in the table, not yet saved,
// stays.
//
// The reading is made to last (WebTransfer::SetReadingPause) so that the stop
// comes while it runs whatever the parsers make of these shapes: a parser that
// reads them slowly runs on the transfer's worker, where the pause stands, and
// one that refuses them quickly would otherwise end the look-up before the
// stop.
#include "MainWindowFixture.h"

#include "app/WaitDialog.h"
#include "core/CommandDialogs.h"
#include "web/WebConfig.h"
#include "web/WebTransfer.h"
#include "web/ui/DiskIdGrid.h"
#include "web/ui/FreedbDialog.h"

#include "../web/FakeTool.h"
#include "WebTestServer.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mainwindow;

// The look-up is stopped this long after it began; the reading lasts longer.
constexpr int StopAfterMs = 1000;
constexpr int ReadingPauseMs = 4000;
// A stop is handled within 0.1 s; a window held by the reading would take
// the whole pause.
constexpr long EndWithinMs = 500;

// count attributes with names of their own: ' a0=""', ' a1=""', ...
std::string attributes(int count)
{
    std::string text;
    text.reserve(std::size_t(count) * 9);
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int n = i; name.empty() || n > 0; n /= 36)
            name += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        text += " a" + name + "=\"\"";
    }
    return text;
}

std::string repeated(const std::string& unit, int count)
{
    std::string text;
    text.reserve(unit.size() * std::size_t(count));
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

struct WideShape {
    const char* name;
    // The document, with root as its root element.
    std::function<std::string(const std::string& root)> body;
};

std::vector<WideShape> wideShapes()
{
    const std::string head = "<?xml version='1.0' encoding='UTF-8'?>";
    return {
        {"one element with 150,000 attributes",
         [=](const std::string& root) { return head + "<" + root + attributes(150000) + "/>"; }},
        {"&amp; x 400,000",
         [=](const std::string& root) {
             return head + "<" + root + "><t>" + repeated("&amp;", 400000) + "</t></" + root + ">";
         }},
        {"x and a line end x 1,000,000",
         [=](const std::string& root) {
             return head + "<" + root + "><t>" + repeated("x\n", 1000000) + "</t></" + root + ">";
         }},
        {"CDATA of 1,000,000 lines",
         [=](const std::string& root) {
             return head + "<" + root + "><t><![CDATA[" + repeated("x\n", 1000000) + "]]></t></" + root + ">";
         }},
        {"200,000 attributes on metadata",
         [=](const std::string&) { return head + "<metadata" + attributes(200000) + "/>"; }},
    };
}

// The album dialog of the program, shown modally as "Get album tags from
// Web" shows it.
class AlbumDialogs : public RecordingDialogs {
public:
    void showAlbumLookup(SelFnums& files) override { FreedbDialog::Instance()->showFor(files); }
};

// The screen around window, when MIVOLT_SCREENSHOT_DIR names a folder.
void shoot(wxWindow* window, const std::string& name)
{
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::grabScreen(window->GetScreenRect().Inflate(20).Intersect(wxGetClientDisplayRect()))
            .SaveFile(wxString(shots) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class WebAnswerStopTest : public MainWindowTest {
protected:
    WebAnswerStopTest()
    {
        unsetenv("http_proxy");
        const std::string tool = testutil::writeTool(dir, "fake-fpcalc", "printf 'DURATION=11\\nFINGERPRINT=AQAA\\n'");
        WebConfig config;
        config.setValue(WebConfig::AcoustIdHost, server.host());
        config.setValue(WebConfig::AcoustIdKey, "TestKey9");
        config.setValue(WebConfig::FingerprintTool, wxString::FromUTF8(tool));
        config.setValue(WebConfig::LastfmTool, wxString::FromUTF8(dir.path("no-lastfm-tool")));
        config.setValue(WebConfig::MusicBrainzHost, server.host());
        web = std::make_unique<ScopedWebConfig>(config);
        WebTransfer::SetReadingPause(ReadingPauseMs);
    }
    ~WebAnswerStopTest() override
    {
        WebTransfer::SetReadingPause(0);
        // No worker of these look-ups outlives the test.
        EXPECT_TRUE(WebTransfer::WaitForReadings(std::chrono::seconds(10)));
        FreedbDialog::DeleteInstance();
    }

    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    // Runs action from the event loop ms from now.
    void after(int ms, std::function<void()> action)
    {
        auto timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [action](wxTimerEvent&) { action(); });
        timer->StartOnce(ms);
        timers.push_back(std::move(timer));
    }

    // Waits while events go on.
    static void waitEvents(int ms)
    {
        const long long end = nowMs() + ms;
        while (nowMs() < end) {
            testutil::settleEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A look-up of its own: the timers of the last one are gone.
    void startRow()
    {
        timers.clear();
        stopping = false;
        stopHandled = 0;
        readingAtStop = false;
    }

    // Records when a click of button (or Escape, which clicks it) is handled.
    void recordStops(wxWindow* button)
    {
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            if (stopping && stopHandled == 0)
                stopHandled = nowMs();
            event.Skip();
        });
    }

    // The stop of the user: Escape in window, or a click on button. Should the
    // stop not come through, the button is pressed from the program a moment
    // later, so that the look-up does not go on reading.
    void stopBy(bool escape, wxWindow* window, wxButton* button)
    {
        stopping = true;
        if (escape) {
            // A window manager gives the window that appeared the keyboard;
            // the display of the tests has none, and the main window kept it.
            if (wxWindow::FindFocus() == nullptr || wxGetTopLevelParent(wxWindow::FindFocus()) != window)
                button->SetFocus();
            sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(10, 10));
            testutil::settleEvents();
            sim.Char(WXK_ESCAPE);
        } else {
            sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
            testutil::settleEvents();
            sim.MouseClick();
        }
        after(EndWithinMs * 2, [this, button] {
            if (stopHandled != 0 || !button->IsShownOnScreen())
                return;
            ADD_FAILURE() << "the stop did not come through";
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        });
    }

    // What every stopped look-up must show: the reading had begun when the
    // stop came, the look-up ended within the bound of it, and no request
    // followed the one that was answered.
    void expectStoppedWhileReading(long long started, long long ended, int readingsBefore)
    {
        EXPECT_TRUE(readingAtStop) << "the answer was not being read at the stop";
        ASSERT_GT(stopHandled, 0) << "the stop was not handled";
        // Handled when it was made (a window held by the reading would see it
        // at its end), and the look-up ended right after it.
        EXPECT_GE(stopHandled - started, StopAfterMs);
        EXPECT_LT(stopHandled - started, StopAfterMs + EndWithinMs) << "the stop waited";
        EXPECT_LE(stopHandled, ended);
        EXPECT_LT(ended - stopHandled, EndWithinMs) << "the look-up went on after the stop";
        EXPECT_GT(WebTransfer::ReadingsStarted(), readingsBefore);
        waitEvents(500);
        EXPECT_EQ(server.requests().size(), 1u);
    }

    void expectTheEditKept()
    {
        EXPECT_EQ(value(0, MP3FieldCode::Title), "typed, not saved");
        EXPECT_EQ(grid()->GetCellValue(0, col(MP3FieldCode::Title)), "typed, not saved");
        EXPECT_TRUE(FilesChanger::Instance()->isModified(0));
    }

    void openFilesAndEdit()
    {
        open(writeFolder("music", three()));
        edit(0, MP3FieldCode::Title, "typed, not saved");
        testutil::settleEvents();
    }

    WebTestServer server;
    std::unique_ptr<ScopedWebConfig> web;
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
    std::vector<std::unique_ptr<wxTimer>> timers;
    // The user's stop is on its way, and when it was handled.
    bool stopping = false;
    long long stopHandled = 0;
    bool readingAtStop = false;
};

TEST_F(WebAnswerStopTest, StopOrEscapeWhileAnAcoustIdAnswerIsReadEndsTheLookUpAtOnce)
{
    openFilesAndEdit();
    WaitDialog* wait = WaitDialog::Instance();
    auto* stop = wxDynamicCast(wait->FindWindow(wxID_CANCEL), wxButton);
    ASSERT_NE(stop, nullptr);
    recordStops(stop);
    const std::vector<WideShape> shapes = wideShapes();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const bool escape = i % 2 == 1;
        SCOPED_TRACE(std::string(shapes[i].name) + (escape ? ", Escape" : ", Stop"));
        server.clearRequests();
        server.route("/v2/lookup", WebTestServer::Answer()
                                       .header("Content-Type", "application/xml; charset=UTF-8")
                                       .body(shapes[i].body("response")));
        startRow();
        const int readingsBefore = WebTransfer::ReadingsStarted();
        bool shownAtStop = false;
        after(StopAfterMs, [&] {
            readingAtStop = WebTransfer::ReadingsStarted() > readingsBefore;
            shownAtStop = wait->IsShown();
            if (i == 0)
                shoot(frame, "web-answer-reading-wait");
            stopBy(escape, wait, stop);
        });
        grid()->SetGridCursor(0, col(MP3FieldCode::Title));
        wxCommandEvent lookUp(wxEVT_MENU, ID_Menu_TagFromWeb);
        lookUp.SetEventObject(frame);
        const long long started = nowMs();
        frame->GetEventHandler()->ProcessEvent(lookUp);
        const long long ended = nowMs();
        EXPECT_TRUE(shownAtStop);
        expectStoppedWhileReading(started, ended, readingsBefore);
        EXPECT_FALSE(wait->IsShown());
        expectTheEditKept();
    }
    const std::vector<WebTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line.rfind("GET /v2/lookup?format=xml&client=TestKey9&duration=11&", 0), 0u);
}

TEST_F(WebAnswerStopTest, StopWhileAMusicBrainzAnswerIsReadEndsTheAlbumLookUpAtOnce)
{
    openFilesAndEdit();
    AlbumDialogs albumDialogs;
    CommandDialogs::SetInstance(&albumDialogs);
    FreedbDialog* dialog = FreedbDialog::Instance();
    recordStops(dialog->getButton());
    const std::vector<WideShape> shapes = wideShapes();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const WideShape& shape = shapes[i];
        SCOPED_TRACE(shape.name);
        server.clearRequests();
        server.route("/ws/2/discid/*", WebTestServer::Answer()
                                           .header("Content-Type", "application/xml; charset=UTF-8")
                                           .body(shape.body("metadata")));
        startRow();
        const int readingsBefore = WebTransfer::ReadingsStarted();
        wxString labelAtStop;
        long long started = 0, ended = 0;
        after(300, [&] {
            // In the dialog's modal loop: "Get" on MusicBrainz, stopped a
            // second later, then the dialog closed.
            dialog->serverChoice()->SetSelection(2);
            after(StopAfterMs, [&] {
                readingAtStop = WebTransfer::ReadingsStarted() > readingsBefore;
                labelAtStop = dialog->getButton()->GetLabel();
                if (i == 0)
                    shoot(dialog, "web-answer-reading-album");
                stopBy(false, dialog, dialog->getButton());
            });
            wxCommandEvent get(wxEVT_BUTTON, dialog->getButton()->GetId());
            get.SetEventObject(dialog->getButton());
            started = nowMs();
            dialog->getButton()->GetEventHandler()->ProcessEvent(get);
            ended = nowMs();
            EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
            waitEvents(300);
            dialog->EndModal(wxID_CANCEL);
        });
        command(ID_Menu_AlbumFromWeb);
        EXPECT_EQ(labelAtStop, "Stop");
        expectStoppedWhileReading(started, ended, readingsBefore);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests()[0].line.rfind("GET /ws/2/discid/", 0), 0u);
        EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
        expectTheEditKept();
    }
}

} // namespace
