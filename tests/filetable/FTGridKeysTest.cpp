/*
 * Tests the file table grid's keyboard and mouse handling by sending simulated input to a focused
 * grid that holds five loaded files. The fixture gives the frame an Edit menu with the cut, copy
 * and paste commands and records every menu command that reaches the frame, so a test can tell
 * whether a chord stopped at the grid or went on to the window. Each key is followed by settling
 * the event queue. Checks then read cell values, the system clipboard, the tag clipboard, the undo
 * history, the grid cursor and the focus.
 */
#include "FileTableFixture.h"

#include "app/Menu.h"
#include "core/TagClipboard.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

namespace {

// Gives an empty string when the clipboard cannot be opened or holds no Unicode text, so a failed
// copy shows up as a mismatch in the comparison.
wxString clipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

// ASSERT_TRUE in a void helper leaves only this helper on failure; the calling test keeps running.
void setClipboardText(const wxString& text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes the text object passed to SetData, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

} // namespace

class FTGridKeysTest : public FileTableTest {
protected:
    FTGridKeysTest()
    {
        // The main window's accelerators for the same commands: on GTK the
        // focused grid sees a chord first, and must not let it through.
        auto* edit = new wxMenu;
        for (int id : {int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(ID_Menu_CutTag), int(ID_Menu_CopyTag),
                       int(ID_Menu_PasteTag)})
            AppendMenuItem(edit, id);
        auto* bar = new wxMenuBar;
        bar->Append(edit, "&Edit");
        frame->SetMenuBar(bar);
        // Any chord the grid handles itself must leave this list empty; shortcuts meant for the
        // window must add exactly their ids.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { frameCommands.push_back(e.GetId()); });
        // Clears the modified flag so the first test can show that plain Ctrl+C leaves the tag
        // clipboard alone.
        TagClipboard::Instance()->setModified(false);
        loadFive();
        focusGrid();
    }

    void focusGrid()
    {
        sim.MouseMove(cellPoint(4, 0));
        // Events are settled after each step so the pointer move and the focus change are
        // processed before any key is sent.
        testutil::settleEvents();
        grid->SetFocus();
        testutil::settleEvents();
    }
    // Sends a character with modifiers and drains pending events, so any check that follows sees
    // what the handlers did.
    void key(int keycode, int modifiers = wxMOD_NONE)
    {
        sim.Char(keycode, modifiers);
        testutil::settleEvents();
    }
    // Enter opens the editor without moving the cursor, and Ctrl+A selects the old text so the
    // typed text replaces it. The editor is left open so that each test chooses what ends the
    // edit.
    void typeIntoEditor(int row, int column, const char* text)
    {
        grid->SetGridCursor(row, column);
        key(WXK_RETURN);
        ASSERT_TRUE(grid->IsCellEditControlEnabled());
        key('a', wxMOD_CONTROL);
        sim.Text(text);
        testutil::settleEvents();
    }

    // Ids of the menu commands that reached the frame, in order of arrival.
    std::vector<int> frameCommands;
};

TEST_F(FTGridKeysTest, ChordsActOnCellsWithoutShiftAndOnTagsWithShiftOnce)
{
    const int title = col(MP3FieldCode::Title);
    grid->SetGridCursor(1, title);
    // Plain Ctrl+C copies only the cell text to the system clipboard and leaves the tag clipboard
    // unmodified.
    key('c', wxMOD_CONTROL);
    EXPECT_EQ(clipboardText(), "alpha");
    EXPECT_FALSE(TagClipboard::Instance()->isModified());

    key('c', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(TagClipboard::Instance()->isModified());
    EXPECT_EQ(TagClipboard::Instance()->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "alpha");

    grid->SetGridCursor(2, title);
    // Ctrl+X empties only the cursor cell: row 2 loses its title "echo" but keeps the artist
    // "Bob".
    key('x', wxMOD_CONTROL);
    EXPECT_EQ(clipboardText(), "echo");
    EXPECT_EQ(value(2, MP3FieldCode::Title), "");
    EXPECT_EQ(value(2, MP3FieldCode::Artist), "Bob");

    setClipboardText("pasted");
    grid->SetGridCursor(3, title);
    // With the block of rows 3 to 4 selected, one Ctrl+V writes the clipboard text into both
    // cells, while row 2 stays empty from the cut.
    grid->SelectBlock(3, title, 4, title);
    key('v', wxMOD_CONTROL);
    EXPECT_EQ(column(MP3FieldCode::Title), (std::vector<std::string>{"delta", "alpha", "", "pasted", "pasted"}));

    grid->ClearSelection();
    grid->SetGridCursor(0, title);
    // Ctrl+Shift+V pastes the whole tag copied from row 1, so row 0 takes both its title "alpha"
    // and its artist "Ann".
    key('v', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(value(0, MP3FieldCode::Title), "alpha");
    EXPECT_EQ(value(0, MP3FieldCode::Artist), "Ann");

    // Ctrl+Shift+X empties row 0 and puts its tag on the tag clipboard, whose title is "alpha"
    // again because of the paste before it.
    key('x', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(value(0, MP3FieldCode::Title), "");
    EXPECT_EQ(TagClipboard::Instance()->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "alpha");

    // Four undoable commands: the cut, the block paste (one command for both cells), the tag paste
    // and the tag cut. The copies add none.
    EXPECT_EQ(UndoHistory::Instance()->count(), 4u);
    EXPECT_TRUE(frameCommands.empty()) << frameCommands.size() << " chords reached the menu bar too";
}

// The window's other shortcuts pass the grid whether it has rows or not: an
// empty table swallows plain keys, never Ctrl+O or Alt+X.
TEST_F(FTGridKeysTest, WindowShortcutsReachTheMenusAlsoFromAnEmptyTable)
{
    // The test expects Ctrl+O and Alt+X to reach these two File items.
    auto* file = new wxMenu;
    AppendMenuItem(file, ID_Menu_OpenFolder);
    AppendMenuItem(file, wxID_EXIT);
    frame->GetMenuBar()->Append(file, "&File");
    testutil::settleEvents();

    // Runs once with rows and once after the table is cleared, focusing the grid again each time
    // before the keys are sent.
    for (bool empty : {false, true}) {
        if (empty) {
            ASSERT_TRUE(grid->clearTable());
            focusGrid();
        }
        frameCommands.clear();
        key('o', wxMOD_CONTROL);
        key('x', wxMOD_ALT);
        // Plain 'q' stays in the grid, so only the two shortcut ids are expected.
        key('q');
        EXPECT_EQ(frameCommands, (std::vector<int>{ID_Menu_OpenFolder, wxID_EXIT}))
            << (empty ? "empty table" : "table with rows");
    }
}

// Whatever ends an edit, what was typed is stored first, as its own command.
TEST_F(FTGridKeysTest, TypedValueSurvivesCommandsSortsAndModeChanges)
{
    const int title = col(MP3FieldCode::Title);
    // Undoing the case change brings back "zulu", which shows the typed value was stored as a
    // separate command before the command ran.
    typeIntoEditor(0, title, "zulu");
    command(ID_Menu_CaseUpper);
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    EXPECT_EQ(value(0, MP3FieldCode::Title), "ZULU");
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(0, MP3FieldCode::Title), "zulu");

    typeIntoEditor(1, title, "yankee");
    // "yankee" is still in the editor when the sort runs; it is stored first and then sorts into
    // place beside the "zulu" left in row 0.
    ctrl->m_sortController->sort(MP3FieldCode::Title, true);
    testutil::settleEvents();
    EXPECT_EQ(column(MP3FieldCode::Title),
              (std::vector<std::string>{"bravo", "charlie", "echo", "yankee", "zulu"}));

    // Typed in the General mode: both tags take it, before the columns of
    // the ID3v1 set replace those of the General set.
    typeIntoEditor(0, col(MP3FieldCode::Artist), "Typed");
    // The file number is taken before the mode change, so the check follows the file rather than a
    // row.
    const int fnum = grid->fnumOfRow(0);
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    testutil::settleEvents();
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    MP3File* file = FilesChanger::Instance()->file(fnum);
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Artist, Id3v2Tag), "Typed");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Artist, Id3v1Tag), "Typed");
    EXPECT_EQ(grid->GetNumberRows(), 5);
}

TEST_F(FTGridKeysTest, NavigationAndEnter)
{
    const int last = grid->GetNumberCols() - 1;
    struct Case {
        const char* name;
        // A wxPoint holds the row in x and the column in y, here and in to.
        wxPoint from; // (row, col)
        int keycode;
        int modifiers;
        wxPoint to;
    };
    const Case cases[] = {
        {"Home: first row", {3, 2}, WXK_HOME, wxMOD_NONE, {0, 2}},
        {"Ctrl+Home: first column", {3, 2}, WXK_HOME, wxMOD_CONTROL, {3, 0}},
        {"Shift+Home: first cell", {3, 2}, WXK_HOME, wxMOD_SHIFT, {0, 0}},
        {"End: last row", {1, 2}, WXK_END, wxMOD_NONE, {4, 2}},
        {"Ctrl+End: last column", {1, 2}, WXK_END, wxMOD_CONTROL, {1, last}},
        {"Shift+End: last cell", {1, 2}, WXK_END, wxMOD_SHIFT, {4, last}},
        {"Tab moves right", {1, 2}, WXK_TAB, wxMOD_NONE, {1, 3}},
        {"Enter does not move down", {1, 2}, WXK_RETURN, wxMOD_NONE, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetGridCursor(c.from.x, c.from.y);
        key(c.keycode, c.modifiers);
        // Closes any editor the key opened, so the next case starts from a closed editor.
        if (grid->IsCellEditControlEnabled())
            key(WXK_ESCAPE);
        EXPECT_EQ(grid->GetGridCursorRow(), c.to.x);
        EXPECT_EQ(grid->GetGridCursorCol(), c.to.y);
        // The current file follows the row the cursor lands on.
        EXPECT_EQ(CurrentFileHub::Instance()->fnum(), grid->fnumOfRow(c.to.x));
    }

    // Tab in the last column leaves the grid.
    grid->SetGridCursor(0, last);
    // With no control after the grid, Tab at the last column leaves the cursor where it was.
    key(WXK_TAB);
    EXPECT_EQ(grid->GetGridCursorCol(), last);
}

// Alt+click drags the selected files out (the cursor row's when no row is
// selected); Alt+double-click opens no editor.
TEST_F(FTGridKeysTest, AltClickDragsTheSelectedFiles)
{
    std::vector<wxArrayString> drags;
    grid->setDragStarter([&](const wxArrayString& paths) { drags.push_back(paths); });
    // Rows 1 and 3 are selected and the Alt+click lands on row 3, so the drag carries both files
    // in row order.
    grid->SelectRow(1);
    grid->SelectRow(3, true);
    sim.MouseMove(cellPoint(3, 1));
    testutil::settleEvents();
    sim.KeyDown(WXK_ALT);
    sim.MouseClick();
    sim.KeyUp(WXK_ALT);
    testutil::settleEvents();
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].size(), 2u);
    EXPECT_TRUE(drags[0][0].EndsWith("/b.mp3"));
    EXPECT_TRUE(drags[0][1].EndsWith("/d.mp3"));
    EXPECT_EQ(grid->GetGridCursorRow(), 3);

    // A synthetic double-click on row 2, column 1, with Alt down in the keyboard state (control,
    // shift, alt, meta).
    wxGridEvent dclick(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, 2, 1, -1, -1, true,
                       wxKeyboardState(false, false, true, false));
    grid->ProcessWindowEvent(dclick);
    testutil::settleEvents();
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
}

// Only characters open an editor: function keys, Pause and the keypad's
// movement keys pass on to the window (F10 switches the tag mode there), and
// neither they nor a click beside the last column open the file-name editor
// under the cursor.
TEST_F(FTGridKeysTest, OnlyCharactersOpenTheFileNameEditor)
{
    const int filename = col(MP3FieldCode::Filename);
    // The file-name editor is the one under test, so the file name must be the first column.
    ASSERT_EQ(filename, 0);
    const int keys[] = {WXK_F1,  WXK_F3,  WXK_F4,  WXK_F5,          WXK_F6,          WXK_F7,
                        WXK_F8,  WXK_F9,  WXK_F10, WXK_F11,         WXK_F12,         WXK_PAUSE,
                        WXK_NUMPAD_HOME, WXK_NUMPAD_END, WXK_NUMPAD_BEGIN, WXK_NUMPAD_INSERT};
    for (int keycode : keys) {
        SCOPED_TRACE(keycode);
        grid->SetGridCursor(1, filename);
        focusGrid();
        key(keycode);
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        // Closes an editor that opened by mistake, so one failure does not spill into the next
        // key.
        if (grid->IsCellEditControlEnabled())
            key(WXK_ESCAPE);
    }

    // Beside the last column, in the row of the cursor.
    grid->SetGridCursor(1, filename);
    const int last = grid->GetNumberCols() - 1;
    const wxRect rect = grid->CellToRect(1, last);
    // A point 20 pixels right of the last column's right edge, halfway up row 1, in scrolled
    // coordinates; the assert checks that the window is wide enough for it.
    const wxPoint beside = grid->CalcScrolledPosition(rect.GetBottomRight()) + wxPoint(20, -rect.height / 2);
    ASSERT_LT(beside.x, grid->GetGridWindow()->GetClientSize().x) << "no room beside the last column";
    // Two separate clicks, each followed by a 600 ms pause before settling.
    for (int click = 0; click < 2; ++click) {
        clickAt(grid->GetGridWindow()->ClientToScreen(beside));
        wxMilliSleep(600);
        testutil::settleEvents();
    }
    EXPECT_FALSE(grid->IsCellEditControlEnabled());

    // F2, the grid's edit key, and a character do open it.
    focusGrid();
    grid->SetGridCursor(1, filename);
    key(WXK_F2);
    EXPECT_TRUE(grid->IsCellEditControlEnabled());
    key(WXK_ESCAPE);
    focusGrid();
    grid->SetGridCursor(1, filename);
    key('x');
    ASSERT_TRUE(grid->IsCellEditControlEnabled());
    key(WXK_ESCAPE);
}

// Tab in the last column and Shift+Tab in the first leave the table for the
// window's other controls.
TEST_F(FTGridKeysTest, TabAtTheEdgesMovesTheFocusOutOfTheTable)
{
    // A second focusable control, placed below the grid, for Tab to move to.
    auto* other = new wxButton(frame, wxID_ANY, "Other", wxPoint(0, 380), wxSize(80, 30));
    testutil::settleEvents();
    // True when the focus is on the grid or on any window inside it, such as an open editor.
    auto inGrid = [this] {
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
            if (w == grid)
                return true;
        return false;
    };
    struct Case {
        const char* name;
        int column;
        int modifiers;
    };
    const int last = grid->GetNumberCols() - 1;
    for (const Case& c : {Case{"Tab in the last column", last, wxMOD_NONE},
                          Case{"Shift+Tab in the first column", 0, wxMOD_SHIFT}}) {
        SCOPED_TRACE(c.name);
        focusGrid();
        grid->SetGridCursor(2, c.column);
        ASSERT_TRUE(inGrid());
        key(WXK_TAB, c.modifiers);
        EXPECT_EQ(wxWindow::FindFocus(), other);
        // Focus leaves without moving the cursor column.
        EXPECT_EQ(grid->GetGridCursorCol(), c.column);
    }
    other->Destroy();
}
