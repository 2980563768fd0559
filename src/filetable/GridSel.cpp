/*
 * Gives the file-table commands several ways to walk what the user picked: the selected rows, the
 * cursor row, the files behind the selected rows, every file in row order, the editable selected
 * cells, and the cursor cell. The longer walks of rows and files run under a WaitDialogUsing
 * guard. The guard gets progress after each item and can end the walk early. Whether it is active
 * depends on the count reaching a threshold, 500 by default, with a report step of 100. The
 * selected-row classes count the selection when built and recount it at the start of each walk, so
 * size() matches the last walk.
 */
#include "filetable/GridSel.h"

#include "core/WaitDialogUsing.h"
#include "core/WaitProgress.h"
#include "filetable/FTGrid.h"
#include "filetable/FTRowHeader.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr int DefaultThreshold = 500;
constexpr int DefaultStep = 100;

// Walks items under a wait guard: progress(i) gives the count reported after
// item i (0-based); false from the guard ends the walk.
template <typename Items, typename Visit, typename Progress>
void walkWithWait(WaitDialogUsing& wait, const Items& items, Visit visit, Progress progress)
{
    wait.start();
    for (std::size_t i = 0; i < items.size(); ++i) {
        visit(items[i]);
        // When advance returns false, the remaining items are skipped; finish still runs after the
        // loop.
        if (!wait.advance(progress(int(i))))
            break;
    }
    wait.finish();
}

} // namespace

// ---------------------------------------------------------------- rows

GridSelRows::GridSelRows(FTGrid* grid) : m_grid(grid), m_rowsCnt(int(grid->selectedRows().size())) {}

int GridSelRows::size() const
{
    wxASSERT_MSG(m_rowsCnt >= 0, "m_rowsCnt >= 0");
    return m_rowsCnt;
}

void GridSelRows::foreachRow(RowFunctor& functor)
{
    const std::vector<int> rows = m_grid->selectedRows();
    m_rowsCnt = int(rows.size());
    // Here the guard turns on only above 500 rows, while GridSelFnums turns it on at its
    // threshold. Progress reported is the 0-based index.
    WaitDialogUsing wait(WaitProcessing, m_rowsCnt > DefaultThreshold, m_rowsCnt, DefaultStep, true);
    walkWithWait(wait, rows, [&](int row) { functor(row); }, [](int i) { return i; });
}

void GridSelCurRow::foreachRow(RowFunctor& functor)
{
    // With no cursor row, the check reports and returns without calling the functor.
    wxCHECK_RET(m_grid->GetGridCursorRow() != -1, "m_grid->GetCursorRow() != -1");
    functor(m_grid->GetGridCursorRow());
}

int GridSelCurRow::size() const
{
    return m_grid->GetGridCursorRow() != -1 ? 1 : 0;
}

// ---------------------------------------------------------------- files

GridSelFnums::GridSelFnums(FTGrid* grid, int threshold, int step, int waitKind, StopFunctor* stopFunctor)
    : GridSelHelper(grid),
      m_rowsCnt(int(grid->selectedRows().size())),
      m_threshold(threshold == -1 ? DefaultThreshold : threshold),
      m_step(step == -1 ? DefaultStep : step),
      m_waitKind(waitKind),
      m_stopFunctor(stopFunctor)
{
}

int GridSelFnums::size() const
{
    wxASSERT_MSG(m_rowsCnt >= 0, "m_rowsCnt >= 0");
    return m_rowsCnt;
}

void GridSelFnums::foreachFnum(FnumFunctor& functor)
{
    const std::vector<int> rows = m_grid->selectedRows();
    m_rowsCnt = int(rows.size());
    WaitDialogUsing wait(m_waitKind, m_rowsCnt >= m_threshold, m_rowsCnt, m_step, true, m_stopFunctor);
    // Progress counts the items done: after the first row it reports 1.
    walkWithWait(wait, rows, [&](int row) { functor(m_grid->fnumOfRow(row)); }, [](int i) { return i + 1; });
}

GridSelFnumsWithoutWait::GridSelFnumsWithoutWait(FTGrid* grid)
    : GridSelFnums(grid, DefaultThreshold, DefaultStep, WaitProcessing, nullptr)
{
}

void GridSelFnumsWithoutWait::foreachFnum(FnumFunctor& functor)
{
    const std::vector<int> rows = m_grid->selectedRows();
    m_rowsCnt = int(rows.size());
    // No guard and no progress reports: every selected file is visited, however many there are.
    for (int row : rows)
        functor(m_grid->fnumOfRow(row));
}

GridSelAllFnums::GridSelAllFnums(FTGrid* grid, int threshold, int step)
    : GridSelHelper(grid), m_threshold(threshold == -1 ? DefaultThreshold : threshold),
      m_step(step == -1 ? DefaultStep : step)
{
}

int GridSelAllFnums::size() const
{
    wxASSERT_MSG(m_grid->GetNumberRows() >= 0, "m_grid->GetNumberRows() >= 0");
    return m_grid->GetNumberRows();
}

void GridSelAllFnums::foreachFnum(FnumFunctor& functor)
{
    // Every file in the current row order, selected or not.
    const std::vector<int>& fnums = m_grid->rowHeader()->m_fnums;
    const int total = int(fnums.size());
    WaitDialogUsing wait(WaitProcessing, total >= m_threshold, total, m_step, true);
    // A copy: a functor may move rows.
    const std::vector<int> order(fnums);
    walkWithWait(wait, order, [&](int fnum) { functor(fnum); }, [](int i) { return i; });
}

void GridSelCurFnum::foreachFnum(FnumFunctor& functor)
{
    wxCHECK_RET(m_grid->GetGridCursorRow() != -1, "m_grid->GetCursorRow() != -1");
    functor(m_grid->fnumOfRow(m_grid->GetGridCursorRow()));
}

int GridSelCurFnum::size() const
{
    return m_grid->GetGridCursorRow() != -1 ? 1 : 0;
}

// ---------------------------------------------------------------- cells

void GridSelFields::foreachField(FieldFunctor& functor)
{
    const int rows = m_grid->GetNumberRows();
    const int cols = m_grid->GetNumberCols();
    if (rows == 0 || cols == 0)
        return;
    // seen makes a cell that lies in several blocks reach the functor only once. The key is
    // row*cols+col: row 2, column 3 of 10 columns gives 23.
    std::unordered_set<std::int64_t> seen;
    auto visit = [&](int row, int col) {
        // Read-only columns are dropped before the cell is recorded.
        if (m_grid->isColReadOnly(col))
            return;
        if (!seen.insert(std::int64_t(row) * cols + col).second)
            return;
        functor(m_grid->fnumOfRow(row), m_grid->fieldCodeOfCol(col));
    };
    const int curRow = m_grid->GetGridCursorRow();
    const int curCol = m_grid->GetGridCursorCol();
    // A cursor cell outside the selection counts as picked too, and it is visited first.
    if (curRow != -1 && curCol != -1 && !m_grid->IsInSelection(curRow, curCol))
        visit(curRow, curCol);

    // wxGrid keeps every kind of selection as blocks: a single cell is a 1x1
    // block, a column a block of every row, a row a block of every column.
    std::vector<wxGridBlockCoords> cells, columns, wholeRows, others;
    for (const wxGridBlockCoords& b : m_grid->GetSelectedBlocks()) {
        // The tests run in this order, so each block lands in one list; a 1x1 block counts as a
        // cell even in a one-row table.
        if (b.GetTopRow() == b.GetBottomRow() && b.GetLeftCol() == b.GetRightCol())
            cells.push_back(b);
        else if (b.GetTopRow() == 0 && b.GetBottomRow() == rows - 1)
            columns.push_back(b);
        else if (b.GetLeftCol() == 0 && b.GetRightCol() == cols - 1)
            wholeRows.push_back(b);
        else
            others.push_back(b);
    }
    // Visiting order follows the lists: single cells, then columns walked column by column, then
    // rows and other blocks walked row by row.
    for (const wxGridBlockCoords& b : cells)
        visit(b.GetTopRow(), b.GetLeftCol());
    for (const wxGridBlockCoords& b : columns)
        for (int col = b.GetLeftCol(); col <= b.GetRightCol(); ++col)
            for (int row = 0; row < rows; ++row)
                visit(row, col);
    for (const std::vector<wxGridBlockCoords>* blocks : {&wholeRows, &others})
        for (const wxGridBlockCoords& b : *blocks)
            for (int row = b.GetTopRow(); row <= b.GetBottomRow(); ++row)
                for (int col = b.GetLeftCol(); col <= b.GetRightCol(); ++col)
                    visit(row, col);
}

void GridSelCursor::foreachField(FieldFunctor& functor)
{
    // A read-only or missing cursor column gives no call at all.
    if (!isReadOnly())
        functor(fnum(), fieldCode());
}

std::int32_t GridSelCursor::fnum() const
{
    const int row = m_grid->GetGridCursorRow();
    // With no cursor row, fnum is -1 rather than a lookup of row -1.
    return row == -1 ? -1 : m_grid->fnumOfRow(row);
}

MP3FieldCode GridSelCursor::fieldCode() const
{
    const int col = m_grid->GetGridCursorCol();
    return col == -1 ? MP3FieldCode(MP3FieldCode::None) : m_grid->fieldCodeOfCol(col);
}

bool GridSelCursor::isReadOnly() const
{
    const int col = m_grid->GetGridCursorCol();
    // No cursor column counts as read-only, so foreachField then does nothing.
    return col == -1 || m_grid->isColReadOnly(col);
}
