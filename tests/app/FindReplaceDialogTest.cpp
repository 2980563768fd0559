/*
 * Tests the find and replace dialog in two layers. FindReplaceDialogExTest builds the dialog
 * alone, records each of its four signals with the data it carries, and drives it by sending
 * button and menu events or real keys. FindReplaceControllerTest puts the FindReplaceDialog
 * singleton over a FakeFileGrid of three loaded files, checking where the cursor cell goes, what
 * the status line says, which cells change and what undo restores. The first fixture owns its
 * dialog and deletes it; the second deletes the singleton after each test, so every test starts
 * with a new controller and dialog.
 */
#include "app/FindReplaceDialog.h"
#include "app/FindReplaceDialogEx.h"

#include "../core/EditingFixture.h"
#include "../core/FakeFileGrid.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the dialog emitted, and through which signal.
struct Emitted {
    // The name the recorder was made with, so a test can tell which of the four signals fired and
    // in what order.
    std::string signal;
    // Held by value, so each entry keeps the options as they were read at that emission, not as
    // they are later.
    FindReplaceData data;
};

// Sends a button event straight to the button's handler, as a click would, so the dialog need not
// be shown and no mouse is used; the event object is set for handlers that look at it.
void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// As the dialog's accelerator table turns a key into a menu command.
void command(wxWindow* window, int id)
{
    // A menu event with the given id, sent to the window's own handler, reaches the handlers bound
    // for the accelerator keys without typing them.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class FindReplaceDialogExTest : public ::testing::Test {
protected:
    // The dialog has no parent, so the fixture owns it and must delete it.
    FindReplaceDialogExTest() : m_dialog(new FindReplaceDialogEx(nullptr))
    {
        // Returns a slot that appends the signal's name and the data it passed, so each test can
        // check both how many emissions there were and their order.
        auto record = [this](const char* name) {
            return [this, name](const FindReplaceData& data) { m_emitted.push_back({name, data}); };
        };
        m_dialog->findSignal.connect(record("find"));
        m_dialog->findAllSignal.connect(record("find all"));
        m_dialog->replaceSignal.connect(record("replace"));
        m_dialog->replaceAllSignal.connect(record("replace all"));
    }
    ~FindReplaceDialogExTest() override
    {
        // Deleted first, then the pending events are run, so nothing the dialog queued reaches the
        // next test.
        delete m_dialog;
        testutil::settleEvents();
    }

    // Index 0 of each radio box is Everywhere or Down and index 1 is In selection or Up, as the
    // labels checked below show.
    void fill(const wxString& what, const wxString& with, bool regExp, bool word, bool matchCase, bool inSelection,
              bool up)
    {
        m_dialog->findBox()->SetValue(what);
        m_dialog->replaceBox()->SetValue(with);
        m_dialog->regExpCheck()->SetValue(regExp);
        m_dialog->wholeWordCheck()->SetValue(word);
        m_dialog->matchCaseCheck()->SetValue(matchCase);
        m_dialog->scopeBox()->SetSelection(inSelection ? 1 : 0);
        m_dialog->directionBox()->SetSelection(up ? 1 : 0);
    }
    bool replaceControlsShown() const
    {
        // The replace box, Replace and Replace All are checked to be shown or hidden together, so
        // a mode change that moved only some of them fails here.
        const bool box = m_dialog->replaceBox()->IsShown();
        EXPECT_EQ(m_dialog->replaceButton()->IsShown(), box);
        EXPECT_EQ(m_dialog->replaceAllButton()->IsShown(), box);
        return box;
    }

    FindReplaceDialogEx* m_dialog;
    std::vector<Emitted> m_emitted;
};

TEST_F(FindReplaceDialogExTest, StartsAsTheReplaceDialogWithEveryOptionOff)
{
    EXPECT_EQ(m_dialog->GetTitle(), "Find and Replace");
    EXPECT_FALSE(m_dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(replaceControlsShown());
    EXPECT_TRUE(m_dialog->isReplaceMode());

    std::vector<std::string> labels;
    for (wxButton* b : {m_dialog->findNextButton(), m_dialog->findAllButton(), m_dialog->replaceButton(),
                        m_dialog->replaceAllButton()})
        labels.push_back(b->GetLabel().utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{"&Find Next", "Find &All", "&Replace", "Replace A&ll"}));
    wxWindow* cancel = m_dialog->FindWindow(wxID_CANCEL);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->GetLabel(), "&Cancel");

    struct Check {
        wxCheckBox* box;
        const char* label;
    };
    for (const Check& c : {Check{m_dialog->regExpCheck(), "Use regular e&xpressions"},
                           Check{m_dialog->wholeWordCheck(), "Match &whole word only"},
                           Check{m_dialog->matchCaseCheck(), "Match c&ase"}}) {
        EXPECT_EQ(c.box->GetLabel(), c.label);
        EXPECT_FALSE(c.box->GetValue()) << c.label;
        // "check", "radioBox", "text" and "button" are the names wx gives controls by default, so
        // none of these controls was given a name of its own.
        EXPECT_EQ(c.box->GetName(), "check");
    }
    struct Radio {
        wxRadioBox* box;
        const char* label;
        const char* first;
        const char* second;
    };
    for (const Radio& r : {Radio{m_dialog->scopeBox(), "Search", "&Everywhere", "&In selection"},
                           Radio{m_dialog->directionBox(), "Direction", "&Down", "&Up"}}) {
        EXPECT_EQ(r.box->GetLabel(), r.label);
        ASSERT_EQ(r.box->GetCount(), 2u);
        // GTK gives the items back without their mnemonics.
        EXPECT_EQ(r.box->GetString(0), wxStripMenuCodes(r.first));
        EXPECT_EQ(r.box->GetString(1), wxStripMenuCodes(r.second));
        EXPECT_EQ(r.box->GetSelection(), 0);
        // Two rows for two items: the choices stand one above the other.
        EXPECT_EQ(r.box->GetRowCount(), 2u);
        EXPECT_EQ(r.box->GetName(), "radioBox");
    }
    EXPECT_EQ(m_dialog->findBox()->GetValue(), "");
    EXPECT_EQ(m_dialog->findBox()->GetName(), "text");
    EXPECT_EQ(m_dialog->findNextButton()->GetName(), "button");
    EXPECT_EQ(m_dialog->status(), "");
    // The status line is drawn in a fixed colour even while its text is empty.
    EXPECT_EQ(m_dialog->statusLine()->GetForegroundColour(), wxColour(196, 30, 51));
}

TEST_F(FindReplaceDialogExTest, EachButtonEmitsItsSignalWithTheControlsRead)
{
    struct Case {
        wxButton* (FindReplaceDialogEx::*button)() const;
        const char* signal;
        const char* what;
        const char* with;
        bool regExp, word, matchCase, inSelection, up;
    };
    // Each row mixes the options differently, so a button that read one control wrongly, or read
    // another button's control, would give data unlike its row.
    const Case cases[] = {
        {&FindReplaceDialogEx::findNextButton, "find", "Hello", "", false, false, false, false, false},
        {&FindReplaceDialogEx::findAllButton, "find all", "^a.*z$", "", true, false, true, true, false},
        {&FindReplaceDialogEx::replaceButton, "replace", "Straße", "Strasse", false, true, false, false, true},
        {&FindReplaceDialogEx::replaceAllButton, "replace all", "x", "Любовь", false, true, true, true, true},
        // The controller decides what an empty find text does.
        {&FindReplaceDialogEx::findNextButton, "find", "", "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " '" + c.what + "'");
        m_emitted.clear();
        fill(wxString::FromUTF8(c.what), wxString::FromUTF8(c.with), c.regExp, c.word, c.matchCase, c.inSelection,
             c.up);
        // Calls the accessor through its member pointer, so one loop serves all four buttons.
        click((m_dialog->*c.button)());
        // One click emits exactly one signal; none of the others fires along with it.
        ASSERT_EQ(m_emitted.size(), 1u);
        const FindReplaceData& d = m_emitted[0].data;
        EXPECT_EQ(m_emitted[0].signal, c.signal);
        EXPECT_EQ(d.what, wxString::FromUTF8(c.what));
        EXPECT_EQ(d.with, wxString::FromUTF8(c.with));
        EXPECT_EQ(d.useRegExp, c.regExp);
        EXPECT_EQ(d.wholeWord, c.word);
        EXPECT_EQ(d.matchCase, c.matchCase);
        EXPECT_EQ(d.inSelection, c.inSelection);
        EXPECT_EQ(d.searchUp, c.up);
    }
}

TEST_F(FindReplaceDialogExTest, FindModeShrinksAndReplaceModeGrowsBackKeepingTextsAndOptions)
{
    // Every option is set away from its default before the mode changes, so the round trip is seen
    // to keep them.
    fill("needle", "thread", true, false, true, true, true);
    m_dialog->setStatus("Nothing found");
    const wxSize full = m_dialog->GetSize();

    // Find mode hides the replace controls, clears the status and makes the dialog shorter and no
    // wider.
    command(m_dialog, wxID_FIND); // Ctrl+F
    EXPECT_FALSE(replaceControlsShown());
    EXPECT_EQ(m_dialog->GetTitle(), "Find");
    EXPECT_EQ(m_dialog->status(), "");
    const wxSize small = m_dialog->GetSize();
    EXPECT_LT(small.y, full.y);
    EXPECT_LE(small.x, full.x);

    command(m_dialog, wxID_REPLACE); // Ctrl+H
    EXPECT_TRUE(replaceControlsShown());
    EXPECT_EQ(m_dialog->GetTitle(), "Find and Replace");
    // Back in replace mode the dialog has exactly the size it had before, not merely a larger one.
    EXPECT_EQ(m_dialog->GetSize(), full);

    // Find Next still emits the replace text typed before, though it was hidden while in find
    // mode.
    click(m_dialog->findNextButton());
    ASSERT_EQ(m_emitted.size(), 1u);
    const FindReplaceData& d = m_emitted[0].data;
    EXPECT_EQ(d.what, "needle");
    EXPECT_EQ(d.with, "thread");
    EXPECT_TRUE(d.useRegExp && !d.wholeWord && d.matchCase && d.inSelection && d.searchUp);
}

TEST_F(FindReplaceDialogExTest, FindNextAndPreviousSetTheVisibleDirectionBeforeTheyFind)
{
    struct Case {
        int id;
        int startDirection;
        int direction;
    };
    // Next from Up turns the box to Down, Previous from Down turns it to Up, and Next from Down
    // leaves it as it was.
    for (const Case& c : {Case{FindReplaceDialogEx::ID_FIND_NEXT, 1, 0}, Case{FindReplaceDialogEx::ID_FIND_PREVIOUS, 0, 1},
                          Case{FindReplaceDialogEx::ID_FIND_NEXT, 0, 0}}) {
        SCOPED_TRACE(c.id);
        m_emitted.clear();
        m_dialog->directionBox()->SetSelection(c.startDirection);
        m_dialog->findBox()->SetValue("x");
        command(m_dialog, c.id);
        EXPECT_EQ(m_dialog->directionBox()->GetSelection(), c.direction);
        ASSERT_EQ(m_emitted.size(), 1u);
        EXPECT_EQ(m_emitted[0].signal, "find");
        // The emitted data follows the radio box as it was set just before the emission.
        EXPECT_EQ(m_emitted[0].data.searchUp, c.direction == 1);
    }
}

TEST_F(FindReplaceDialogExTest, ReplaceNowInFindModeTurnsIntoTheReplaceDialogAndReplaces)
{
    command(m_dialog, wxID_FIND);
    ASSERT_FALSE(m_dialog->isReplaceMode());
    m_dialog->findBox()->SetValue("a");
    // The replace box keeps a value set while it is hidden; the emission below shows it was read.
    m_dialog->replaceBox()->SetValue("b"); // kept while hidden
    m_dialog->setStatus("Nothing replaced");

    // One command both switches to replace mode and emits a replace, rather than only showing the
    // replace controls.
    command(m_dialog, FindReplaceDialogEx::ID_REPLACE_NOW); // F4
    EXPECT_TRUE(replaceControlsShown());
    EXPECT_EQ(m_dialog->GetTitle(), "Find and Replace");
    ASSERT_EQ(m_emitted.size(), 1u);
    EXPECT_EQ(m_emitted[0].signal, "replace");
    EXPECT_EQ(m_emitted[0].data.what, "a");
    EXPECT_EQ(m_emitted[0].data.with, "b");
}

TEST_F(FindReplaceDialogExTest, ShowingHidingAndCancelClearTheStatusAndKeepTheRest)
{
    // Mapped first: GTK marks a window shown again when a map that was
    // still pending arrives after the hide.
    m_dialog->Show();
    testutil::settleEvents();
    m_dialog->findBox()->SetValue("kept");
    m_dialog->wholeWordCheck()->SetValue(true);
    m_dialog->setStatus("Found 3 occurrences");

    // Cancel hides the dialog and clears the status in the same step.
    click(wxDynamicCast(m_dialog->FindWindow(wxID_CANCEL), wxButton));
    testutil::settleEvents();
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(m_dialog->status(), "");

    m_dialog->setStatus("Nothing found");
    // Showing the dialog clears a status set while it was hidden, yet keeps the find text and the
    // options.
    m_dialog->Show();
    testutil::settleEvents();
    EXPECT_EQ(m_dialog->status(), "");
    EXPECT_EQ(m_dialog->findBox()->GetValue(), "kept");
    EXPECT_TRUE(m_dialog->wholeWordCheck()->GetValue());

    m_dialog->setStatus("Nothing found");
    // Closing through the close box behaves as Cancel: the dialog is hidden, not destroyed, and
    // keeps its texts.
    m_dialog->Close(); // the close box
    testutil::settleEvents();
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(m_dialog->status(), "");
    EXPECT_EQ(m_dialog->findBox()->GetValue(), "kept");
}

// The dialog's own keys, typed for real: the accelerator table reaches the
// commands above.
TEST_F(FindReplaceDialogExTest, KeysOfTheDialogSwitchModesAndSearch)
{
    m_dialog->Show();
    m_dialog->Raise();
    testutil::settleEvents();
    m_dialog->findBox()->SetValue("x");
    wxUIActionSimulator sim;
    sim.MouseMove(m_dialog->findBox()->GetScreenRect().GetPosition() + wxPoint(5, 5));
    testutil::settleEvents();
    // The find box holds the focus, so the simulated keys go to the dialog and through its
    // accelerator table.
    m_dialog->findBox()->SetFocus();
    testutil::settleEvents();

    // Ctrl+F only switches to find mode; it emits nothing, which is why the expected list below
    // starts with "find up".
    sim.Char('f', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_FALSE(m_dialog->isReplaceMode());

    // Ctrl+F3 is Find Previous: it turns the direction to Up and emits a find searching up.
    sim.Char(WXK_F3, wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(m_dialog->directionBox()->GetSelection(), 1);

    sim.Char(WXK_F3);
    testutil::settleEvents();
    EXPECT_EQ(m_dialog->directionBox()->GetSelection(), 0);

    // F4 is Replace Now: from find mode it returns to the replace dialog and emits a replace.
    sim.Char(WXK_F4);
    testutil::settleEvents();
    EXPECT_TRUE(m_dialog->isReplaceMode());

    std::vector<std::string> signals;
    for (const Emitted& e : m_emitted)
        signals.push_back(e.signal + (e.data.searchUp ? " up" : ""));
    EXPECT_EQ(signals, (std::vector<std::string>{"find up", "find", "replace"}));

    // Ctrl+F then Ctrl+H returns to replace mode through the keys alone.
    sim.Char('f', wxMOD_CONTROL);
    testutil::settleEvents();
    sim.Char('h', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_TRUE(m_dialog->isReplaceMode());
    m_dialog->Show(false);
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the dialog in both modes.
TEST_F(FindReplaceDialogExTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    // Without the variable the test is skipped rather than passed silently.
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    fill("Hello", "Goodbye", false, true, false, false, false);
    m_dialog->Show();
    m_dialog->setStatus("Modified 12 cells");
    EXPECT_TRUE(testutil::saveScreenshot(m_dialog, dir, "find-replace"));
    // Switched directly, without a command, so the second picture shows the smaller find-mode
    // layout.
    m_dialog->findMode();
    m_dialog->setStatus("Found 123 occurrences");
    EXPECT_TRUE(testutil::saveScreenshot(m_dialog, dir, "find"));
    m_dialog->Show(false);
}

using Code = MP3FieldCode;
using fixture::textFrame;

// The controller over three files in a table; the file-name column is
// read-only.
//   row 0: a.mp3 | Hello World | hello
//   row 1: b.mp3 | Yellow      | Любовь
//   row 2: c.mp3 | othello     | HELLO again
class FindReplaceControllerTest : public EditingTest {
protected:
    void SetUp() override
    {
        // Row 1's album is a Cyrillic text, so matching and replacing are tried on text outside
        // ASCII.
        put("a.mp3", mp3({textFrame("TIT2", "Hello World"), textFrame("TALB", "hello")}));
        put("b.mp3", mp3({textFrame("TIT2", "Yellow"), textFrame("TALB", "Любовь", 1)}));
        put("c.mp3", mp3({textFrame("TIT2", "othello"), textFrame("TALB", "HELLO again")}));
        load(Id3v2Tag);
        grid.rows = {0, 1, 2};
        grid.cols = {Code::Filename, Code::Title, Code::Album};
        // The file-name column is read-only; none of its names holds "hello", so the counts below
        // come from titles and albums only.
        grid.readOnlyCols = {0};
        // The cursor starts on cell (0,0), so the first Find Next goes to the first match after
        // the file name of row 0.
        grid.curRow = 0;
        grid.curCol = 0;
        controller = FindReplaceDialog::Instance();
        controller->setGrid(&grid);
        dialog = controller->dialog();
    }
    void TearDown() override
    {
        // Deleting the singleton also removes its dialog, so the next test's Instance() builds
        // both anew.
        FindReplaceDialog::DeleteInstance();
        testutil::settleEvents();
    }

    FakeFileGrid grid;
    FindReplaceDialog* controller = nullptr;
    FindReplaceDialogEx* dialog = nullptr;
};

TEST_F(FindReplaceControllerTest, OneControllerWithOneDialogUntilDeleted)
{
    EXPECT_EQ(FindReplaceDialog::Instance(), controller);
    EXPECT_EQ(controller->dialog(), dialog);
    // No parent: the dialog is a top-level window of its own, not tied to any frame.
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_FALSE(dialog->IsShown());
    FindReplaceDialog::DeleteInstance();
    // Exists() is false after DeleteInstance, and the next Instance() call builds a new
    // controller.
    EXPECT_FALSE(FindReplaceDialog::Exists());
    controller = FindReplaceDialog::Instance();
    EXPECT_TRUE(FindReplaceDialog::Exists());
}

TEST_F(FindReplaceControllerTest, MenuEntriesOpenTheDialogInTheirMode)
{
    dialog->setStatus("old");
    controller->showFind();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->isReplaceMode());
    EXPECT_EQ(dialog->status(), "");

    controller->showReplace();
    EXPECT_TRUE(dialog->isReplaceMode());
    EXPECT_EQ(dialog->GetTitle(), "Find and Replace");
}

TEST_F(FindReplaceControllerTest, FindNextAndPreviousOpenTheFindDialogWhenHiddenAndSearch)
{
    dialog->findBox()->SetValue("hello");
    // With "hello" and Match case off, the search from (0,0) stops at "Hello World" in (0,1), then
    // at "hello" in (0,2).
    controller->findNext();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->isReplaceMode());
    EXPECT_EQ(std::make_pair(grid.curRow, grid.curCol), std::make_pair(0, 1));

    controller->findNext();
    EXPECT_EQ(std::make_pair(grid.curRow, grid.curCol), std::make_pair(0, 2));
    // Find Previous turns the direction box to Up and goes back to (0,1).
    controller->findPrevious();
    EXPECT_EQ(dialog->directionBox()->GetSelection(), 1);
    EXPECT_EQ(std::make_pair(grid.curRow, grid.curCol), std::make_pair(0, 1));
    EXPECT_EQ(dialog->status(), "");

    // Shown in replace mode: it stays the replace dialog.
    controller->showReplace();
    // Find Next on a dialog shown for replacing leaves it in replace mode and turns the direction
    // back to Down.
    controller->findNext();
    EXPECT_TRUE(dialog->isReplaceMode());
    EXPECT_EQ(dialog->directionBox()->GetSelection(), 0);
}

TEST_F(FindReplaceControllerTest, ButtonsReachTheTableAndReportInTheStatusLine)
{
    struct Case {
        const char* name;
        const char* what;
        bool regExp;
        wxButton* (FindReplaceDialogEx::*button)() const;
        const char* status;
    };
    // Case-insensitive "HELLO" is found in "Hello World", "hello", "othello" and "HELLO again";
    // "Yellow" has only "ellow", so the count is 4.
    const Case cases[] = {
        {"find all in any case", "HELLO", false, &FindReplaceDialogEx::findAllButton, "Found 4 occurrences"},
        {"find, nothing", "absent", false, &FindReplaceDialogEx::findNextButton, "Nothing found"},
        {"find all, nothing", "absent", false, &FindReplaceDialogEx::findAllButton, "Nothing found"},
        {"replace all, nothing", "absent", false, &FindReplaceDialogEx::replaceAllButton, "Nothing replaced"},
        {"invalid expression", "(", true, &FindReplaceDialogEx::findNextButton, "Invalid regular expression"},
        {"invalid expression, replace all", "(", true, &FindReplaceDialogEx::replaceAllButton,
         "Invalid regular expression"},
        // Nothing to find: the status stays as it was.
        {"empty find text", "", false, &FindReplaceDialogEx::findAllButton, "before"},
    };
    controller->showReplace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->findBox()->SetValue(c.what);
        dialog->regExpCheck()->SetValue(c.regExp);
        // The status is set before each click, so a case that leaves it unchanged shows "before".
        dialog->setStatus("before");
        click((dialog->*c.button)());
        EXPECT_EQ(dialog->status(), c.status);
    }
    // None of these cases, not even Replace All with nothing to match or with an invalid
    // expression, changes a cell or leaves a step to undo.
    EXPECT_FALSE(changer->isModified(0) || changer->isModified(1) || changer->isModified(2));
    EXPECT_EQ(UndoHistory::Instance()->canUndo(), false);
}

TEST_F(FindReplaceControllerTest, ReplaceAllAndReplaceNowChangeCellsWithUndo)
{
    controller->showReplace();
    dialog->findBox()->SetValue("hello");
    dialog->replaceBox()->SetValue(wxString::FromUTF8("Привет"));
    // Four cells match, so four change; "othello" becomes "otПривет", and "Yellow" has no match
    // and stays.
    click(dialog->replaceAllButton());
    EXPECT_EQ(dialog->status(), "Modified 4 cells");
    EXPECT_EQ(v2(0, Code::Title), wxString::FromUTF8("Привет World"));
    EXPECT_EQ(v2(2, Code::Album), wxString::FromUTF8("Привет again"));
    EXPECT_EQ(v2(1, Code::Title), "Yellow");

    // One undo restores all four cells, so Replace All is recorded as a single step.
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Title), "Hello World");
    EXPECT_EQ(v2(0, Code::Album), "hello");
    EXPECT_EQ(v2(2, Code::Title), "othello");
    EXPECT_EQ(v2(2, Code::Album), "HELLO again");

    // F4 from a hidden dialog: opened for replacing, the cursor cell changed.
    dialog->Show(false);
    // Shown for finding and then hidden, so Replace Now has to reopen it and switch it back to
    // replace mode.
    controller->showFind();
    testutil::settleEvents();
    dialog->Show(false);
    // The cursor is on row 1's title, "Yellow"; "low" matches its last three letters and becomes
    // "LOW", giving "YelLOW".
    grid.curRow = 1;
    grid.curCol = 1;
    dialog->findBox()->SetValue("low");
    dialog->replaceBox()->SetValue("LOW");
    controller->replaceNow();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(dialog->isReplaceMode());
    // One cell changed, so the status uses the singular "cell".
    EXPECT_EQ(dialog->status(), "Modified 1 cell");
    EXPECT_EQ(v2(1, Code::Title), "YelLOW");
    EXPECT_TRUE(UndoHistory::Instance()->canUndo());
}

} // namespace
