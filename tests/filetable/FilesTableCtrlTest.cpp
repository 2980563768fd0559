#include "FileTableFixture.h"

#include "app/MenuIds.h"
#include "core/CommandFolder.h"
#include "core/FileTable.h"
#include "core/TagClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace {

using Strings = std::vector<std::string>;

} // namespace

TEST_F(FileTableTest, FolderLoadFillsTheGridAndMakesTheFirstRowCurrent)
{
    loadFive();
    ASSERT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(grid->GetNumberCols(), 8);
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "alpha", "echo", "charlie", "bravo"}));
    EXPECT_EQ(grid->GetColLabelValue(col(MP3FieldCode::Title)), "Title");
    EXPECT_EQ(grid->GetRowLabelValue(0), "1  ");
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), 0);
    EXPECT_EQ(FileTable::Instance(), static_cast<FileTable*>(grid));
}

TEST_F(FileTableTest, TypedTitleIsOneUndoableCommandAndMarksTheRow)
{
    loadFive();
    const wxPoint title = cellPoint(1, col(MP3FieldCode::Title));
    clickAt(title);
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), 1);
    sim.Char(WXK_RETURN);
    testutil::settleEvents();
    ASSERT_TRUE(grid->IsCellEditControlEnabled());
    sim.Char('a', wxMOD_CONTROL); // select the old text in the editor
    sim.Text("New title");
    sim.Char(WXK_RETURN);
    testutil::settleEvents();

    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    EXPECT_EQ(value(1, MP3FieldCode::Title), "New title");
    EXPECT_EQ(grid->GetRowLabelValue(1), "2 *");
    EXPECT_EQ(grid->GetRowLabelValue(0), "1  ");
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);

    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(1, MP3FieldCode::Title), "alpha");
    EXPECT_EQ(grid->GetRowLabelValue(1), "2  ");
    UndoHistory::Instance()->redo();
    EXPECT_EQ(cell(1, MP3FieldCode::Title), "New title");
}

// The road of issue-level use: edit, mixed selections through the menus,
// chords, sorting by the header, moving and removing rows, saving.
TEST_F(FileTableTest, UserSessionFromSelectionToSavedFiles)
{
    loadFive();
    const int title = col(MP3FieldCode::Title);
    const int artist = col(MP3FieldCode::Artist);
    const int track = col(MP3FieldCode::Track);
    UndoHistory* history = UndoHistory::Instance();

    // A whole row, a block of titles and a whole column: UPPER once each.
    grid->SelectRow(1);
    grid->SelectBlock(3, title, 4, title, true);
    grid->SelectCol(artist, true);
    command(ID_Menu_CaseUpper);
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "ALPHA", "echo", "CHARLIE", "BRAVO"}));
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"ZED", "ANN", "BOB", "CY", "DEE"}));
    history->undo();
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "alpha", "echo", "charlie", "bravo"}));
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"Zed", "Ann", "Bob", "Cy", "Dee"}));

    // Relative numbers from the first selected row.
    grid->ClearSelection();
    grid->SetGridCursor(2, track);
    grid->SelectBlock(2, track, 4, track);
    command(ID_Menu_RelNumber);
    EXPECT_EQ(column(MP3FieldCode::Track), (Strings{"3", "5", "1", "2", "3"}));

    // Delete empties the selected cells, in one command.
    grid->ClearSelection();
    grid->SelectBlock(0, artist, 1, artist);
    grid->SetFocus();
    sim.MouseMove(cellPoint(2, title));
    testutil::settleEvents();
    const std::size_t before = history->count();
    sim.Char(WXK_DELETE);
    testutil::settleEvents();
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"", "", "Bob", "Cy", "Dee"}));
    EXPECT_EQ(history->count(), before + 1);
    history->undo();
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"Zed", "Ann", "Bob", "Cy", "Dee"}));

    // Whole tags: copy the cursor row's, paste into two selected rows.
    grid->ClearSelection();
    grid->SetGridCursor(0, title);
    sim.Char('c', wxMOD_CONTROL | wxMOD_SHIFT);
    testutil::settleEvents();
    EXPECT_TRUE(TagClipboard::Instance()->isModified());
    grid->SelectRow(3);
    grid->SelectRow(4, true);
    sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
    testutil::settleEvents();
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "alpha", "echo", "delta", "delta"}));
    history->undo();
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "alpha", "echo", "charlie", "bravo"}));

    // A click on the Title label sorts ascending, a second one descending.
    grid->ClearSelection();
    clickAt(colLabelPoint(title));
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(ctrl->m_sortController->field(), MP3FieldCode::Title);
    EXPECT_EQ(grid->GetSortingColumn(), title);
    clickAt(colLabelPoint(title));
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"echo", "delta", "charlie", "bravo", "alpha"}));
    EXPECT_FALSE(grid->IsSortOrderAscending());
    // A Ctrl+click selects or deselects the column and sorts nothing.
    sim.KeyDown(WXK_CONTROL);
    clickAt(colLabelPoint(col(MP3FieldCode::Artist)));
    sim.KeyUp(WXK_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(ctrl->m_sortController->field(), MP3FieldCode::Title);

    // Moving a row ends the sorted order and its mark.
    grid->ClearSelection();
    grid->SelectRow(0);
    command(ID_Menu_RowDown);
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "echo", "charlie", "bravo", "alpha"}));
    EXPECT_TRUE(grid->isRowSelected(1));
    EXPECT_EQ(ctrl->m_sortController->field(), MP3FieldCode::None);
    EXPECT_EQ(grid->GetSortingColumn(), wxNOT_FOUND);

    // Removing a row, undone.
    grid->ClearSelection();
    grid->SelectRow(2);
    command(ID_Menu_DeleteRows);
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "echo", "bravo", "alpha"}));
    history->undo();
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "echo", "charlie", "bravo", "alpha"}));

    // Saved: the files hold the numbers, read back by the model and mutagen.
    CommandSaveAllFiles save;
    EXPECT_TRUE(save.execute());
    EXPECT_EQ(grid->GetRowLabelValue(0), "1  ");
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
             {"a.mp3", "3"}, {"b.mp3", "5"}, {"c.mp3", "1"}, {"d.mp3", "2"}, {"e.mp3", "3"}}) {
        SCOPED_TRACE(name);
        MP3File file;
        ASSERT_TRUE(file.load(wxString::FromUTF8(folder + "/" + name)));
        EXPECT_EQ(file.getField(MP3FieldCode::Track), wxString(expected));
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nprint(ID3(sys.argv[1])['TRCK'].text[0])\n",
            {folder + "/" + name}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, expected + "\n");
    }
}

// A click on a column label sorts by the column and selects nothing: the
// whole column selected turned the next command (Delete, the case commands)
// on every file of the folder. The rows selected before show other files
// once sorted, so their selection goes.
TEST_F(FileTableTest, ALabelClickSortsWithoutSelectingTheColumn)
{
    loadFive();
    const int title = col(MP3FieldCode::Title);
    const int artist = col(MP3FieldCode::Artist);
    grid->SetGridCursor(1, artist);
    grid->SelectBlock(1, artist, 2, artist);
    clickAt(colLabelPoint(title));
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_FALSE(grid->isColSelected(title));
    EXPECT_EQ(grid->GetSelectedBlocks().begin(), grid->GetSelectedBlocks().end());

    // Ctrl+click still adds the column to the selection, without sorting.
    sim.KeyDown(WXK_CONTROL);
    clickAt(colLabelPoint(artist));
    sim.KeyUp(WXK_CONTROL);
    testutil::settleEvents();
    EXPECT_TRUE(grid->isColSelected(artist));
    EXPECT_EQ(ctrl->m_sortController->field(), MP3FieldCode::Title);
}

// Every paint of the table lays out the text of each row in view, costly for
// thousands of files in several scripts: a click on a label paints it once or
// twice, never for each frame of a scroll indicator that fades in and out
// after the pointer moved over the table.
TEST_F(FileTableTest, APointerOverTheTableAndALabelClickPaintTheTableOnlyForWhatChanged)
{
    std::vector<TrackSpec> tracks;
    for (int i = 0; i < 80; ++i)
        tracks.push_back({wxString::Format("%02d.mp3", i).ToStdString(), "Title " + std::to_string(79 - i), "", ""});
    load(tracks);
    ASSERT_GT(grid->GetNumberRows() * grid->GetDefaultRowSize(), grid->GetGridWindow()->GetClientSize().y);
    int paints = 0;
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    // The program's own event loop, for the time the toolkit's fades take.
    auto runFor = [](int ms) {
        wxGUIEventLoop loop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        timer.StartOnce(ms);
        loop.Run();
    };
    sim.MouseMove(cellPoint(3, col(MP3FieldCode::Title)));
    runFor(300);
    sim.MouseMove(colLabelPoint(col(MP3FieldCode::Title)));
    runFor(300);
    sim.MouseClick();
    runFor(2500);
    EXPECT_EQ(cell(0, MP3FieldCode::Title), "Title 0");
    EXPECT_LE(paints, 6);
}

// Alt+drag of a column label moves the column in the column set (the grid's
// own order stays), the sort mark follows its field, and an open edit is
// stored first.
TEST_F(FileTableTest, AltDragMovesAColumnAndTheSortMarkFollows)
{
    loadFive();
    ctrl->m_sortController->sort(MP3FieldCode::Artist, true);
    grid->SetGridCursor(0, col(MP3FieldCode::Title));
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlEnabled());

    const wxPoint from = colLabelPoint(0);
    const wxPoint to = colLabelPoint(3) - wxPoint(grid->GetColSize(3) / 4, 0);
    sim.MouseMove(from);
    testutil::settleEvents();
    sim.KeyDown(WXK_ALT);
    sim.MouseDown();
    testutil::settleEvents();
    for (int step = 1; step <= 10; ++step) {
        sim.MouseMove(from + (to - from) * step / 10);
        testutil::settleEvents();
    }
    sim.MouseUp();
    sim.KeyUp(WXK_ALT);
    testutil::settleEvents();

    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    std::vector<std::string> captions;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        captions.push_back(grid->GetColLabelValue(c).utf8_string());
    EXPECT_EQ(captions, (Strings{"Title", "Artist", "Filename", "Album", "Year", "Genre", "Track", "Comment"}));
    EXPECT_EQ(grid->GetColPos(0), 0) << "the grid's own order stays the identity";
    EXPECT_EQ(grid->GetSortingColumn(), col(MP3FieldCode::Artist));
    EXPECT_EQ(cell(0, MP3FieldCode::Filename), "b.mp3");

    // A plain drag moves nothing.
    sim.MouseMove(colLabelPoint(0));
    testutil::settleEvents();
    sim.MouseDown();
    sim.MouseMove(colLabelPoint(4));
    testutil::settleEvents();
    sim.MouseUp();
    testutil::settleEvents();
    EXPECT_EQ(grid->GetColLabelValue(0), "Title");
}
