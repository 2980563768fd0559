#include "app/WaitDialog.h"

#include "app/FileListDialog.h"
#include "core/FileListMessage.h"
#include "core/StopFunctor.h"
#include "core/WaitDialogUsing.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

struct CountingFunctor : StopFunctor {
    void operator()() override { ++calls; }
    int calls = 0;
};

// A main window (the dialog's owner) and a second top-level window, as a
// floating pane or the find dialog would be; the dialog is made afresh after
// them, so that the main window is the application's top window.
class WaitDialogTest : public ::testing::Test {
protected:
    WaitDialogTest()
    {
        WaitDialog::DeleteInstance();
        m_main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(300, 200));
        m_other = new wxFrame(nullptr, wxID_ANY, "Other", wxPoint(320, 0), wxSize(200, 150));
        m_main->Show();
        m_other->Show();
        wxTheApp->SetTopWindow(m_main);
        m_previous = WaitProgress::SetProvider(nullptr);
        WaitDialog::Install();
        m_dialog = WaitDialog::Instance();
    }
    ~WaitDialogTest() override
    {
        WaitDialog::DeleteInstance();
        WaitProgress::SetProvider(m_previous);
        wxTheApp->SetTopWindow(nullptr);
        m_other->Destroy();
        m_main->Destroy();
        testutil::settleEvents();
    }

    std::vector<wxString> countLine() const
    {
        std::vector<wxString> texts;
        for (int i = 0; i < 7; ++i)
            texts.push_back(m_dialog->countText(i)->GetLabel());
        return texts;
    }
    wxButton* stopButton() const { return wxDynamicCast(m_dialog->FindWindow(wxID_CANCEL), wxButton); }

    wxFrame* m_main = nullptr;
    wxFrame* m_other = nullptr;
    WaitDialog* m_dialog = nullptr;
    WaitProgress::Provider m_previous = nullptr;
};

TEST_F(WaitDialogTest, EachKindHasItsTitleCountLineAndMessageLine)
{
    struct Case {
        WaitKind kind;
        const char* title;
        std::vector<wxString> texts;
        bool message;
    };
    const Case cases[] = {
        {WaitProcessing, "Processing files", {"Processed  ", "0", " files from  ", "40", "  [", "0", "%]"}, false},
        {WaitSaving, "Saving files", {"Saved  ", "0", " files from  ", "40", "  [", "0", "%]"}, false},
        {WaitReading, "Reading tag data", {"Read  ", "0", " files from  ", "40", "  [", "0", "%]"}, true},
        {WaitSearching, "Searching files", {"Found  ", "0", " files", "", "", "", ""}, true},
        {WaitGettingLyrics, "Getting lyrics", {"Processed  ", "0", " files from  ", "40", "  [", "0", "%]"}, false},
        {WaitGettingTags, "Getting tags", {"Processed  ", "0", " files from  ", "40", "  [", "0", "%]"}, false},
        {WaitGettingPictures, "Getting pictures", {"Processed  ", "0", " files from  ", "40", "  [", "0", "%]"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_dialog->setMessage("left from before");
        m_dialog->setup(c.kind, 40);
        EXPECT_EQ(m_dialog->GetTitle(), c.title);
        EXPECT_EQ(countLine(), c.texts);
        EXPECT_EQ(m_dialog->messageLine()->IsShown(), c.message);
        EXPECT_EQ(m_dialog->messageLine()->GetLabel(), "");
        EXPECT_EQ(m_dialog->total(), c.kind == WaitSearching ? 0 : 40);
        EXPECT_EQ(m_dialog->progress(), 0);
        EXPECT_FALSE(m_dialog->IsShown()); // a set-up never shows
    }
}

TEST_F(WaitDialogTest, ProgressShowsCountPercentageAndGaugeOnlyWhileShown)
{
    m_dialog->setupSaving(120);
    m_dialog->setProgress(30); // hidden: not recorded
    EXPECT_EQ(m_dialog->progress(), 0);
    EXPECT_EQ(m_dialog->countText(1)->GetLabel(), "0");

    m_dialog->Show(true);
    struct Case {
        int done;
        const char* percent;
    };
    for (const Case& c : {Case{60, "50"}, Case{119, "99"}, Case{120, "100"}}) {
        SCOPED_TRACE(c.done);
        m_dialog->setProgress(c.done);
        EXPECT_EQ(m_dialog->progress(), c.done);
        EXPECT_EQ(m_dialog->countText(1)->GetLabel(), wxString::Format("%d", c.done));
        EXPECT_EQ(m_dialog->countText(5)->GetLabel(), c.percent);
        EXPECT_EQ(m_dialog->gauge()->GetValue(), c.done);
    }
    m_dialog->setMessage("Album/CD1");
    EXPECT_EQ(m_dialog->messageLine()->GetLabel(), "Album/CD1");

    // Searching has no total: the count grows, the gauge only pulses.
    m_dialog->setupSearching(0);
    m_dialog->setProgress(37);
    EXPECT_EQ(countLine(), (std::vector<wxString>{"Found  ", "37", " files", "", "", "", ""}));
    EXPECT_EQ(m_dialog->gauge()->GetRange(), 0);
    m_dialog->Show(false);
}

TEST_F(WaitDialogTest, StopCallsTheFunctorOnceAndClosingActsAsStop)
{
    CountingFunctor functor;
    WaitDialogUsing guard(WaitGettingPictures, true, 10, 1, false, &functor);
    guard.start();
    testutil::settleEvents();
    ASSERT_TRUE(m_dialog->IsShown());
    wxButton* stop = stopButton();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetId(), 5101);
    EXPECT_EQ(stop->GetLabel(), "&Stop");

    // A real click, then a second press by event.
    wxUIActionSimulator sim;
    sim.MouseMove(stop->GetScreenRect().GetPosition() + stop->GetSize() / 2);
    testutil::settleEvents();
    sim.MouseClick();
    testutil::settleEvents();
    EXPECT_TRUE(m_dialog->stopped());
    EXPECT_EQ(functor.calls, 1);
    wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
    press.SetEventObject(stop);
    stop->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(functor.calls, 1);
    EXPECT_TRUE(guard.stopped());
    EXPECT_FALSE(guard.advance(1));
    guard.finish();

    // The next operation: closing the window is its Stop, and the window stays.
    WaitDialogUsing next(WaitGettingLyrics, true, 10, 1, false, &functor);
    next.start();
    EXPECT_FALSE(m_dialog->stopped());
    EXPECT_FALSE(m_dialog->Close());
    testutil::settleEvents();
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_TRUE(m_dialog->stopped());
    EXPECT_EQ(functor.calls, 2);
    m_dialog->Close();
    EXPECT_EQ(functor.calls, 2);
    next.finish();
    EXPECT_FALSE(m_dialog->IsShown());
}

TEST_F(WaitDialogTest, WhileShownEveryOtherWindowTakesNoInput)
{
    wxFrame* alreadyDisabled = new wxFrame(nullptr, wxID_ANY, "Disabled", wxPoint(0, 250), wxSize(200, 100));
    alreadyDisabled->Show();
    alreadyDisabled->Disable();

    EXPECT_EQ(m_dialog->owner(), m_main);
    EXPECT_EQ(m_dialog->GetParent(), nullptr);
    WaitDialogUsing guard(WaitSaving, true, 3, 1, false);
    guard.start();
    EXPECT_FALSE(m_main->IsEnabled());
    EXPECT_FALSE(m_other->IsEnabled());
    EXPECT_TRUE(m_dialog->IsEnabled());
    EXPECT_FALSE(m_dialog->isParentEnabled());
    guard.finish();
    EXPECT_TRUE(m_main->IsEnabled());
    EXPECT_TRUE(m_other->IsEnabled());
    // Enabled again are exactly the windows the dialog disabled.
    EXPECT_FALSE(alreadyDisabled->IsEnabled());
    alreadyDisabled->Destroy();
}

TEST_F(WaitDialogTest, TheDelayedDialogAppearsWhenTheTimerFires)
{
    EXPECT_EQ(WaitProgress::Instance(), m_dialog);
    WaitDialogUsing guard(WaitProcessing, false, 500, 100, true);
    guard.start();
    EXPECT_TRUE(guard.IsRunning());
    for (int done = 1; done <= 100; ++done)
        guard.advance(done); // hidden: nothing reported
    EXPECT_FALSE(m_dialog->IsShown());
    guard.Notify(); // 20% done after 2000 ms
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_EQ(m_dialog->GetTitle(), "Processing files");
    EXPECT_FALSE(m_main->IsEnabled());
    guard.advance(200);
    EXPECT_EQ(m_dialog->countText(1)->GetLabel(), "200");
    EXPECT_EQ(m_dialog->countText(5)->GetLabel(), "40");
    guard.finish();
    EXPECT_FALSE(guard.IsRunning());
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_TRUE(m_main->IsEnabled());
}

// A question asked inside a loop (a tag's linked pictures) while the dialog
// is shown, or already open when the dialog's delay runs out: where no window
// manager runs, nothing else lets the user answer it. Its buttons act, and
// after it the dialog's Stop does.
TEST_F(WaitDialogTest, AQuestionAskedWhileTheDialogIsShownTakesItsAnswer)
{
    const auto click = [](wxWindow* button) {
        wxUIActionSimulator sim;
        sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    };
    for (const bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst ? "the dialog shown before the question" : "the dialog appears during the question");
        CountingFunctor functor;
        WaitDialogUsing guard(WaitProcessing, false, 100, 1, true, &functor);
        guard.start();
        if (shownFirst)
            guard.Notify(); // the loop has run for two seconds
        FileListMessage links("The tag of a.mp3 links to files outside its folder:");
        links.add("/srv/pictures/front.jpg", wxString());
        FileListDialog question(m_main, links, "Linked pictures", "Should these files be copied?");
        bool shownWhileAsked = false;
        question.CallAfter([&] {
            testutil::settleEvents();
            if (!shownFirst)
                guard.Notify();
            testutil::settleEvents();
            shownWhileAsked = m_dialog->IsShown();
            click(question.FindWindow(wxID_YES));
        });
        // A question nobody can answer is closed, so that the test ends.
        wxTimer unanswered;
        unanswered.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (question.IsModal())
                question.EndModal(wxID_CANCEL);
        });
        unanswered.StartOnce(5000);
        EXPECT_EQ(question.ShowModal(), wxID_YES);
        unanswered.Stop();
        EXPECT_TRUE(shownWhileAsked);

        // The loop goes on: the other windows still take no input, Stop acts.
        ASSERT_TRUE(m_dialog->IsShown());
        EXPECT_FALSE(m_main->IsEnabled());
        EXPECT_FALSE(m_other->IsEnabled());
        click(stopButton());
        EXPECT_EQ(functor.calls, 1);
        EXPECT_FALSE(guard.advance(1));
        guard.finish();
        EXPECT_TRUE(m_main->IsEnabled());
        EXPECT_TRUE(m_other->IsEnabled());
    }
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the dialog in each layout.
TEST_F(WaitDialogTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot {
        WaitKind kind;
        int total;
        int done;
        const char* message;
        const char* name;
    };
    for (const Shot& s : {Shot{WaitSearching, 0, 2871, "Some Artist/An Album (Disc 2)", "searching"},
                          Shot{WaitReading, 12345, 4320, "Music/Some Artist/An Album (Disc 1)", "reading"},
                          Shot{WaitSaving, 40, 7, "", "saving"}}) {
        m_dialog->setParentEnabled(false);
        m_dialog->setup(s.kind, s.total);
        m_dialog->Show(true);
        m_dialog->setProgress(s.done);
        m_dialog->setMessage(s.message);
        m_dialog->Raise();
        m_dialog->Refresh();
        m_dialog->Update();
        for (int i = 0; i < 6; ++i)
            testutil::settleEvents();
        const wxRect rect = m_dialog->GetScreenRect();
        const wxImage shot = testutil::grabScreen(rect);
        ASSERT_TRUE(shot.IsOk());
        EXPECT_TRUE(shot.SaveFile(wxString(dir) + "/wait-" + s.name + ".png", wxBITMAP_TYPE_PNG));
        m_dialog->Show(false);
        m_dialog->setParentEnabled(true);
    }
}

} // namespace

namespace {

// A guard whose clock the test moves: a loop of slow items without the
// seconds passing for real.
class ClockedGuard : public WaitDialogUsing {
public:
    using WaitDialogUsing::WaitDialogUsing;
    void advanceClock(int ms) { m_now += std::chrono::milliseconds(ms); }

protected:
    std::chrono::steady_clock::time_point now() const override { return m_now; }

private:
    std::chrono::steady_clock::time_point m_now{};
};

} // namespace

// A loop that never gives the event loop a turn never sees the delay timer
// fire. Its guard looks at the clock itself, so the wait dialog still
// appears after two seconds, with a Stop that works: a window frozen for the
// whole loop would be worse.
TEST_F(WaitDialogTest, ALoopThatNeverYieldsStillShowsTheDialogAndItsStopAfterTheDelay)
{
    ClockedGuard guard(WaitProcessing, false, 100, 1, true);
    guard.start();
    int done = 0;
    bool shownAtTwoSeconds = false;
    while (done < 100) {
        guard.advanceClock(100); // a slow item; no event is dispatched
        ++done;
        if (done == 19) {
            EXPECT_FALSE(m_dialog->IsShown());
        }
        if (!guard.advance(done))
            break;
        if (done == 20)
            shownAtTwoSeconds = m_dialog->IsShown() && !m_main->IsEnabled();
        if (done == 30) {
            wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
            press.SetEventObject(stopButton());
            stopButton()->GetEventHandler()->ProcessEvent(press);
        }
    }
    EXPECT_TRUE(shownAtTwoSeconds);
    EXPECT_EQ(done, 31) << "Stop ends the loop after the item in hand";
    guard.finish();
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_TRUE(m_main->IsEnabled());
}
