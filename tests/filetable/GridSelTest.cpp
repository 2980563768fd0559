#include "FileTableFixture.h"

#include "filetable/GridSel.h"

#include "../core/FakeWaitProgress.h"

#include <memory>
#include <set>
#include <utility>

namespace {

using Cell = std::pair<int, int>; // (row, grid column)

// What a walk handed out, as grid rows and columns, in order.
struct CellRecorder : FieldFunctor {
    FTGrid* grid;
    std::vector<Cell> cells;
    void operator()(std::int32_t fnum, MP3FieldCode code) override
    {
        const int row = grid->rowOf(fnum);
        int column = -1;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (grid->fieldCodeOfCol(c) == code)
                column = c;
        cells.emplace_back(row, column);
    }
};

struct FnumRecorder : FnumFunctor {
    std::vector<int> fnums;
    void operator()(std::int32_t fnum) override { fnums.push_back(fnum); }
};

struct RowRecorder : RowFunctor {
    std::vector<int> rows;
    void operator()(std::int32_t row) override { rows.push_back(row); }
};

// One shape of selection made as the grid's API makes it (the same calls a
// click, a Ctrl+click or a Shift+click end in).
struct Shape {
    const char* name;
    std::function<void(FTGrid*)> select;
    Cell cursor;
    std::vector<Cell> expected; // every visited cell once, in walk order
};

std::vector<Cell> rowCells(int row, int from, int to)
{
    std::vector<Cell> cells;
    for (int c = from; c <= to; ++c)
        cells.emplace_back(row, c);
    return cells;
}

std::vector<Cell> join(std::initializer_list<std::vector<Cell>> parts)
{
    std::vector<Cell> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// wxGrid 3.2 keeps every selection as overlapping blocks: a row selected
// twice, a cursor inside a block and a row crossing a column must still give
// each cell to a command once, in the order cursor, cells, columns, rows,
// blocks; read-only columns never.
TEST_F(FileTableTest, CellWalkVisitsEveryEditableCellOnceInPhaseOrder)
{
    loadFive();
    const std::vector<Shape> shapes = {
        {"no selection: the cursor cell", [](FTGrid*) {}, {2, 1}, {{2, 1}}},
        {"a 3x2 block, cursor inside it",
         [](FTGrid* g) { g->SelectBlock(1, 2, 3, 3); },
         {2, 2},
         {{1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}},
        {"cursor outside a single cell",
         [](FTGrid* g) { g->SelectBlock(4, 1, 4, 1); },
         {0, 0},
         {{0, 0}, {4, 1}}},
        {"a row selected twice and a block over it",
         [](FTGrid* g) {
             g->SelectRow(1);
             g->SelectRow(1, true);
             g->SelectBlock(0, 1, 2, 1, true);
         },
         {1, 0},
         join({rowCells(1, 0, 7), {{0, 1}, {2, 1}}})},
        {"a column crossed by a row",
         [](FTGrid* g) {
             g->SelectCol(2);
             g->SelectRow(3, true);
         },
         {3, 2},
         join({{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}, rowCells(3, 0, 1), rowCells(3, 3, 7)})},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        grid->ClearSelection();
        grid->SetGridCursor(shape.cursor.first, shape.cursor.second);
        shape.select(grid);
        std::unique_ptr<GridSelFields> sel(grid->createSelFields());
        CellRecorder recorder;
        recorder.grid = grid;
        sel->foreachField(recorder);
        EXPECT_EQ(recorder.cells, shape.expected);
    }
}

TEST_F(FileTableTest, ReadOnlyColumnsAndTheCursorCellSelection)
{
    loadFive();
    // Show "Duration" (read-only) at the end of the set.
    ColumnsManager& mgr = ctrl->m_colHeader->current()->colMgr();
    mgr.setVisible(10, true);
    grid->reloadTable(0);
    const int duration = col(MP3FieldCode::Duration);
    ASSERT_EQ(duration, 8);

    grid->SetGridCursor(1, duration);
    std::unique_ptr<GridSelFields> fields(grid->createSelFields());
    CellRecorder recorder;
    recorder.grid = grid;
    fields->foreachField(recorder);
    EXPECT_TRUE(recorder.cells.empty());

    grid->SelectRow(1);
    fields->foreachField(recorder);
    EXPECT_EQ(recorder.cells, rowCells(1, 0, 7));

    std::unique_ptr<GridSelCursor> cursor(grid->createSelCursor());
    EXPECT_TRUE(cursor->isReadOnly());
    EXPECT_EQ(cursor->fnum(), 1);
    EXPECT_EQ(cursor->fieldCode(), MP3FieldCode::Duration);
    grid->SetGridCursor(-1, -1);
    EXPECT_EQ(cursor->fnum(), -1);
    EXPECT_EQ(cursor->fieldCode(), MP3FieldCode::None);
    EXPECT_TRUE(cursor->isReadOnly());
}

// The selected rows are rows and blocks spanning every column; narrower
// blocks, single cells and columns do not select a file.
TEST_F(FileTableTest, FileAndRowWalksTakeWholeRowsOnce)
{
    loadFive();
    ctrl->m_sortController->sort(MP3FieldCode::Title, true); // rows show other files than their numbers
    grid->SetGridCursor(0, 0);
    grid->SelectRow(2);
    grid->SelectRow(4, true);
    grid->SelectBlock(3, 0, 4, grid->GetNumberCols() - 1, true); // row 4 again
    grid->SelectBlock(0, 1, 1, 3, true);                          // not whole rows

    std::unique_ptr<SelFnums> fnums(grid->createSelFnums(-1, -1, 0, nullptr));
    EXPECT_EQ(fnums->size(), 3);
    FnumRecorder files;
    fnums->foreachFnum(files);
    // Sorted by title: alpha(1) bravo(4) charlie(3) delta(0) echo(2).
    EXPECT_EQ(files.fnums, (std::vector<int>{3, 2, 0}));

    std::unique_ptr<SelFnums> quiet(grid->createSelFnumsWithoutWait());
    FnumRecorder quietFiles;
    quiet->foreachFnum(quietFiles);
    EXPECT_EQ(quietFiles.fnums, files.fnums);

    std::unique_ptr<SelRows> rows(grid->createSelRows());
    EXPECT_EQ(rows->size(), 3);
    RowRecorder rowList;
    rows->foreachRow(rowList);
    EXPECT_EQ(rowList.rows, (std::vector<int>{2, 4, 3}));

    std::unique_ptr<SelFnums> all(grid->createSelAllFnums(-1, -1));
    FnumRecorder allFiles;
    all->foreachFnum(allFiles);
    EXPECT_EQ(allFiles.fnums, (std::vector<int>{1, 4, 3, 0, 2}));

    std::unique_ptr<SelFnums> current(grid->createSelCurFnum());
    EXPECT_EQ(current->size(), 1);
    FnumRecorder cur;
    current->foreachFnum(cur);
    EXPECT_EQ(cur.fnums, (std::vector<int>{grid->fnumOfRow(grid->GetGridCursorRow())}));

    // Whole columns select every row as cells, never as rows.
    grid->ClearSelection();
    grid->SelectCol(1);
    EXPECT_TRUE(grid->isColSelected(1));
    EXPECT_FALSE(grid->isRowSelected(0));
    EXPECT_EQ(grid->firstSelectedRow(), 0);
    std::unique_ptr<SelRows> none(grid->createSelRows());
    EXPECT_EQ(none->size(), 0);
}

namespace {

struct CountingFnums : FnumFunctor {
    int count = 0;
    void operator()(std::int32_t) override { ++count; }
};

struct CountingRows : RowFunctor {
    int count = 0;
    void operator()(std::int32_t) override { ++count; }
};

} // namespace

// Long walks show the wait display at once above their threshold, report
// progress by their step and end at Stop.
TEST_F(FileTableTest, LongWalksShowTheWaitDisplayAndStop)
{
    folder = dir.path("many");
    wxMkdir(wxString::FromUTF8(folder));
    const fixture::Bytes bytes = mp3({"", "t", "a", "1"});
    for (int i = 0; i < 501; ++i)
        fixture::writeFile(folder + "/" + std::to_string(1000 + i) + ".mp3", bytes);
    CommandFillCollection fill(wxString::FromUTF8(folder), false);
    fill.execute();
    ASSERT_EQ(grid->GetNumberRows(), 501);
    const int lastCol = grid->GetNumberCols() - 1;

    FakeWaitProgress wait;
    grid->SelectBlock(0, 0, 499, lastCol);
    {
        GridSelRows rows(grid);
        CountingRows counter;
        rows.foreachRow(counter);
        EXPECT_EQ(counter.count, 500);
        EXPECT_EQ(wait.timesShown, 0) << "500 rows: only the timer may show it";
    }
    {
        std::unique_ptr<SelFnums> files(grid->createSelFnums(-1, -1, WaitProcessing, nullptr));
        CountingFnums counter;
        files->foreachFnum(counter);
        EXPECT_EQ(counter.count, 500);
        EXPECT_EQ(wait.timesShown, 1) << "500 files reach the default threshold";
        EXPECT_EQ(wait.reported, (std::vector<int>{100, 200, 300, 400, 500}));
    }
    wait.reported.clear();
    grid->SelectAll();
    {
        GridSelRows rows(grid);
        CountingRows counter;
        wait.onYield = [](FakeWaitProgress& w) {
            if (w.progress() >= 200)
                w.stop();
        };
        rows.foreachRow(counter);
        EXPECT_EQ(wait.timesShown, 2);
        EXPECT_EQ(wait.reported, (std::vector<int>{0, 100, 200}));
        EXPECT_EQ(counter.count, 201) << "Stop ends the walk after the item that saw it";
    }
}
