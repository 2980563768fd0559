/*
 * GUI tests of the album look-up dialog, run against two local freedb servers and, for the third
 * server entry, a MusicBrainz client whose answers come from the test's own album. The fixture
 * writes a web config naming those hosts, a settings file and a client factory, then each test
 * puts MP3 files, opens the dialog on file numbers and presses buttons with events sent directly.
 * Checks read the grids, the request lines each server logged (cut down by commands()), the
 * message boxes the hook answered, and the undo history. Long waits are driven by after(): its
 * timer fires while a press is still inside the dialog's network wait, which dispatches events
 * only because the fixture keeps an event loop active.
 */
#include "web/ui/FreedbDialog.h"

#include "app/ConfigEx.h"
#include "app/WxImageDecoder.h"
#include "core/CommandWeb.h"
#include "core/UndoHistory.h"
#include "web/CDDBClient.h"
#include "web/CacheFolder.h"
#include "web/FreedbClient.h"
#include "web/MusicBrainzClient.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"
#include "web/ui/DiskIdGrid.h"
#include "web/ui/FoundAlbumGrid.h"
#include "web/ui/PresentAlbumGrid.h"

#include "../../app/PictureTestUtil.h"
#include "../../app/ScreenGrab.h"
#include "../../core/EditingFixture.h"
#include "AlbumResponses.h"
#include "ScopedGlobalConfig.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
// Last: the X11 headers define names that other headers use.
#include <X11/Xlib.h>

namespace {

// Path every freedb route starts from; answer() adds "?cmd=cddb+", the command and a trailing "*",
// so "read+rock" becomes "/~cddb/cddb.cgi?cmd=cddb+read+rock*".
const std::string Cgi = "/~cddb/cddb.cgi";
// Written as the MusicBrainz entry of the web config; ServiceOf maps exactly this text to the
// MusicBrainz service, so choosing the third entry makes the factory build the test's MusicBrainz
// client and no network request is made.
const char* const MusicBrainzHost = "musicbrainz.test";

// A MusicBrainz stand-in: one release with a picture, its calls recorded.
class TestMusicBrainzClient : public CDDBClient {
public:
    // Every call in order; tests compare the whole list, e.g. setToc, query, then "read rel-1",
    // with no setServer entry.
    std::vector<std::string> calls;
    // Copied from mbAlbum when the factory builds the client; query and read both draw on it, so a
    // test that changes it later changes the answer of the next Get made with this client.
    Album album;
    // Id of the single match; the dialog hands it back to read(), which logs it as "read rel-1".
    std::string releaseId = "rel-1";

    void setServer(const wxString& host) override { calls.push_back("setServer " + host.ToStdString()); }
    void setToc(std::shared_ptr<CDTocCreator>) override { calls.push_back("setToc"); }
    wxString discId() const override { return "mb-disc"; }
    // Each call allocates new Matches holding one row in Matches' column order: id, artist, album,
    // an empty genre and the year.
    QueryResponse* query() override
    {
        calls.push_back("query");
        auto* matches = new Matches;
        matches->rows = {{releaseId, album.albumArtist, album.albumTitle, "", album.albumYear}};
        return matches;
    }
    // Returns a new copy of the album, so answers already returned keep their tracks when the test
    // changes album afterwards; the second argument is ignored.
    ReadResponse* read(const wxString& id, const wxString&) override
    {
        calls.push_back("read " + id.ToStdString());
        return new Album(album);
    }
    wxString errorText() const override { return wxString(); }
    // Only recorded: the test client has no wait to end, so Stop has nothing else to do here.
    void stop() override { calls.push_back("stop"); }
};

// Answers every message box with OK and keeps its text; the album dialog
// itself, shown modally by a test, is let through.
class MessageHook : public wxModalDialogHook {
public:
    // Registered for the hook's whole life, so every modal dialog shown during a test passes
    // through Enter.
    MessageHook() { Register(); }
    ~MessageHook() override { Unregister(); }
    std::vector<std::string> messages;

protected:
    // Returning wxID_NONE lets a dialog show as usual; any other value ends its ShowModal at once
    // with that value, without showing it.
    int Enter(wxDialog* dialog) override
    {
        // Let through so ShownModallyItEndsWithApply can run the dialog's own modal loop.
        if (dynamic_cast<FreedbDialog*>(dialog))
            return wxID_NONE;
        // Kept as "title: message", so an error box reads "Error: ..." in the tests' checks.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back((box->GetTitle() + ": " + box->GetMessage()).ToStdString());
        else
            messages.push_back("dialog " + dialog->GetTitle().ToStdString());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Each test gets its own settings file, web config, test servers and event loop; the dialog
// pointer is the one open() made last.
class FreedbDialogTest : public EditingTest {
protected:
    // The settings file sits in the fixture's own directory, so what the dialog saves on deletion
    // can be read back through settings.get().
    FreedbDialogTest() : settings(new wxFileConfig("", "", wxString::FromUTF8(dir.path("settings.conf")), "",
                                                   wxCONFIG_USE_LOCAL_FILE))
    {
        ConfigEx::Create();
        WxImageDecoder::Install();
        WebConfig config;
        // The five-second time-out is also the bound the stop tests check elapsed time against: a
        // look-up that ended by time-out would not come in under 5000 ms.
        config.setValue(WebConfig::TimeoutSeconds, "5");
        // The three hosts become the server choice's entries in this order: first server, second
        // server, MusicBrainz.
        config.setValue(WebConfig::FreedbHost, server.host());
        config.setValue(WebConfig::FreedbSecondHost, second.host());
        config.setValue(WebConfig::MusicBrainzHost, MusicBrainzHost);
        // Kept for the whole test; tests that need other hosts put a nested ScopedWebConfig on
        // top.
        web = std::make_unique<ScopedWebConfig>(config);
        // Freedb gets the real client, talking to the test servers; any other service gets the
        // test MusicBrainz client, or nullptr when musicBrainzBuilt is false, which
        // AServiceThisBuildLacksSaysSo turns into an error message. mbAlbum is copied at creation,
        // so it must be set before the Get that builds the client.
        factory = [this](FreedbDialogController::Service service) -> std::unique_ptr<CDDBClient> {
            if (service == FreedbDialogController::Freedb)
                return std::make_unique<FreedbClient>();
            if (!musicBrainzBuilt)
                return nullptr;
            auto client = std::make_unique<TestMusicBrainzClient>();
            // Non-owning pointer so tests can read calls and change the album of the client the
            // dialog holds.
            musicBrainz = client.get();
            musicBrainz->album = mbAlbum;
            return client;
        };
    }
    // Destroy defers the deletion; settling events lets it run while the loop, hook and servers
    // still exist, as the body runs before any member is destroyed.
    ~FreedbDialogTest() override
    {
        if (dialog)
            dialog->Destroy();
        testutil::settleEvents();
    }

    // Routes and request logs are worthless if a server did not start, so the test stops here.
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(second.isRunning());
    }

    // n files with titles "Old 1"... and year 1970, loaded.
    void putFiles(int n)
    {
        // Files 01.mp3, 02.mp3, ... each carry title "Old n" and year 1970; the tests rely on file
        // i having "Old i+1", e.g. v2(0, Title) is "Old 1".
        for (int i = 0; i < n; ++i)
            put(wxString::Format("%02d.mp3", i + 1).ToStdString(),
                mp3({fixture::textFrame("TIT2", "Old " + std::to_string(i + 1)), fixture::textFrame("TYER", "1970")}));
        load();
    }

    // Each call builds a new dialog and overwrites the pointer, so a test that opens twice first
    // destroys or deletes the old one and sets it to null. The files go to the present grid before
    // Show, and events are settled so layout and sizes are final before any check.
    FreedbDialog* open(std::initializer_list<int> fnums)
    {
        dialog = new FreedbDialog(factory);
        FnumSel sel(fnums);
        dialog->presentGrid()->setFnums(sel);
        dialog->Show();
        testutil::settleEvents();
        return dialog;
    }

    // The event is processed synchronously: for Get the call returns only when the look-up ends,
    // since the dialog waits inside the handler, which is why stops are pressed from after().
    void press(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
    }

    // Runs action from the event loop after ms, while the dialog waits.
    void after(int ms, std::function<void()> action)
    {
        // Each call binds one more handler to the same timer; handlers bound earlier stay bound,
        // so a later firing would run every action given so far.
        timer.Bind(wxEVT_TIMER, [action](wxTimerEvent&) { action(); });
        timer.StartOnce(ms);
    }

    // delay is in seconds and only applied when positive; with answerTwoDiscs(30) the first read's
    // answer comes after 30 s, well past the stop tests' 300 ms timer.
    static void answer(WebTestServer& s, const std::string& command, const std::string& file, double delay = 0)
    {
        WebTestServer::Answer a;
        if (delay > 0)
            a.delay(delay);
        s.route(Cgi + "?cmd=cddb+" + command + "*", a.bodyFile("web/answers/freedb/" + file));
    }
    // Two matches: rock 7a0b9c0d (three tracks) and misc 0d01a403 (two tracks,
    // no year, no genre).
    void answerTwoDiscs(double firstReadDelay = 0)
    {
        // The query answer lists the two discs; the rock read comes from a file and may be
        // delayed, the misc read is given inline.
        answer(server, "query", "query-211.txt");
        answer(server, "read+rock", "read-210.txt", firstReadDelay);
        // A complete read answer: the 210 status line, keys with empty year, genre and extended
        // data, two track titles, and the "." line that ends the entry.
        server.route(Cgi + "?cmd=cddb+read+misc*",
                     WebTestServer::Answer().body("210 misc 0d01a403 CD database entry follows\r\n"
                                                  "DISCID=0d01a403\r\nDTITLE=Other Artist / Other Album\r\n"
                                                  "DYEAR=\r\nDGENRE=\r\nTTITLE0=One\r\nTTITLE1=Two\r\n"
                                                  "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nPLAYORDER=\r\n.\r\n"));
    }

    // Each request line is cut between "cmd=cddb+" and the first '&': a line with
    // "cmd=cddb+read+rock+7a0b9c0d&hello=..." gives "read+rock+7a0b9c0d". With no '&', find gives
    // npos and substr keeps the rest of the line.
    std::vector<std::string> commands(const WebTestServer& s) const
    {
        std::vector<std::string> result;
        for (const auto& r : s.requests()) {
            const std::size_t cmd = r.line.find("cmd=cddb+");
            const std::string command = r.line.substr(cmd + 9, r.line.find('&') - cmd - 9);
            // The query's table of contents is the freedb client's business.
            result.push_back(command.rfind("query", 0) == 0 ? "query" : command);
        }
        return result;
    }

    // The column is looked up by field code through the grid's header, so checks don't depend on
    // column order.
    wxString foundCell(int row, int code) const
    {
        return dialog->foundGrid()->GetCellValue(row, dialog->foundGrid()->colHeader().col(code));
    }
    // Apply's state is set by update-UI handlers, which otherwise run only on idle; sending them
    // recursively first makes the check read the current state.
    bool applyEnabled() const
    {
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog->applyButton()->IsEnabled();
    }
    // SetSelection sends no choice event, so nothing is looked up here; the entry counts at the
    // next Get, as TheServerEntryChoosesTheServiceAtEachGet shows.
    void chooseServer(int entry)
    {
        dialog->serverChoice()->SetSelection(entry);
    }
    // Moving the grid cursor to a row makes the dialog show that disc, reading it if needed;
    // settling lets that finish before the test checks the found grid.
    void chooseDisc(int row)
    {
        dialog->diskIdGrid()->SetGridCursor(row, 1);
        testutil::settleEvents();
    }

    // The network waits dispatch the window's events only while a loop is
    // active, as the dialog's modal loop is in the program.
    wxGUIEventLoop loop;
    // Built after loop and destroyed before it, keeping the loop active for the whole test.
    wxEventLoopActivator activeLoop{&loop};
    ScopedGlobalConfig settings;
    std::unique_ptr<ScopedWebConfig> web;
    WebTestServer server;
    WebTestServer second;
    FreedbDialogController::ClientFactory factory;
    // Set to false to make the factory return no MusicBrainz client.
    bool musicBrainzBuilt = true;
    // Null until the factory builds a MusicBrainz client; owned by whatever holds the client.
    TestMusicBrainzClient* musicBrainz = nullptr;
    // Starts with Album's defaults ("Album Artist", "The Album", 1999, Rock) unless a test sets
    // it.
    Album mbAlbum;
    MessageHook hook;
    wxTimer timer;
    // Raw pointer; the destructor destroys the dialog only if a test did not already delete it and
    // set this to null.
    FreedbDialog* dialog = nullptr;
};

// Checks the freshly built dialog: three server entries in config order with the first chosen, the
// 750 x 550 default size, a 150 x 150 cover frame, a hidden throbber with a valid animation, and
// Apply disabled while nothing was found.
TEST_F(FreedbDialogTest, TheWindowAsBuilt)
{
    open({});
    EXPECT_EQ(dialog->GetTitle(), "Get album tags from Web");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_EQ(dialog->applyButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog->cancelButton()->GetId(), wxID_CANCEL);
    EXPECT_FALSE(dialog->throbber()->IsShown());
    EXPECT_TRUE(dialog->throbber()->GetAnimation().IsOk());
    ASSERT_EQ(dialog->serverChoice()->GetCount(), 3u);
    EXPECT_EQ(dialog->serverChoice()->GetString(0), server.host());
    EXPECT_EQ(dialog->serverChoice()->GetString(1), second.host());
    EXPECT_EQ(dialog->serverChoice()->GetString(2), MusicBrainzHost);
    EXPECT_EQ(dialog->selectedServer(), server.host());
    EXPECT_EQ(dialog->GetSize(), wxSize(750, 550));
    EXPECT_EQ(dialog->coverBitmap()->GetBitmap().GetSize(), wxSize(150, 150));
    EXPECT_FALSE(applyEnabled());
}

// The disc and found grids are filled by hand first, so the checks show that Get with no files
// empties them rather than that they were never filled; no request is made and no message is
// shown.
TEST_F(FreedbDialogTest, GetWithAnEmptyListEmptiesTheOtherListsAndAsksNothing)
{
    open({});
    Matches matches;
    matches.rows = {{"7a0b9c0d", "A", "One", "rock", ""}};
    dialog->diskIdGrid()->setResponse(matches, "x");
    Album album;
    album.tracks = {{"T", "", "", ""}};
    // covers = 1 with no pictures makes coverCount 1, whose cover(0) is a default Cover.
    album.covers = 1;
    dialog->foundGrid()->setResponse(album);
    press(dialog->getButton());
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 0);
    EXPECT_TRUE(dialog->foundGrid()->covers().empty());
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(hook.messages.empty());
}

// Get queries, lists both discs and reads only the first; Apply becomes enabled once tracks are
// found.
TEST_F(FreedbDialogTest, GetListsTheDiscsReadsTheFirstAndServesAChosenRowOnce)
{
    putFiles(3);
    answerTwoDiscs();
    open({0, 1, 2});
    press(dialog->getButton());
    ASSERT_EQ(dialog->diskIdGrid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog->diskIdGrid()->GetCellValue(1, 0), "0d01a403");
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query", "read+rock+7a0b9c0d"}));
    ASSERT_EQ(dialog->foundGrid()->GetNumberRows(), 3);
    EXPECT_EQ(foundCell(0, MP3FieldCode::Title), "First Song");
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_FALSE(dialog->throbber()->IsShown());
    EXPECT_TRUE(applyEnabled());

    // Another row is read once; going back and forth is served from the
    // answers already read.
    chooseDisc(1);
    ASSERT_EQ(dialog->foundGrid()->GetNumberRows(), 2);
    EXPECT_EQ(foundCell(0, MP3FieldCode::Title), "One");
    chooseDisc(0);
    EXPECT_EQ(foundCell(0, MP3FieldCode::Title), "First Song");
    chooseDisc(1);
    EXPECT_EQ(foundCell(1, MP3FieldCode::Title), "Two");
    // Three reads in all after four disc choices: each disc is read once and later choices are
    // served from the answers kept.
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query", "read+rock+7a0b9c0d", "read+misc+0d01a403"}));
    EXPECT_TRUE(dialog->diskIdGrid()->IsEnabled());
    EXPECT_TRUE(hook.messages.empty());
}

// query-202.txt is a no-match answer: the disc grid shows one row with the disc id the client
// computed and "No match found" in its third column.
TEST_F(FreedbDialogTest, NoMatchShowsTheDiscIdAndReadsNothing)
{
    putFiles(2);
    answer(server, "query", "query-202.txt");
    open({0, 1});
    press(dialog->getButton());
    ASSERT_EQ(dialog->diskIdGrid()->GetNumberRows(), 1);
    EXPECT_EQ(dialog->diskIdGrid()->GetCellValue(0, 0), dialog->controller().client()->discId());
    EXPECT_EQ(dialog->diskIdGrid()->GetCellValue(0, 2), "No match found");
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query"}));
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(hook.messages.empty());
}

// Every path under Cgi answers 500, so the query itself fails: one box titled "Error" with the
// client's error text, and the dialog is back to Get with no discs.
TEST_F(FreedbDialogTest, AFailedLookUpSaysWhyAndTheDialogGoesBackToIdle)
{
    putFiles(2);
    server.route(Cgi, WebTestServer::Answer().status(500, "Internal Server Error"));
    open({0, 1});
    press(dialog->getButton());
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0], "Error: " + dialog->controller().client()->errorText().ToStdString());
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_FALSE(dialog->throbber()->IsShown());
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
}

// The first read is delayed 30 s; at 300 ms the timer checks the busy state and presses Stop from
// inside the wait. Ending in under 5000 ms shows Stop, not the 5 s time-out, ended it; the disc
// list stays, the found grid stays empty, and the misc disc, answered at once, can still be read.
TEST_F(FreedbDialogTest, StopDuringTheFirstReadKeepsTheDiscListAndALaterRowIsRead)
{
    putFiles(3);
    answerTwoDiscs(30);
    open({0, 1, 2});
    bool busyWhileWaiting = false;
    after(300, [&] {
        busyWhileWaiting = dialog->getButton()->GetLabel() == "Stop" && dialog->throbber()->IsShown() &&
                           !dialog->applyButton()->IsEnabled() && !dialog->diskIdGrid()->IsEnabled();
        press(dialog->getButton());
    });
    const wxLongLong start = wxGetLocalTimeMillis();
    press(dialog->getButton());
    EXPECT_LT(wxGetLocalTimeMillis() - start, 5000);
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_TRUE(dialog->controller().isStopped());
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_TRUE(hook.messages.empty()); // stopped: no message

    chooseDisc(1);
    EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 2);
    EXPECT_TRUE(hook.messages.empty());
}

// The query is delayed 30 s and Cancel is pressed inside the wait: no message, and every grid
// including the present files is emptied.
TEST_F(FreedbDialogTest, CancelDuringTheQueryStopsItQuietlyAndEmptiesTheDialog)
{
    putFiles(2);
    server.route(Cgi, WebTestServer::Answer().delay(30).bodyFile("web/answers/freedb/query-211.txt"));
    open({0, 1});
    after(300, [&] { press(dialog->cancelButton()); });
    const wxLongLong start = wxGetLocalTimeMillis();
    press(dialog->getButton());
    EXPECT_LT(wxGetLocalTimeMillis() - start, 5000);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(dialog->presentGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
}

// The second server answers the query with no match; the first server must see nothing until the
// entry points at it.
TEST_F(FreedbDialogTest, TheServerEntryChoosesTheServiceAtEachGet)
{
    putFiles(2);
    answerTwoDiscs();
    answer(second, "query", "query-202.txt");
    mbAlbum.tracks = {{"MB 1", "", "", "track-1"}, {"MB 2", "", "", "track-2"}};
    open({0, 1});

    chooseServer(1);
    press(dialog->getButton());
    EXPECT_EQ(commands(second), (std::vector<std::string>{"query"}));
    EXPECT_TRUE(server.requests().empty());

    chooseServer(2);
    press(dialog->getButton());
    ASSERT_NE(musicBrainz, nullptr);
    EXPECT_EQ(dialog->controller().client(), musicBrainz);
    // The test client is used without setServer: only the table of contents, the query and the
    // read of its one release.
    EXPECT_EQ(musicBrainz->calls, (std::vector<std::string>{"setToc", "query", "read rel-1"}));
    EXPECT_EQ(foundCell(1, MP3FieldCode::Title), "MB 2");
    EXPECT_EQ(commands(second), (std::vector<std::string>{"query"}));

    // A row chosen later goes to the client of the last "Get", whatever the
    // entry says now.
    chooseServer(0);
    EXPECT_EQ(dialog->controller().client(), musicBrainz);
    press(dialog->getButton());
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query", "read+rock+7a0b9c0d"}));
    // Still three calls: the last Get went to the first freedb server.
    EXPECT_EQ(musicBrainz->calls.size(), 3u);
    EXPECT_TRUE(hook.messages.empty());
}

// Calling getAlbums() directly while a look-up waits must add no request; the timer then presses
// Stop so the outer press returns.
TEST_F(FreedbDialogTest, ASecondLookUpWhileOneRunsStartsNothing)
{
    putFiles(2);
    server.route(Cgi, WebTestServer::Answer().delay(30).bodyFile("web/answers/freedb/query-211.txt"));
    open({0, 1});
    std::size_t requestsDuringSecond = 0;
    after(300, [&] {
        dialog->controller().getAlbums();
        requestsDuringSecond = server.requests().size();
        EXPECT_EQ(dialog->getButton()->GetLabel(), "Stop");
        press(dialog->getButton());
    });
    press(dialog->getButton());
    EXPECT_EQ(requestsDuringSecond, 1u);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_FALSE(dialog->controller().isWorking());
}

// A click of the first mouse button at the pointer, sent to the X server
// through the XTest extension and left in the program's queue: nothing here
// dispatches it.
void queueClick()
{
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    // The XTest library is opened at run time; the static locals keep the handle and function for
    // later calls, and a missing library or symbol fails the test through the assertion.
    static void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    static auto fake = xtst ? reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    ASSERT_NE(fake, nullptr) << "libXtst";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Press then release of the first button with no delay, delivered to the window under the
    // pointer, which the test has put on the Get button.
    fake(display, 1, 1, 0);
    fake(display, 1, 0, 0);
    // XSync makes the X server handle both events before this separate connection closes; the
    // program's own connection receives the click later.
    XSync(display, False);
    XCloseDisplay(display);
}

// The user clicks "Stop" while the window thread is held near the end of the
// look-up (the click waits in the display's queue); the look-up ends and the
// button reads "Get" again before the click is handled: it starts nothing.
// A click made after that starts the next look-up.
TEST_F(FreedbDialogTest, AClickQueuedWhileTheButtonReadStopDoesNotStartANewLookUp)
{
    putFiles(3);
    // The first read answers after 0.5 s, so the timer at 200 ms finds the look-up still waiting.
    answerTwoDiscs(0.5);
    open({0, 1, 2});
    wxUIActionSimulator sim;
    // The pointer is moved to the centre of Get so the queued click lands on it.
    sim.MouseMove(dialog->getButton()->GetScreenRect().GetPosition() + dialog->getButton()->GetSize() / 2);
    testutil::settleEvents();
    int clicks = 0;
    // Counts every button event and lets it go on, so the dialog's own handler still runs.
    dialog->getButton()->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++clicks;
        event.Skip();
    });
    wxString labelAtClick;
    after(200, [&] {
        // The read of the first disc waits for its answer; the window thread
        // is held here while the user clicks and the answer comes.
        labelAtClick = dialog->getButton()->GetLabel();
        queueClick();
        // Held past the 0.5 s answer, so the look-up can end while the click is still unread in
        // the queue.
        wxMilliSleep(800);
    });
    // Get is sent as an event, not clicked; the counting handler sees it too, so it is the first
    // of the clicks counted.
    wxCommandEvent get(wxEVT_BUTTON, dialog->getButton()->GetId());
    get.SetEventObject(dialog->getButton());
    dialog->getButton()->GetEventHandler()->ProcessEvent(get);
    EXPECT_EQ(labelAtClick, "Stop");
    // Still 1: the queued click was not dispatched while the look-up ran.
    EXPECT_EQ(clicks, 1) << "the click was handled before the look-up ended";
    testutil::settleEvents();
    wxMilliSleep(300);
    testutil::settleEvents();
    // Now 2, yet the commands show no second look-up: the late click found Get and started
    // nothing.
    EXPECT_EQ(clicks, 2) << "the queued click never came";
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query", "read+rock+7a0b9c0d"}));
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 3);

    queueClick();
    testutil::settleEvents();
    // Waits up to 50 x 20 ms = 1 s for the new query and read to reach the server.
    for (int i = 0; i < 50 && commands(server).size() < 4; ++i) {
        wxMilliSleep(20);
        testutil::settleEvents();
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(commands(server), (std::vector<std::string>{"query", "read+rock+7a0b9c0d", "query", "read+rock+7a0b9c0d"}));
    EXPECT_TRUE(hook.messages.empty());
}

// Uses the real MusicBrainz client from CreateClient against a local server: the discid request
// lists two releases, the first is read, and Apply writes titles and the release id.
TEST_F(FreedbDialogTest, MusicBrainzThroughItsClientLibraryIsLookedUpAndApplied)
{
    // The service's answers from a server of their own; the library would go
    // through a proxy named in the environment.
    unsetenv("http_proxy");
    WebTestServer musicBrainzServer;
    ASSERT_TRUE(musicBrainzServer.isRunning());
    fixture::TempDir caches;
    // Caches go to a temporary folder for the test; the folder is reset at its end.
    CacheFolder::SetForTests(wxString::FromUTF8(caches.path()));
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::MusicBrainzHost, musicBrainzServer.host());
    ScopedWebConfig scoped(config);
    for (const auto& [path, file] : {std::pair<std::string, std::string>{"/ws/2/discid/*", "discid-two-releases.xml"},
                                     {"/ws/2/release/*", "release-plain.xml"}})
        musicBrainzServer.route(path, WebTestServer::Answer()
                                          .header("Content-Type", "application/xml; charset=UTF-8")
                                          .bodyFile("web/answers/musicbrainz/" + file));
    putFiles(2);
    factory = FreedbDialogController::CreateClient;
    open({0, 1});
    chooseServer(2);
    press(dialog->getButton());
    // The first message is streamed only when the check fails, that is, when there is one.
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front();
    ASSERT_EQ(dialog->diskIdGrid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog->diskIdGrid()->GetCellValue(0, 2), "Homogenic");
    ASSERT_EQ(dialog->foundGrid()->GetNumberRows(), 2);
    EXPECT_EQ(foundCell(1, MP3FieldCode::Title), "B");
    const auto requests = musicBrainzServer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // rfind at position 0 checks that the second request starts with the release path, i.e. that
    // the first listed release was read.
    EXPECT_EQ(requests[1].line.rfind("GET /ws/2/release/0f1e2d3c-0000-4000-8000-000000000001?", 0), 0u)
        << requests[1].line;
    EXPECT_TRUE(server.requests().empty());

    press(dialog->applyButton());
    // One undo step: with no pictures in the answer there is no second step.
    ASSERT_EQ(UndoHistory::Instance()->count(), 1u); // no pictures
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "A");
    EXPECT_EQ(v2(1, MP3FieldCode::Title), "B");
    EXPECT_EQ(v2(0, MP3FieldCode::Year), "1970"); // the release gives no date
    EXPECT_EQ(file(0)->getMusicBrainzAlbumId(), "0f1e2d3c-0000-4000-8000-000000000030");
    CacheFolder::SetForTests(wxString());
    WebCaches::SaveAll();
    CacheFolder::Reset();
}

// The discid answer is delayed 60 s; a 50 ms ticker counts timer events while the look-up waits,
// and Stop is pressed at 1 s.
TEST_F(FreedbDialogTest, StopEndsAMusicBrainzLookUpOnASilentServer)
{
    unsetenv("http_proxy");
    WebTestServer silent;
    ASSERT_TRUE(silent.isRunning());
    silent.route("/ws/2/discid/*", WebTestServer::Answer().delay(60).body("<metadata/>"));
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::MusicBrainzHost, silent.host());
    ScopedWebConfig scoped(config);
    putFiles(2);
    factory = FreedbDialogController::CreateClient;
    open({0, 1});
    chooseServer(2);
    int ticks = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    ticker.Start(50);
    after(1000, [&] { press(dialog->getButton()); });
    const wxLongLong start = wxGetLocalTimeMillis();
    press(dialog->getButton());
    ticker.Stop();
    EXPECT_LT(wxGetLocalTimeMillis() - start, 5000);
    // Over one second at 50 ms about 20 ticks could come; more than 5 shows the wait kept
    // dispatching events.
    EXPECT_GT(ticks, 5); // the window's events went on during the wait
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
}

// No fixture: only the mapping from server text to service and the client class each service
// builds. Any text other than the configured MusicBrainz host means freedb.
TEST(FreedbDialogClients, TheServerTextChoosesTheService)
{
    WebConfig config;
    config.setValue(WebConfig::MusicBrainzHost, MusicBrainzHost);
    ScopedWebConfig scoped(config);
    using Controller = FreedbDialogController;
    EXPECT_EQ(Controller::ServiceOf(MusicBrainzHost), Controller::MusicBrainz);
    EXPECT_EQ(Controller::ServiceOf(config.value(WebConfig::FreedbHost)), Controller::Freedb);
    EXPECT_EQ(Controller::ServiceOf("elsewhere.example"), Controller::Freedb);
    EXPECT_NE(dynamic_cast<FreedbClient*>(Controller::CreateClient(Controller::Freedb).get()), nullptr);
    EXPECT_NE(dynamic_cast<MusicBrainzClient*>(Controller::CreateClient(Controller::MusicBrainz).get()), nullptr);
}

// With no client for the service, Get shows one error naming the host and goes back to Get.
TEST_F(FreedbDialogTest, AServiceThisBuildLacksSaysSo)
{
    putFiles(1);
    musicBrainzBuilt = false;
    open({0});
    chooseServer(2);
    press(dialog->getButton());
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0], std::string("Error: The look-up on ") + MusicBrainzHost + " is not available.");
    EXPECT_EQ(dialog->getButton()->GetLabel(), "Get");
}

TEST_F(FreedbDialogTest, ApplyWritesWhatTheAnswerGaveAsOneStep)
{
    putFiles(3);
    // A genre and a release id of the file's own, to show the answer's missing fields leave them
    // alone.
    changer->writeStored(0, MP3FieldCode::Genre, "Jazz", CurrentTag);
    file(0)->setMusicBrainzAlbumId("own-release");
    answerTwoDiscs();
    open({0, 1, 2});
    press(dialog->getButton());
    // The second disc has two tracks, no year and no genre.
    chooseDisc(1);
    press(dialog->applyButton());
    // All tag changes of Apply are one undo step.
    ASSERT_EQ(UndoHistory::Instance()->count(), 1u);
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "One");
    EXPECT_EQ(v2(1, MP3FieldCode::Title), "Two");
    EXPECT_EQ(v2(0, MP3FieldCode::Artist), "Other Artist");
    EXPECT_EQ(v2(0, MP3FieldCode::Album), "Other Album");
    EXPECT_EQ(v2(1, MP3FieldCode::Track), "2");
    // What the answer lacks stays as the files had it.
    EXPECT_EQ(v2(0, MP3FieldCode::Year), "1970");
    EXPECT_EQ(v2(0, MP3FieldCode::Genre), "Jazz");
    EXPECT_EQ(file(0)->getMusicBrainzAlbumId(), "own-release");
    EXPECT_EQ(v2(2, MP3FieldCode::Title), "Old 3"); // no third track
    // The dialog is emptied for its next showing.
    EXPECT_EQ(dialog->presentGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 0);
    EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
    EXPECT_FALSE(dialog->IsShown());

    // Undoing the step restores the old titles and leaves file 1 unmodified.
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "Old 1");
    EXPECT_EQ(v2(1, MP3FieldCode::Track), "");
    EXPECT_FALSE(file(1)->isModified());
}

// A 300 x 200 PNG answered as the album's picture; Apply writes tags, then pictures as a second
// undo step, and sets the release id on every file.
TEST_F(FreedbDialogTest, ApplyAddsThePicturesAsASecondStepAndTheReleaseAsAlbumId)
{
    putFiles(2);
    const fixture::Bytes png = testutil::encodedPicture(300, 200, wxBITMAP_TYPE_PNG);
    Cover front = Cover::FromPictureData(png.data(), png.size(), "image/png");
    front.setPictureType(3);
    mbAlbum.tracks = {{"MB 1", "", "", "track-1"}, {"MB 2", "Guest", "", "track-2"}};
    mbAlbum.release = "rel-1";
    mbAlbum.pictures = {front};
    open({0, 1});
    chooseServer(2);
    press(dialog->getButton());
    // The picture shrunk into the frame: 150 x 100 at the top left, white below.
    const wxImage shown = dialog->coverBitmap()->GetBitmap().ConvertToImage();
    ASSERT_EQ(shown.GetSize(), wxSize(150, 150));
    EXPECT_NE(wxColour(shown.GetRed(140, 90), shown.GetGreen(140, 90), shown.GetBlue(140, 90)), *wxWHITE);
    EXPECT_EQ(wxColour(shown.GetRed(140, 110), shown.GetGreen(140, 110), shown.GetBlue(140, 110)), *wxWHITE);

    press(dialog->applyButton());
    ASSERT_EQ(UndoHistory::Instance()->count(), 2u);
    EXPECT_EQ(v2(1, MP3FieldCode::Artist), "Guest");
    // Track 2 has its own artist; track 1's is empty, so it gets the album artist.
    EXPECT_EQ(v2(0, MP3FieldCode::Artist), "Album Artist");
    for (int f : {0, 1}) {
        EXPECT_EQ(file(f)->getMusicBrainzAlbumId(), "rel-1");
        EXPECT_EQ(file(f)->id3v2().view().covers().size(), 1u) << f;
    }
    // The track id "track-2" is written as a UFID under the MusicBrainz track owner.
    EXPECT_EQ(file(1)->id3v2().view().ufids().count(CommandFcState::MusicBrainzTrackOwner), 1u);

    // Undo goes in reverse: first the pictures, then the tags and release id.
    UndoHistory::Instance()->undo();
    EXPECT_TRUE(file(0)->id3v2().view().covers().empty());
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "MB 1");
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "Old 1");
    EXPECT_EQ(file(0)->getMusicBrainzAlbumId(), "");
}

TEST_F(FreedbDialogTest, CancelAndTheCloseBoxEmptyTheDialogAndWriteNothing)
{
    putFiles(3);
    answerTwoDiscs();
    // The same checks for Cancel and for closing the window; each pass opens a fresh dialog and
    // ends by destroying it and setting the pointer to null, so the destructor does not destroy it
    // again.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        open({0, 1, 2});
        press(dialog->getButton());
        ASSERT_EQ(dialog->foundGrid()->GetNumberRows(), 3);
        if (closeBox) {
            dialog->Close();
            testutil::settleEvents();
        } else {
            press(dialog->cancelButton());
        }
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->presentGrid()->GetNumberRows(), 0);
        EXPECT_EQ(dialog->foundGrid()->GetNumberRows(), 0);
        EXPECT_TRUE(dialog->foundGrid()->covers().empty());
        EXPECT_EQ(dialog->diskIdGrid()->GetNumberRows(), 0);
        EXPECT_TRUE(dialog->controller().isStopped());
        EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
        EXPECT_EQ(v2(0, MP3FieldCode::Title), "Old 1");
        dialog->Destroy();
        dialog = nullptr;
        testutil::settleEvents();
    }
}

// The shared instance is shown modally; the hook lets it through, and the queued action runs
// inside its modal loop, fills the found grid and presses Apply, which ends showFor with wxID_OK.
TEST_F(FreedbDialogTest, ShownModallyItEndsWithApply)
{
    putFiles(2);
    answerTwoDiscs();
    FreedbDialog* single = FreedbDialog::Instance();
    EXPECT_EQ(FreedbDialog::Instance(), single);
    int rowsShown = -1;
    single->CallAfter([&] {
        rowsShown = single->presentGrid()->GetNumberRows();
        single->foundGrid()->setResponse(albumOf(2));
        press(single->applyButton());
    });
    // Present rows follow this order, so row 0 is file 1 and "Song 1" lands in file 1.
    FnumSel files({1, 0});
    EXPECT_EQ(single->showFor(files), wxID_OK);
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(v2(1, MP3FieldCode::Title), "Song 1");
    // The instance is not the fixture's dialog, so it is deleted here.
    FreedbDialog::DeleteInstance();
    EXPECT_FALSE(FreedbDialog::Exists());
}

// Deleting the dialog at once, not through Destroy, writes its settings before the test reads them
// from the fixture's settings file.
TEST_F(FreedbDialogTest, SizeSashesAndServerAreKeptButNotTheMaximizedSize)
{
    open({});
    chooseServer(1);
    dialog->SetSize(820, 600);
    dialog->mainSplitter()->SetSashPosition(180);
    dialog->tracksSplitter()->SetSashPosition(300);
    testutil::settleEvents();
    const int up = dialog->mainSplitter()->GetSashPosition();
    const int down = dialog->tracksSplitter()->GetSashPosition();
    delete dialog;
    dialog = nullptr;
    wxConfigBase* config = settings.get();
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/sel", -1), 1);
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/size/x", -1), 820);
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/size/y", -1), 600);
    // The sash positions are read back from the splitters, as the splitters may adjust what was
    // set.
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/upSh", -1), up);
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/dnSh", -1), down);

    open({});
    EXPECT_EQ(dialog->selectedServer(), second.host());
    EXPECT_EQ(dialog->GetSize(), wxSize(820, 600));
    EXPECT_EQ(dialog->mainSplitter()->GetSashPosition(), up);

    // Maximized: only the server entry is written. (Xvfb has no window
    // manager to maximize a window.)
    chooseServer(2);
    dialog->SetSize(900, 700);
    // Saved as if maximized: the server entry changes to 2 while the stored size stays 820.
    dialog->saveSettings(true);
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/sel", -1), 2);
    EXPECT_EQ(config->ReadLong("/Main/fdbDlg/size/x", -1), 820);
}

// At the dialog's default size every column users choose by is in view: the
// 36 characters of a MusicBrainz release id do not push Album, Genre and Year
// out of "Found albums" (the whole id is the tooltip of its cell), and the
// width a long title needed is not kept for the next album's tracks.
TEST_F(FreedbDialogTest, ColumnsFitTheDialogAtEachLookUp)
{
    putFiles(3);
    const std::string release = "0f1e2d3c-0000-4000-8000-000000000020";
    mbAlbum.albumArtist = "The Band With A Rather Long Name";
    mbAlbum.albumTitle = "An Album Whose Title Goes On For Quite A While";
    mbAlbum.albumYear = "1997";
    mbAlbum.albumGenre = "Progressive Rock";
    mbAlbum.tracks = {{"A First Song Whose Title Runs On And On Past Any Reasonable Length Of A Title", "", "03:12", ""},
                      {"Two", "", "04:01", ""},
                      {"Three", "", "05:30", ""}};
    // The inner factory is captured by value, so the new factory calls the old one and not itself;
    // the release id is set on the client it just built, before the Get uses it.
    factory = [this, release, inner = factory](FreedbDialogController::Service service) {
        std::unique_ptr<CDDBClient> client = inner(service);
        if (service != FreedbDialogController::Freedb)
            musicBrainz->releaseId = release;
        return client;
    };
    open({0, 1, 2});
    chooseServer(2);
    press(dialog->getButton());

    auto visibleWidth = [](wxGrid* grid) { return grid->GetGridWindow()->GetClientSize().x; };
    auto columnsWidth = [](wxGrid* grid) {
        int sum = 0;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            sum += grid->GetColSize(c);
        return sum;
    };
    DiskIdGrid* discs = dialog->diskIdGrid();
    FoundAlbumGrid* found = dialog->foundGrid();
    ASSERT_EQ(discs->GetNumberRows(), 1);
    ASSERT_EQ(discs->GetCellValue(0, 0), release);
    ASSERT_EQ(found->GetNumberRows(), 3);
    // Every column together fits within the visible part of the grid.
    EXPECT_LE(columnsWidth(discs), visibleWidth(discs));
    EXPECT_LE(columnsWidth(found), visibleWidth(found));
    int idWidth = 0, height = 0;
    discs->GetTextExtent(release, &idWidth, &height);
    // The 36-character id column gets less than half its text's width, its full text being the
    // cell's tooltip.
    EXPECT_LT(discs->GetColSize(0), idWidth / 2);
    for (int c = 1; c < discs->GetNumberCols(); ++c) {
        int labelWidth = 0;
        discs->GetTextExtent(discs->GetColLabelValue(c), &labelWidth, &height);
        EXPECT_GE(discs->GetColSize(c), labelWidth) << discs->GetColLabelValue(c);
    }
    auto inCell = [&](int row, int col) {
        return discs->CalcScrolledPosition(discs->CellToRect(row, col).GetPosition()) + wxPoint(3, 3);
    };
    EXPECT_EQ(discs->toolTipAt(inCell(0, 0)), release);
    EXPECT_EQ(discs->toolTipAt(inCell(0, 2)), "");
    const int titleCol = found->colHeader().col(MP3FieldCode::Title);
    const int longTitleWidth = found->GetColSize(titleCol);

    // The next album's short titles get a narrow column again.
    ASSERT_TRUE(musicBrainz);
    // The second Get reuses the same client, so changing its album changes the tracks found next.
    musicBrainz->album.tracks = {{"One", "", "03:12", ""}, {"Two", "", "04:01", ""}, {"Three", "", "05:30", ""}};
    press(dialog->getButton());
    ASSERT_EQ(found->GetCellValue(0, titleCol), "One");
    int labelWidth = 0;
    found->GetTextExtent("Title", &labelWidth, &height);
    EXPECT_LE(found->GetColSize(titleCol), longTitleWidth);
    // The title column shrinks again to near its label's width instead of keeping the long title's
    // width.
    EXPECT_LT(found->GetColSize(titleCol), labelWidth + 40);
}

// At the dialog's first size the found tracks' columns cannot all show their
// text. The title tells the tracks apart: it gets what its text needs first
// while the album-wide texts keep their labels, and the short columns keep
// their width.
TEST_F(FreedbDialogTest, TheFoundTitleTakesTheRoomItsTextNeedsFirst)
{
    // The same checks run for freedb, whose read file gives a long second title, and for
    // MusicBrainz with short titles; each pass opens its own dialog at the default 750 x 550.
    putFiles(3);
    answerTwoDiscs();
    mbAlbum.tracks = {{"Opening", "", "03:12", "t1"}, {"Second Song", "Guest Singer", "04:01", "t2"},
                      {"Finale", "", "05:30", "t3"}};
    mbAlbum.albumArtist = "The Band";
    mbAlbum.albumTitle = "Live Record";
    struct Case {
        const char* name;
        int server;
        wxString longestTitle;
    };
    for (const Case& c : {Case{"freedb", 0, "Second Song With A Long Name That The Server Split"},
                          Case{"MusicBrainz", 2, "Second Song"}}) {
        SCOPED_TRACE(c.name);
        open({0, 1, 2});
        ASSERT_EQ(dialog->GetSize(), wxSize(750, 550));
        chooseServer(c.server);
        press(dialog->getButton());
        FoundAlbumGrid* found = dialog->foundGrid();
        ASSERT_EQ(found->GetNumberRows(), 3);
        const ColHeader& h = found->colHeader();
        auto textWidth = [&](const wxString& text) {
            int width = 0, height = 0;
            found->GetTextExtent(text, &width, &height);
            return width;
        };
        const int visible = found->GetGridWindow()->GetClientSize().x;
        const int title = found->GetColSize(h.col(MP3FieldCode::Title));
        int all = 0;
        for (int col = 0; col < found->GetNumberCols(); ++col)
            all += found->GetColSize(col);
        EXPECT_LE(all, visible);
        EXPECT_GE(title, textWidth("Title"));
        // While the title is cut, the album-wide texts get no more than their
        // labels.
        if (title < textWidth(c.longestTitle)) {
            for (int code : {int(MP3FieldCode::Artist), int(MP3FieldCode::Album), int(MP3FieldCode::Genre)}) {
                const int col = h.col(code);
                EXPECT_LE(found->GetColSize(col), textWidth(found->GetColLabelValue(col)) + 10)
                    << found->GetColLabelValue(col);
            }
        }
        // The short columns show their text and their label whole.
        for (int code : {int(MP3FieldCode::Track), int(MP3FieldCode::Duration), int(MP3FieldCode::Year)}) {
            const int col = h.col(code);
            int needed = textWidth(found->GetColLabelValue(col));
            for (int row = 0; row < found->GetNumberRows(); ++row)
                needed = std::max(needed, textWidth(found->GetCellValue(row, col)));
            EXPECT_GT(found->GetColSize(col), needed) << found->GetColLabelValue(col);
        }
        dialog->Destroy();
        dialog = nullptr;
        testutil::settleEvents();
    }
}

// At the dialog's default size, with long names and an answer without year or
// genre: the empty columns give way before any text is cut, every column with
// text shows its whole label, and titles that differ only at their end are
// still told apart where they are cut.
TEST_F(FreedbDialogTest, EmptyColumnsGiveWayFirstAndCutTitlesKeepTheirEnds)
{
    putFiles(2);
    const std::string opening = "Symphony No. 5 in C minor, Op. 67, as recorded live in the great hall in spring: ";
    mbAlbum.albumArtist = "Ludwig van Beethoven and the Orchestra of the Concert Hall";
    mbAlbum.albumTitle = "The Symphonies, Complete, in the Recordings of the Anniversary Year";
    mbAlbum.tracks = {{opening + "I. Allegro con brio", "", "07:12", ""},
                      {opening + "II. Andante con moto", "", "09:01", ""}};
    open({0, 1});
    ASSERT_EQ(dialog->GetSize(), wxSize(750, 550));
    chooseServer(2);
    press(dialog->getButton());
    FoundAlbumGrid* found = dialog->foundGrid();
    ASSERT_EQ(found->GetNumberRows(), 2);
    auto textWidth = [&](const wxString& text) {
        int width = 0, height = 0;
        found->GetTextExtent(text, &width, &height);
        return width;
    };
    int all = 0;
    // Zero-width columns are skipped; a column with text in row 0 gets at least its label's width,
    // an empty one less than its label's width.
    for (int col = 0; col < found->GetNumberCols(); ++col) {
        const int width = found->GetColSize(col);
        all += width;
        if (width == 0)
            continue;
        const wxString label = found->GetColLabelValue(col);
        const bool hasText = !found->GetCellValue(0, col).empty();
        if (hasText)
            EXPECT_GE(width, textWidth(label)) << label;
        else
            EXPECT_LT(width, textWidth(label)) << label << " gave way";
    }
    EXPECT_LE(all, found->GetGridWindow()->GetClientSize().x);
    const int title = found->colHeader().col(MP3FieldCode::Title);
    // The test goes on only if the first title really is cut.
    ASSERT_LT(found->GetColSize(title), textWidth(found->GetCellValue(0, title))) << "the titles are cut";

    // The two cut titles as the grid shows them on the screen.
    found->Refresh();
    found->Update();
    testutil::settleEvents();
    // Grabs the title cell from the screen, its position turned from scrolled grid coordinates to
    // screen coordinates, and returns its RGB bytes.
    auto drawn = [&](int row) {
        wxRect cell = found->CellToRect(row, title);
        cell.SetPosition(found->GetGridWindow()->ClientToScreen(found->CalcScrolledPosition(cell.GetPosition())));
        const wxImage image = testutil::grabScreen(cell);
        return std::string(image.GetData(), image.GetData() + 3 * image.GetWidth() * image.GetHeight());
    };
    // The titles share a long opening and differ only at their ends; different pixels show the cut
    // keeps something that tells them apart.
    EXPECT_FALSE(drawn(0) == drawn(1)) << "the two cut titles look the same";
}

// Runs only when the screenshot directory is set in the environment, saving the freedb answer, the
// MusicBrainz answer with a picture, and the waiting state.
TEST_F(FreedbDialogTest, Screenshot)
{
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR is not set";
    putFiles(3);
    answerTwoDiscs();
    open({0, 1, 2});
    press(dialog->getButton());
    EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "album-dialog-freedb"));

    const fixture::Bytes png = testutil::encodedPicture(300, 300, wxBITMAP_TYPE_PNG);
    mbAlbum.tracks = {{"Opening", "", "03:12", "t1"}, {"Second Song", "Guest Singer", "04:01", "t2"},
                      {"Finale", "", "05:30", "t3"}};
    mbAlbum.albumArtist = "The Band";
    mbAlbum.albumTitle = "Live Record";
    mbAlbum.pictures = {Cover::FromPictureData(png.data(), png.size(), "image/png")};
    delete dialog;
    dialog = nullptr;
    open({2, 0, 1});
    ASSERT_TRUE(musicBrainz);
    musicBrainz->releaseId = "0f1e2d3c-0000-4000-8000-000000000020";
    chooseServer(2);
    press(dialog->getButton());
    EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "album-dialog-musicbrainz"));

    // Waiting for a slow server: "Stop" and the throbber.
    server.route(Cgi, WebTestServer::Answer().delay(3).bodyFile("web/answers/freedb/query-211.txt"));
    chooseServer(0);
    // The query answers after 3 s; at 1.2 s the dialog shows Stop and the throbber, is saved, and
    // Stop ends the wait so the outer press returns.
    after(1200, [&] {
        EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "album-dialog-waiting"));
        press(dialog->getButton());
    });
    press(dialog->getButton());
}

} // namespace
