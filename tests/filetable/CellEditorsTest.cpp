/*
 * Tests the file table's grid cell editors inside a real frame: which keys open each text-like
 * editor, which characters the file-name editor drops, the genre combo's list and its free text,
 * and how the rating editor turns stars into the stored value. The fixture builds a four-row grid
 * with one editor per column, set through column attributes, then shows the frame and settles
 * events. Tests either open and close editors directly with openEditor and closeEditor, or drive
 * them with simulated mouse and key input after focusCell. The destructor ends any open edit
 * before destroying the frame.
 */
#include "filetable/FTGridCellFilenameEditor.h"
#include "filetable/FTGridCellGenreEditor.h"
#include "filetable/FTGridCellRatingEditor.h"
#include "filetable/FTGridCellTextEditor.h"

#include "app/RatingCtrl.h"
#include "core/FieldService.h"
#include "tags/Id3Genres.h"

#include "../app/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/validate.h>

#include <cstdlib>
#include <memory>

namespace {

// The enumerators double as column indices, and ColCount is the number of columns.
enum Col { Title, Filename, Genre, Rating, ColCount };

// A grid of four columns that use the table's editors, one row per case.
class CellEditorsTest : public ::testing::Test {
protected:
    CellEditorsTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Editors", wxPoint(0, 0), wxSize(640, 240));
        m_grid = new wxGrid(m_frame, wxID_ANY);
        // Four rows, so separate tests can use their own cells.
        m_grid->CreateGrid(4, ColCount);
        // Each column attribute takes ownership of its editor, and the grid takes ownership of the
        // attribute.
        setEditor(Title, new FTGridCellTextEditor);
        setEditor(Filename, new FTGridCellFilenameEditor);
        setEditor(Genre, new FTGridCellGenreEditor);
        setEditor(Rating, new FTGridCellRatingEditor);
        const char* labels[] = {"Title", "Filename", "Genre", "Rating"};
        for (int col = 0; col < ColCount; ++col) {
            m_grid->SetColLabelValue(col, labels[col]);
            m_grid->SetColSize(col, 140);
        }
        m_frame->Show();
        // Events are settled after Show, so the cell rectangles are final before any mouse
        // position is computed.
        testutil::settleEvents();
    }
    ~CellEditorsTest() override
    {
        // An edit that is still open, for example after a failed assertion, is ended before the
        // frame is destroyed.
        if (m_grid->IsCellEditControlEnabled())
            m_grid->DisableCellEditControl();
        m_frame->Destroy();
        testutil::settleEvents();
    }

    void setEditor(int col, wxGridCellEditor* editor)
    {
        auto* attr = new wxGridCellAttr;
        attr->SetEditor(editor);
        m_grid->SetColAttr(col, attr);
    }

    wxControl* controlOf(int col)
    {
        // GetCellEditor returns a referenced editor, so it is released here. The control itself
        // belongs to the editor and stays alive.
        wxGridCellEditor* editor = m_grid->GetCellEditor(0, col);
        wxControl* control = editor->GetControl();
        editor->DecRef();
        return control;
    }

    // Pointer into the cell, focus on the grid, the cursor on the cell.
    void focusCell(int row, int col)
    {
        m_grid->SetGridCursor(row, col);
        m_grid->SetFocus();
        wxUIActionSimulator sim;
        const wxRect rect = m_grid->CellToRect(row, col);
        // Moves the pointer to the middle of the cell, 5 pixels below its top edge, in screen
        // coordinates.
        sim.MouseMove(m_grid->GetGridWindow()->ClientToScreen(rect.GetTopLeft() + wxPoint(rect.width / 2, 5)));
        testutil::settleEvents();
    }

    void openEditor(int row, int col)
    {
        m_grid->SetGridCursor(row, col);
        m_grid->EnableCellEditControl();
        testutil::settleEvents();
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(m_grid->IsCellEditControlShown());
    }

    // Ends the edit as the grid does when the cursor leaves the cell.
    void closeEditor()
    {
        m_grid->DisableCellEditControl();
        testutil::settleEvents();
    }

    wxFrame* m_frame;
    wxGrid* m_grid;
};

// Builds a char event by hand with the chosen Unicode and key codes, because IsAcceptedKey reads
// only the event.
wxKeyEvent keyOf(wxChar ch, int keyCode, bool ctrl, bool alt)
{
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = ch;
    key.m_keyCode = keyCode;
    key.m_controlDown = ctrl;
    key.m_altDown = alt;
    return key;
}

TEST_F(CellEditorsTest, KeysThatOpenAnEditorOnACell)
{
    // Ctrl alone or Alt alone refuses a key, while Ctrl+Alt together is accepted as AltGr. Keys
    // with no character are refused. The file-name editor also refuses ?, /, : and \, which the
    // genre editor accepts as the text editor does.
    const struct {
        const char* name;
        wxChar ch;
        int keyCode;
        bool ctrl, alt;
        bool text, filename, genre;
    } cases[] = {
        {"letter", 'a', 'a', false, false, true, true, true},
        {"Ctrl+letter", 'a', 'a', true, false, false, false, false},
        {"Alt+letter", 'a', 'a', false, true, false, false, false},
        {"AltGr (Ctrl+Alt)", '@', '@', true, true, true, true, true},
        {"Backspace", WXK_BACK, WXK_BACK, false, false, true, true, true},
        {"question mark", '?', '?', false, false, true, false, true},
        {"slash", '/', '/', false, false, true, false, true},
        {"colon", ':', ':', false, false, true, false, true},
        {"backslash", '\\', '\\', false, false, true, false, true},
        {"accented letter", 0xE9, WXK_NONE, false, false, true, true, true},
        {"space", ' ', ' ', false, false, true, true, true},
        {"Tab", WXK_TAB, WXK_TAB, false, false, false, false, false},
        {"Escape", WXK_ESCAPE, WXK_ESCAPE, false, false, false, false, false},
        {"F2 (no character)", WXK_NONE, WXK_F2, false, false, false, false, false},
        {"F10 (no character)", WXK_NONE, WXK_F10, false, false, false, false, false},
        {"keypad Home (no character)", WXK_NONE, WXK_NUMPAD_HOME, false, false, false, false, false},
        {"Pause (no character)", WXK_NONE, WXK_PAUSE, false, false, false, false, false},
    };
    FTGridCellTextEditor text;
    FTGridCellFilenameEditor filename;
    FTGridCellGenreEditor genre;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxKeyEvent key = keyOf(c.ch, c.keyCode, c.ctrl, c.alt);
        EXPECT_EQ(text.IsAcceptedKey(key), c.text);
        EXPECT_EQ(filename.IsAcceptedKey(key), c.filename);
        EXPECT_EQ(genre.IsAcceptedKey(key), c.genre);
    }
}

// The editor refuses exactly what the file-name field would not store as typed.
TEST_F(CellEditorsTest, FilenameEditorRefusesWhatTheFieldRefuses)
{
    FTGridCellFilenameEditor editor;
    const FieldFunc validate = ValidateField(MP3FieldCode::Filename);
    // For every printable ASCII character, the key must be accepted exactly when the file-name
    // validation returns "a" plus that character unchanged.
    for (int code = 32; code < 128; ++code) {
        const wxString typed = wxString("a") + wxUniChar(code);
        SCOPED_TRACE(typed.ToStdString());
        wxKeyEvent key = keyOf(wxChar(code), code, false, false);
        EXPECT_EQ(editor.IsAcceptedKey(key), validate(typed) == typed);
    }
    // Nine excluded characters, the same nine that the typing test below drops.
    EXPECT_EQ(editor.excluded().length(), 9u);
}

TEST_F(CellEditorsTest, TypingOnATitleCellOpensTheEditorWithThatLetter)
{
    focusCell(0, Title);
    wxUIActionSimulator sim;
    // A real char event on a focused cell opens the editor and starts it with that letter.
    sim.Char('a');
    testutil::settleEvents();
    ASSERT_TRUE(m_grid->IsCellEditControlShown());
    auto* text = static_cast<wxTextCtrl*>(controlOf(Title));
    EXPECT_EQ(text->GetValue(), "a");
}

TEST_F(CellEditorsTest, FilenameEditorDropsTheCharactersNoFileNameHolds)
{
    // Not even the first key opens the editor.
    focusCell(0, Filename);
    wxUIActionSimulator sim;
    // A refused key does not open the editor at all.
    sim.Char('?');
    testutil::settleEvents();
    EXPECT_FALSE(m_grid->IsCellEditControlShown());

    m_grid->SetCellValue(1, Filename, "song.mp3");
    openEditor(1, Filename);
    auto* text = static_cast<wxTextCtrl*>(controlOf(Filename));
    // Emptying the control leaves only the typed text to compare.
    text->SetValue("");
    text->SetFocus();
    testutil::settleEvents();
    sim.Text("a<b>c:d\"e|f?g*h\\i/j k");
    testutil::settleEvents();
    // The nine excluded characters are dropped; letters and the space are kept.
    EXPECT_EQ(text->GetValue(), "abcdefghij k");
    // The validator bell is off, so dropped keys do not beep.
    EXPECT_TRUE(wxValidator::IsSilent());
    // Backspace still edits.
    sim.Char(WXK_BACK);
    testutil::settleEvents();
    EXPECT_EQ(text->GetValue(), "abcdefghij ");
}

TEST_F(CellEditorsTest, GenreEditorOffersTheSortedNamesAndKeepsFreeText)
{
    m_grid->SetCellValue(0, Genre, "Rock");
    openEditor(0, Genre);
    auto* combo = static_cast<wxComboBox*>(controlOf(Genre));
    const auto& sorted = Id3Genres::GenresSorted();
    ASSERT_EQ(combo->GetCount(), sorted.size());
    for (unsigned i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(combo->GetString(i), sorted[i]) << i;
    // The cell's genre selected as a whole: typing replaces it.
    EXPECT_EQ(combo->GetValue(), "Rock");
    long from = -1, to = -1;
    combo->GetSelection(&from, &to);
    // The selection runs from 0 to 4 and covers all of "Rock", so the first typed key replaces the
    // whole genre.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);

    wxUIActionSimulator sim;
    sim.MouseMove(combo->GetScreenRect().GetTopLeft() + wxPoint(10, 10));
    testutil::settleEvents();
    sim.Text("Chiptune");
    testutil::settleEvents();
    closeEditor();
    // Text that is not in the genre list is still written back to the cell.
    EXPECT_EQ(m_grid->GetCellValue(0, Genre), "Chiptune");
}

// The rating editor's control, for the cell being edited.
RatingCtrl* ratingCtrlOf(wxGrid* grid)
{
    // Uses the cursor cell, which openEditor has just set.
    wxGridCellEditor* editor = grid->GetCellEditor(grid->GetGridCursorRow(), grid->GetGridCursorCol());
    auto* ctrl = dynamic_cast<RatingCtrl*>(editor->GetControl());
    editor->DecRef();
    return ctrl;
}

// Sends a key-down event straight to the window's handler, so it does not depend on focus or the
// simulator.
void pressKey(wxWindow* window, int keyCode)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
}

TEST_F(CellEditorsTest, RatingEditorTurnsStarsIntoTheRatingByte)
{
    const struct {
        const char* cell;
        int rights, lefts; // arrow presses while editing
        const char* after;
    } cases[] = {
        {"", 1, 0, "51"},       // no star, then one
        {"", 0, 0, ""},         // untouched
        {"102", 0, 0, "102"},   // untouched
        {"102", 3, 0, "255"},   // two stars, then five
        {"255", 0, 5, ""},      // five stars down to none: the rating is cleared
        {"0", 0, 0, "0"},       // shows no star; closing changes nothing
        {"300", 0, 0, "300"},   // shows five stars; closing changes nothing
        {"300", 0, 1, "204"},
        {"abc", 1, 0, "51"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("%s +%d -%d", c.cell, c.rights, c.lefts).ToStdString());
        m_grid->SetCellValue(2, Rating, c.cell);
        int changes = 0;
        auto count = [&changes](wxGridEvent& event) {
            ++changes;
            // Skip lets the grid's own handling of the change continue.
            event.Skip();
        };
        m_grid->Bind(wxEVT_GRID_CELL_CHANGED, count);
        openEditor(2, Rating);
        RatingCtrl* ctrl = ratingCtrlOf(m_grid);
        ASSERT_NE(ctrl, nullptr);
        for (int i = 0; i < c.rights; ++i)
            pressKey(ctrl, WXK_RIGHT);
        for (int i = 0; i < c.lefts; ++i)
            pressKey(ctrl, WXK_LEFT);
        closeEditor();
        m_grid->Unbind(wxEVT_GRID_CELL_CHANGED, count);
        EXPECT_EQ(m_grid->GetCellValue(2, Rating), c.after);
        // The changed event fires exactly once when the value differs, and never when it stays the
        // same.
        EXPECT_EQ(changes, wxString(c.after) == c.cell ? 0 : 1);
    }
}

TEST_F(CellEditorsTest, RatingEditorShowsTheCellsStarsWhenItOpens)
{
    // On opening, "300" is clamped to 255 and "abc" shows as empty, while 20 is shown as 20, not
    // rounded to a whole star.
    const struct { const char* cell; const char* shown; } cases[] = {
        {"", ""}, {"153", "153"}, {"300", "255"}, {"abc", ""}, {"20", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        m_grid->SetCellValue(3, Rating, c.cell);
        openEditor(3, Rating);
        EXPECT_EQ(ratingCtrlOf(m_grid)->getValueAsString(), c.shown);
        closeEditor();
    }
}

TEST_F(CellEditorsTest, ClonesAreEditorsOfTheSameKind)
{
    // Editors are reference-counted, so each clone is released through DecRef rather than delete.
    std::unique_ptr<wxGridCellEditor, void (*)(wxGridCellEditor*)> editors[] = {
        {FTGridCellTextEditor().Clone(), [](wxGridCellEditor* e) { e->DecRef(); }},
        {FTGridCellFilenameEditor().Clone(), [](wxGridCellEditor* e) { e->DecRef(); }},
        {FTGridCellGenreEditor().Clone(), [](wxGridCellEditor* e) { e->DecRef(); }},
        {FTGridCellRatingEditor().Clone(), [](wxGridCellEditor* e) { e->DecRef(); }},
    };
    EXPECT_NE(dynamic_cast<FTGridCellTextEditor*>(editors[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<FTGridCellFilenameEditor*>(editors[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<FTGridCellGenreEditor*>(editors[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<FTGridCellRatingEditor*>(editors[3].get()), nullptr);
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the open editors.
TEST_F(CellEditorsTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    // The test is skipped unless a screenshot directory is set.
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    m_grid->SetCellValue(0, Title, "A title");
    m_grid->SetCellValue(0, Filename, "01 - A title.mp3");
    m_grid->SetCellValue(0, Genre, "Rock");
    m_grid->SetCellValue(0, Rating, "153");
    openEditor(0, Genre);
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "editor-genre"));
    closeEditor();
    // This edit is left open; the fixture destructor ends it.
    openEditor(0, Rating);
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "editor-rating"));
}

} // namespace
