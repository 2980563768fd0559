/*
 * Tests the grid's popup menus. The fixture loads three files, two of which carry an artist web
 * page value, and replaces the popup with a capture that records the menu, its labels and the
 * state of a leading "Go by URL" item, so no modal loop runs. Right clicks are sent as grid events
 * straight to the grid. The tests check menu contents and which items are enabled under different
 * tag modes, processor pages and visible columns, check that "Go by URL" launches only web
 * addresses, and check that each edit item leaves the command type it names in the undo history.
 */
#include "FileTableFixture.h"

#include "app/MenuIds.h"
#include "core/CommandGrid.h"
#include "core/CommandRows.h"
#include "core/CommandTag.h"
#include "filetable/FTGridMenus.h"

#include "../core/CommandTestDoubles.h"
#include "../core/FakeFileTable.h"

#include <array>
#include <functional>
#include <typeinfo>

#include <wx/timer.h>

namespace {

// The labels of a menu's items, separators as "-".
std::vector<std::string> labels(wxMenu* menu)
{
    // GetItemLabelText drops mnemonics and accelerators, so "Change &Encoding" compares as "Change
    // Encoding".
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
        out.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
    return out;
}

} // namespace

class FTGridMenusTest : public FileTableTest {
protected:
    FTGridMenusTest()
    {
        // Each row lists file name, title, artist, track and artist web page. Row 1 has no web
        // page, and row 2's value is not a web address.
        load({{"a.mp3", "delta", "Zed", "3", "https://example.com/zed"},
              {"b.mp3", "alpha", "Ann", "5", ""},
              {"c.mp3", "echo", "Bob", "1", "javascript:alert(1)"}});
        // Captures what a popup would show instead of running its modal loop.
        grid->setMenuPopper([this](wxMenu* menu, const wxPoint&) {
            popped = menu;
            poppedLabels = labels(menu);
            wxMenuItem* first = menu->FindItemByPosition(0);
            // Records -1 when the first item is not "Go by URL", otherwise 1 or 0 for enabled or
            // disabled.
            goUrlEnabled = first->GetId() == ID_Menu_GoUrl ? int(first->IsEnabled()) : -1;
        });
    }

    void rightClickCell(int row, int column)
    {
        // The event is processed directly at pixel (5, 5), so no real pointer or focus is
        // involved.
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, row, column, 5, 5);
        grid->ProcessWindowEvent(event);
    }
    void rightClickLabel(int row, int column)
    {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, grid, row, column, 5, 5);
        grid->ProcessWindowEvent(event);
    }

    wxMenu* popped = nullptr;
    std::vector<std::string> poppedLabels;
    int goUrlEnabled = -1; // -1: no "Go by URL" item
};

TEST_F(FTGridMenusTest, CellMenuOffersGoByUrlOnWebPageCellsOnly)
{
    // The labels of the cell menu when it has no URL item.
    const std::vector<std::string> cellMenu = {
        "Play selected files", "-", "Change case", "Modify", "Change Encoding", "-", "Cut", "Copy", "Paste", "Delete",
        "-", "Assign row number", "Assign relative number", "-", "Cut tag", "Copy tag", "Paste tag", "-",
        "Delete tag", "-", "Synchronize tags"};
    rightClickCell(1, col(MP3FieldCode::Title));
    EXPECT_EQ(popped, grid->cellMenu());
    EXPECT_EQ(poppedLabels, cellMenu);
    EXPECT_EQ(goUrlEnabled, -1);
    // A right click also moves the cursor to the clicked row.
    EXPECT_EQ(grid->GetGridCursorRow(), 1);

    // Shows the web page column so that its cells can offer the URL item.
    ctrl->m_colHeader->current()->showColumn("Artist web page", true);
    const int web = col(MP3FieldCode::ArtistWebPage);
    ASSERT_NE(web, -1);
    rightClickCell(0, web);
    EXPECT_EQ(poppedLabels.front(), "Go by URL");
    EXPECT_EQ(goUrlEnabled, 1);
    EXPECT_EQ(grid->url(), "https://example.com/zed");
    // After the popup the item is taken out again, leaving the cell menu with its usual labels.
    EXPECT_EQ(labels(grid->cellMenu()), cellMenu) << "the item leaves with the popup";

    rightClickCell(1, web);
    // Row 1's web page is empty, so the item is shown but disabled.
    EXPECT_EQ(goUrlEnabled, 0);

    // The menu key shows the menu without the item.
    grid->SetGridCursor(0, web);
    // A synthetic key-down of the menu key while the cursor is on row 0's web page cell.
    wxKeyEvent menuKey(wxEVT_KEY_DOWN);
    menuKey.m_keyCode = WXK_MENU;
    grid->ProcessWindowEvent(menuKey);
    EXPECT_EQ(goUrlEnabled, -1);
}

TEST_F(FTGridMenusTest, EncodingItemFollowsTheTagMode)
{
    struct Case {
        TagMode mode;
        const char* label;
        bool enabled;
    };
    // ID3v2 gets the Charset label and ID3v1 the Encoding label; only the General mode disables
    // the item.
    for (const Case& c : {Case{Id3v2Tag, "Change &Charset", true}, Case{Id3v1Tag, "Change &Encoding", true},
                          Case{GeneralTag, "Change &Encoding", false}}) {
        SCOPED_TRACE(c.label);
        TagModeHolder::Instance()->setMode(c.mode);
        EXPECT_EQ(grid->encodingItem()->GetItemLabel(), c.label);
        EXPECT_EQ(grid->encodingItem()->IsEnabled(), c.enabled);
    }
}

TEST_F(FTGridMenusTest, RowMenuPageItemsFollowThePagesThatExist)
{
    // No pages object exists yet, so all four page-related items are disabled.
    rightClickLabel(0, -1);
    for (int id : {ID_Menu_Apply, ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow})
        EXPECT_FALSE(grid->rowMenu()->IsEnabled(id)) << "no processor pane: " << id;
    // Rename and fill-tag pages exist with rename active, so Apply and those two window items are
    // enabled while the editor item stays disabled.
    FakePages pages{ProcessorPages::RenamePageId, ProcessorPages::FillTagPageId};
    pages.active = ProcessorPages::RenamePage;
    rightClickLabel(0, -1);
    EXPECT_FALSE(grid->rowMenu()->IsEnabled(ID_Menu_EditorWindow));
    for (int id : {ID_Menu_Apply, ID_Menu_RenameWindow, ID_Menu_FillTagWindow})
        EXPECT_TRUE(grid->rowMenu()->IsEnabled(id)) << id;
}

TEST_F(FTGridMenusTest, RowMenuWithoutColumnsKeepsOnlyThePageItems)
{
    FakePages pages;
    pages.active = ProcessorPages::EditorPage;
    rightClickLabel(0, -1);
    EXPECT_EQ(popped, grid->rowMenu());
    // No columns are hidden yet, so the row editing items and Apply are enabled.
    EXPECT_EQ(poppedLabels, (std::vector<std::string>{"Move rows up", "Move rows down", "Remove rows", "-", "Apply",
                                                      "-", "Editor window", "Rename files window",
                                                      "Tags by filenames window"}));
    for (int id : {ID_Menu_RowUp, ID_Menu_RowDown, ID_Menu_DeleteRows, ID_Menu_Apply})
        EXPECT_TRUE(grid->rowMenu()->IsEnabled(id));

    FTColumnHeaderBase* base = ctrl->m_colHeader->current();
    // Hides the first visible column by title until no visible column remains.
    while (base->colMgr().visCount() > 0)
        base->showColumn(base->colMgr().visCol(0).title(), false);
    EXPECT_EQ(grid->GetNumberCols(), 0);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), -1);
    rightClickLabel(0, -1);
    // With no columns and no current file, row editing and Apply are disabled; the window items
    // stay enabled.
    for (int id : {ID_Menu_RowUp, ID_Menu_RowDown, ID_Menu_DeleteRows, ID_Menu_Apply})
        EXPECT_FALSE(grid->rowMenu()->IsEnabled(id)) << id;
    for (int id : {ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow})
        EXPECT_TRUE(grid->rowMenu()->IsEnabled(id)) << id;
}

TEST_F(FTGridMenusTest, ColumnLabelMenuIsTheHeaderMenuOfTheClickedColumn)
{
    // Row -1 marks a column label: the popup is the header's menu, which records the clicked
    // column.
    rightClickLabel(-1, 2);
    EXPECT_EQ(popped, ctrl->m_colHeader->current()->menu());
    EXPECT_EQ(ctrl->m_colHeader->current()->clickedCol(), 2);
    // The corner label, with both indexes at -1, sets the clicked column back to -1.
    rightClickLabel(-1, -1);
    EXPECT_EQ(ctrl->m_colHeader->current()->clickedCol(), -1);
}

// A value in a tag decides what the browser is given: only web addresses,
// each as one argument.
TEST_F(FTGridMenusTest, GoByUrlOpensOnlyWebAddresses)
{
    RecordingLauncher launcher;
    FakeShell shell;
    ctrl->m_colHeader->current()->showColumn("Artist web page", true);
    const int web = col(MP3FieldCode::ArtistWebPage);
    // Row 0 holds a web address and row 2 does not: one launch, one shell error.
    for (int row : {0, 2}) {
        rightClickCell(row, web);
        command(ID_Menu_GoUrl);
    }
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(shell.errors.size(), 1u);
    // The opener and the address arrive as two separate arguments.
    EXPECT_EQ(launcher.started[0], (wxArrayString{2, std::array<const char*, 2>{"xdg-open", "https://example.com/zed"}.data()}));
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the table with a selection
// and of each of its menus opened by a right click.
TEST_F(FTGridMenusTest, Screenshots)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    // Puts the real popup back so the menus appear on screen.
    grid->setMenuPopper(nullptr);
    ctrl->m_colHeader->current()->showColumn("Artist web page", true);
    // Gives the table an edited value for the picture.
    FilesChanger::Instance()->writeValue(1, MP3FieldCode::Title, "Edited", GeneralTag, FilesChanger::Expansion::Pattern);
    grid->SetGridCursor(0, col(MP3FieldCode::Title));
    grid->SelectBlock(0, col(MP3FieldCode::Title), 1, col(MP3FieldCode::Album));
    grid->SelectRow(2, true);
    EXPECT_TRUE(testutil::saveScreenshot(frame, dir, "filetable-selection"));

    // A popup runs its own loop: a timer grabs the screen and closes it.
    auto shoot = [&](const wxPoint& where, const char* name) {
        // The timer fires inside the popup's own loop, grabs an 1100 by 800 region of the screen,
        // saves it as a PNG and closes the menu with Escape.
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const wxImage shot = testutil::grabScreen(wxRect(0, 0, 1100, 800));
            EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
            sim.Char(WXK_ESCAPE);
        });
        timer.StartOnce(600);
        sim.MouseMove(where);
        testutil::settleEvents();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        // Settles up to ten times while the timer is still pending, then once more so the closing
        // Escape is handled.
        for (int i = 0; i < 10 && timer.IsRunning(); ++i)
            testutil::settleEvents();
        testutil::settleEvents();
    };
    shoot(cellPoint(0, col(MP3FieldCode::ArtistWebPage)), "filetable-cellmenu");
    const wxRect label = grid->CellToRect(1, 0);
    // The middle of the row label width, 5 pixels below the top of row 1's label, converted to
    // screen coordinates.
    shoot(grid->GetGridRowLabelWindow()->ClientToScreen(
              wxPoint(grid->GetRowLabelSize() / 2, grid->CalcScrolledPosition(label.GetPosition()).y + 5)),
          "filetable-rowmenu");
    shoot(colLabelPoint(col(MP3FieldCode::Artist)), "filetable-headermenu");
}

// Every undoable edit of the two menus runs the command its label names, with
// the item's own argument, and keeps it for undo.
TEST_F(FileTableTest, EveryEditItemRunsTheCommandItsLabelNames)
{
    // The title " ab_c De " has spaces at both ends, an underscore and mixed case, so every case
    // and space item has something to change.
    load({{"a.mp3", " ab_c De ", "Zed", "3"}, {"b.mp3", "alpha", "Ann", "5"}});
    const int title = col(MP3FieldCode::Title);
    const int track = col(MP3FieldCode::Track);
    UndoHistory* history = UndoHistory::Instance();
    // Each builder gives a check on one argument of the kept command, cast to the type the item
    // expects.
    auto mode = [](TagMode m) {
        return [m](const Command& c) { return dynamic_cast<const CommandTag&>(c).tagMode() == m; };
    };
    auto way = [](TagSyncWay w) {
        return [w](const Command& c) { return dynamic_cast<const CommandTagSync&>(c).way() == w; };
    };
    auto value = [](const char* v) {
        return [v](const Command& c) { return dynamic_cast<const CommandAssignValue&>(c).value() == v; };
    };
    struct Item {
        const char* name;
        int id;
        int column; // the cursor's, in row 0
        const std::type_info& type;
        std::function<bool(const Command&)> detail;
    };
    // Paste expects " ab_c De " because the Cut before it put the title on the clipboard, and
    // undoing the cut restores the title but leaves the clipboard text in place.
    const Item items[] = {
        {"UPPER", ID_Menu_CaseUpper, title, typeid(CommandUpper), nullptr},
        {"lower", ID_Menu_CaseLower, title, typeid(CommandLower), nullptr},
        {"Capitalize first letter", ID_Menu_CaseFirst, title, typeid(CommandCapitalized), nullptr},
        {"Capitalize all words", ID_Menu_CaseAllWords, title, typeid(CommandAllCapitalized), nullptr},
        {"Remove spaces at start", ID_Menu_TrimStart, title, typeid(CommandRemoveLeftSpaces), nullptr},
        {"Remove spaces at end", ID_Menu_TrimEnd, title, typeid(CommandRemoveRightSpaces), nullptr},
        {"Replace spaces", ID_Menu_SpacesToUnderscores, title, typeid(CommandReplaceSpaces), nullptr},
        {"Replace underscores", ID_Menu_UnderscoresToSpaces, title, typeid(CommandReplaceUnderscores), nullptr},
        {"Cut", wxID_CUT, title, typeid(CommandAssignValue), value("")},
        {"Paste", wxID_PASTE, title, typeid(CommandAssignValue), value(" ab_c De ")},
        {"Delete", wxID_CLEAR, title, typeid(CommandAssignValue), value("")},
        {"Assign row number", ID_Menu_RowNumber, track, typeid(CommandRowNumber), nullptr},
        {"Assign relative number", ID_Menu_RelNumber, track, typeid(CommandRelNumber), nullptr},
        {"Copy ID3v2 to ID3v1", ID_Menu_SyncV2ToV1, title, typeid(CommandTagSync), way(SyncId3v2ToId3v1)},
        {"Copy ID3v1 to ID3v2", ID_Menu_SyncV1ToV2, title, typeid(CommandTagSync), way(SyncId3v1ToId3v2)},
        {"Copy mutually", ID_Menu_SyncMutual, title, typeid(CommandTagSync), way(SyncBothWays)},
        {"Paste tag", ID_Menu_PasteTag, title, typeid(CommandTagPaste), nullptr},
        {"Delete ID3v1 tag", ID_Menu_DeleteId3v1Tag, title, typeid(CommandTagDelete), mode(Id3v1Tag)},
        {"Delete ID3v2 tag", ID_Menu_DeleteId3v2Tag, title, typeid(CommandTagDelete), mode(Id3v2Tag)},
        {"Delete all tags", ID_Menu_DeleteAllTags, title, typeid(CommandTagDelete), mode(GeneralTag)},
        {"Change encoding", ID_Menu_ChangeEnc_Min + 1, title, typeid(CommandEncoding), nullptr},
        {"Cut tag", ID_Menu_CutTag, title, typeid(CommandTagCut), nullptr},
        {"Remove rows", ID_Menu_DeleteRows, -1, typeid(CommandDeleteRows), nullptr},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        grid->ClearSelection();
        // A column of -1 means a whole-row selection, which Remove rows needs.
        if (item.column == -1)
            grid->SelectRow(0);
        else
            grid->SetGridCursor(0, item.column);
        // Paste tag needs a copied tag; the copy runs before the count is taken.
        if (item.id == ID_Menu_PasteTag)
            command(ID_Menu_CopyTag);
        // The count is taken just before the item so that exactly one new command must appear.
        const std::size_t before = history->doneCount();
        command(item.id);
        ASSERT_EQ(history->doneCount(), before + 1);
        const Command& kept = *history->commands().back();
        // Compares the dynamic type names of the kept command and the expected type.
        EXPECT_STREQ(typeid(kept).name(), item.type.name());
        if (item.detail) {
            EXPECT_TRUE(item.detail(kept));
        }
        // Undone, except where the next item needs what it made.
        if (item.id != ID_Menu_SyncV2ToV1)
            history->undo();
    }
}
