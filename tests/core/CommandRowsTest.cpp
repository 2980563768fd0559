/*
 * Checks the row commands against a fake grid. CommandDeleteRows hides rows, keeps their files
 * loaded and restores them through the undo history. CommandRowUp and CommandRowDown move the
 * selected rows. The fixture loads n files and starts with row i showing file i. Each case sets
 * the selection or the cursor row, runs execute, and compares grid.rows, the shown count, the
 * signals and the selection with the expected values.
 */
#include "core/CommandRows.h"

#include "core/UndoHistory.h"

#include "EditingFixture.h"
#include "FakeFileGrid.h"

#include <string>
#include <vector>

using fixture::textFrame;

namespace {

class CommandRowsTest : public EditingTest {
protected:
    // Files f0..f(n-1), row i showing file i.
    void loadFiles(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string name = "f" + std::to_string(i);
            put(name + ".mp3", mp3({textFrame("TIT2", name)}));
        }
        // Loads only after every file has been put, so the load picks up all n files.
        load(Id3v2Tag);
        for (int i = 0; i < n; ++i)
            grid.rows.push_back(i);
        // Two columns, so a moved row's expected selection holds two cells per row.
        grid.cols = {MP3FieldCode::Filename, MP3FieldCode::Title};
    }

    FakeFileGrid grid;
};

// Removal of any selection shape: each named row goes once, the shown totals
// follow, and undo puts every file back at the row it held; redo removes the
// same files again.
TEST_F(CommandRowsTest, RemovedRowsComeBackAtTheirRows)
{
    struct Case {
        const char* name;
        std::vector<int> selRows;
        int cursor;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        {"selected out of order", {5, 2, 9}, 0, {0, 1, 3, 4, 6, 7, 8}},
        {"row named twice", {2, 3, 2}, 0, {0, 1, 4, 5, 6, 7, 8, 9}},
        {"cursor row only", {}, 7, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        {"first and last", {9, 0}, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    loadFiles(10);
    // Rows in another order than the files, as after a sort.
    grid.rows = {3, 1, 4, 0, 5, 9, 2, 6, 8, 7};
    // Each case restores this order, so every case starts from the same rows.
    const std::vector<int> original = grid.rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.rows = original;
        grid.selRows = c.selRows;
        grid.curRow = c.cursor;
        int rowsSignals = 0;
        // Counts the rowsChanged signals for this case only; the connection is dropped at the end
        // of the case.
        auto conn = changer->rowsChanged.connect([&] { ++rowsSignals; });
        auto* command = new CommandDeleteRows(&grid);
        ASSERT_TRUE(command->execute());
        std::vector<int> left;
        // Cases give row positions, and these are mapped through the original order to file
        // numbers. Example: removing rows {5, 2, 9} hides files 9, 4 and 7, which leaves files {3,
        // 1, 0, 5, 2, 6, 8}.
        for (int row : c.left)
            left.push_back(original[std::size_t(row)]);
        EXPECT_EQ(grid.rows, left);
        EXPECT_TRUE(grid.selection().empty());
        EXPECT_EQ(FilesCollection::Instance()->shownCount(), int(left.size()));
        // The state holds one entry per removed file. In "row named twice", rows {2, 3, 2} remove
        // 2 files, and 10 - 8 = 2.
        EXPECT_EQ(command->state()->size(), 10 - left.size());
        // The command is created with new and never deleted here; it is passed to the history.
        UndoHistory::Instance()->add(command);
        UndoHistory::Instance()->undo();
        EXPECT_EQ(grid.rows, original);
        EXPECT_EQ(FilesCollection::Instance()->shownCount(), 10);
        UndoHistory::Instance()->redo();
        EXPECT_EQ(grid.rows, left);
        UndoHistory::Instance()->undo();
        EXPECT_EQ(grid.rows, original);
        // One signal each for the execute, the undo, the redo and the second undo.
        EXPECT_EQ(rowsSignals, 4);
        // No case empties the table, so tableEmpty is never recorded.
        EXPECT_TRUE(grid.tableEmpty.empty());
        conn.disconnect();
        // Clearing the history stops the next case's undo from reaching this case's command.
        UndoHistory::Instance()->clear();
    }
}

TEST_F(CommandRowsTest, RemovingEveryRowEmptiesTheTableAndUndoFillsIt)
{
    loadFiles(3);
    grid.selRows = {0, 1, 2};
    auto* command = new CommandDeleteRows(&grid);
    ASSERT_TRUE(command->execute());
    EXPECT_TRUE(grid.rows.empty());
    // Removing every row records a single true, and the undo below appends false when the rows
    // come back.
    EXPECT_EQ(grid.tableEmpty, std::vector<bool>{true});
    // The files stay loaded, with nothing marked as modified.
    EXPECT_EQ(FilesCollection::Instance()->count(), 3);
    EXPECT_FALSE(changer->isModified(1));
    UndoHistory::Instance()->add(command);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(grid.rows, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(grid.tableEmpty, (std::vector<bool>{true, false}));
    EXPECT_EQ(grid.currentUpdates, 2);
}

TEST_F(CommandRowsTest, NothingToRemoveIsNothingDone)
{
    loadFiles(2);
    CommandDeleteRows command(&grid);
    // With no selected rows, execute returns false and leaves rows and the shown count unchanged.
    EXPECT_FALSE(command.execute());
    EXPECT_EQ(grid.rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(FilesCollection::Instance()->shownCount(), 2);
}

TEST_F(CommandRowsTest, EstimateCountsTheRowsAndStates)
{
    loadFiles(4);
    grid.selRows = {1, 3};
    CommandDeleteRows command(&grid);
    ASSERT_TRUE(command.execute());
    // Two rows are removed, so each 4-byte term is taken twice, on top of the fixed 60 and the
    // state's own size.
    EXPECT_EQ(command.memSize(), 60 + command.state()->memSize() + 4 * 2 + 4 * 2);
}

// Moving up and down: the files move with the selection, the sort mark is
// cleared; the first row up and the last row down move nothing.
TEST_F(CommandRowsTest, RowsMoveWithTheirSelection)
{
    struct Case {
        const char* name;
        bool up;
        std::vector<int> selRows;
        int cursor;
        bool done;
        std::vector<int> rows;
        std::vector<int> selected;
    };
    // Example "3 and 4 up": rows 3 and 4 pass above row 2, giving {0,1,3,4,2,5}, and the selection
    // moves to rows 2 and 3. Row 0 up and row 5 down report false and move nothing.
    const std::vector<Case> cases = {
        {"3 and 4 up", true, {4, 3}, 0, true, {0, 1, 3, 4, 2, 5}, {2, 3}},
        {"apart up", true, {1, 4}, 0, true, {1, 0, 2, 4, 3, 5}, {0, 3}},
        {"cursor up", true, {}, 5, true, {0, 1, 2, 3, 5, 4}, {4}},
        {"row named twice up", true, {2, 2}, 0, true, {0, 2, 1, 3, 4, 5}, {1}},
        {"row 0 up", true, {0, 3}, 3, false, {0, 1, 2, 3, 4, 5}, {0, 3}},
        {"2 and 3 down", false, {2, 3}, 0, true, {0, 1, 4, 2, 3, 5}, {3, 4}},
        {"cursor down", false, {}, 0, true, {1, 0, 2, 3, 4, 5}, {1}},
        {"last row down", false, {5}, 0, false, {0, 1, 2, 3, 4, 5}, {5}},
        {"no row", true, {}, -1, false, {0, 1, 2, 3, 4, 5}, {}},
    };
    loadFiles(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.rows = {0, 1, 2, 3, 4, 5};
        grid.selRows = c.selRows;
        // Drops the cells a previous case selected, so only this case's rows and cursor count.
        grid.selCells.clear();
        grid.curRow = c.cursor;
        grid.sortResets = 0;
        bool done;
        if (c.up) {
            CommandRowUp command(&grid);
            done = command.execute();
        } else {
            CommandRowDown command(&grid);
            done = command.execute();
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(grid.rows, c.rows);
        // The sort mark is reset once, and only when rows moved.
        EXPECT_EQ(grid.sortResets, c.done ? 1 : 0);
        if (c.done) {
            std::set<FakeFileGrid::Cell> expected;
            // A moved row is expected selected across every column.
            for (int row : c.selected)
                for (int col = 0; col < grid.colCount(); ++col)
                    expected.insert({row, col});
            EXPECT_EQ(grid.selection(), expected);
        }
    }
}

} // namespace
