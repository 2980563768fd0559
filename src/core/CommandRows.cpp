/*
 * Undoable row commands for the file grid: removing rows and moving rows up or down by one place.
 * Each command gathers its rows through collectRows, which visits the selected rows, or else the
 * cursor row, and calls the command as a RowFunctor. The delete command records row and file
 * number pairs, removes by file number and puts files back in ascending row order on undo. The
 * move commands sort and dedupe their rows, shift them, select the rows at their new places and
 * reset the grid's sort.
 */
#include "core/CommandRows.h"

#include "core/FileGrid.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"

#include <wx/debug.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// The selected rows, else the cursor row, each once and ascending: a row
// that is both selected and inside a selected block is named twice.
void collectRows(FileGrid* grid, RowFunctor& functor)
{
    std::unique_ptr<SelRows> sel(grid->createSelRows());
    if (!sel || sel->size() == 0)
        sel.reset(grid->createSelCurRow());
    if (sel)
        sel->foreachRow(functor);
}

// Sorts and drops repeats: {5, 2, 5} becomes {2, 5}.
void sortUnique(std::vector<std::int32_t>& rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

} // namespace

// ---------------------------------------------------------------- remove

CommandDeleteRows::CommandDeleteRows(FileGrid* grid) : m_grid(grid) {}

// Computed once and cached; each stored row and file number counts 4 bytes.
MemSize CommandDeleteRows::memSize() const
{
    if (m_memSize == 0)
        m_memSize = 60 + m_state.memSize() + 4 * MemSize(m_rows.size()) + 4 * MemSize(m_fnums.size());
    return m_memSize;
}

// Rows outside the grid are ignored and m_seen drops repeated rows; each kept row stores its file
// number and a FileState.
void CommandDeleteRows::operator()(std::int32_t row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    if (!m_seen.insert(row).second)
        return;
    const std::int32_t fnum = m_grid->fnumOfRow(row);
    m_rows.push_back(row);
    m_fnums.push_back(fnum);
    m_state.add(FileState(fnum, 0));
}

bool CommandDeleteRows::execute()
{
    wxCHECK_MSG(m_grid, false, "m_grid");
    collectRows(m_grid, *this);
    // m_seen is only needed while the rows are gathered.
    m_seen.clear();
    if (m_rows.empty())
        return false;
    // Sorts the rows ascending through a permutation of indices, so each file number stays paired
    // with its row.
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return m_rows[a] < m_rows[b]; });
    std::vector<std::int32_t> rows, fnums;
    for (std::size_t i : order) {
        rows.push_back(m_rows[i]);
        fnums.push_back(m_fnums[i]);
    }
    m_rows.swap(rows);
    m_fnums.swap(fnums);
    redo();
    return true;
}

// Removes by file number, looking up its current row each time, because every removal shifts the
// rows below it; a file no longer shown is skipped.
void CommandDeleteRows::redo()
{
    if (m_rows.empty())
        return;
    m_grid->clearSelection();
    FilesCollection* fc = FilesCollection::Instance();
    for (std::int32_t fnum : m_fnums) {
        const std::int32_t row = m_grid->rowOf(fnum);
        if (row < 0)
            continue;
        m_grid->removeRow(row);
        fc->showFile(fnum, false);
    }
    FilesChanger::Instance()->rowsChanged();
    if (m_grid->rowCount() == 0)
        m_grid->emitTableEmpty(true);
    m_grid->updateCurrentFile();
}

void CommandDeleteRows::undo()
{
    if (m_rows.empty())
        return;
    // Recorded before the rows are put back, so the table-empty signal is cleared only when the
    // table goes from empty to filled.
    const bool wasEmpty = m_grid->rowCount() == 0;
    FilesCollection* fc = FilesCollection::Instance();
    // Ascending: every row below the one being put back is in place already,
    // so each file lands on the row it held.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_grid->insertFnum(m_rows[i], m_fnums[i]);
        fc->showFile(m_fnums[i], true);
    }
    FilesChanger::Instance()->rowsChanged();
    if (wasEmpty)
        m_grid->emitTableEmpty(false);
    m_grid->updateCurrentFile();
}

// ---------------------------------------------------------------- move

CommandRowUp::CommandRowUp(FileGrid* grid) : m_grid(grid) {}

void CommandRowUp::operator()(std::int32_t row)
{
    m_rows.push_back(row);
    m_minRow = std::min(m_minRow, row);
}

// m_minRow starts at the row count so that any gathered row lowers it. With the top row among the
// rows nothing moves and false is returned.
bool CommandRowUp::execute()
{
    wxCHECK_MSG(m_grid, false, "m_grid");
    m_minRow = m_grid->rowCount();
    collectRows(m_grid, *this);
    if (m_rows.empty())
        return false;
    wxCHECK_MSG(m_minRow >= 0, false, "m_minRow >= 0");
    if (m_minRow == 0) {
        m_rows.clear();
        return false;
    }
    sortUnique(m_rows);
    // Ascending, so the row above has already moved: rows 3 and 4 become 2 and 3 and the block
    // stays together.
    for (std::int32_t row : m_rows) {
        m_grid->moveRowUp(row);
        m_grid->refreshRow(row);
        m_grid->refreshRow(row - 1);
    }
    // Everything is deselected before anything is selected, so a row selected for one moved row is
    // not deselected for another.
    for (std::int32_t row : m_rows)
        m_grid->deselectRow(row);
    for (std::int32_t row : m_rows)
        m_grid->selectRow(row - 1);
    m_grid->resetSort();
    m_rows.clear();
    m_grid->updateCurrentFile();
    return true;
}

CommandRowDown::CommandRowDown(FileGrid* grid) : m_grid(grid) {}

void CommandRowDown::operator()(std::int32_t row)
{
    m_rows.push_back(row);
    m_maxRow = std::max(m_maxRow, row);
}

// With the last row among the rows nothing moves and false is returned.
bool CommandRowDown::execute()
{
    wxCHECK_MSG(m_grid, false, "m_grid");
    m_maxRow = 0;
    collectRows(m_grid, *this);
    if (m_rows.empty())
        return false;
    wxCHECK_MSG(m_maxRow >= 0 && m_maxRow < m_grid->rowCount(), false,
                "m_maxRow >= 0 && m_maxRow < m_grid->GetNumberRows()");
    if (m_maxRow == m_grid->rowCount() - 1) {
        m_rows.clear();
        return false;
    }
    sortUnique(m_rows);
    // Descending, so the lower row moves first: rows 3 and 4 become 4 and 5.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        m_grid->moveRowDown(*it);
        m_grid->refreshRow(*it);
        m_grid->refreshRow(*it + 1);
    }
    for (std::int32_t row : m_rows)
        m_grid->deselectRow(row);
    for (std::int32_t row : m_rows)
        m_grid->selectRow(row + 1);
    m_grid->resetSort();
    m_rows.clear();
    m_grid->updateCurrentFile();
    return true;
}
