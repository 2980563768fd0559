#pragma once

// A file grid of our own for the row and find/replace commands: rows as a
// vector of file numbers, visible columns as field codes, cell texts read
// through FilesChanger as the table reads them, a selection of single cells
// and of whole rows, and counters of what the commands asked of it.

#include "core/FileGrid.h"
#include "core/FilesChanger.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

class RowListSel : public SelRows {
public:
    explicit RowListSel(std::vector<int> rows) : m_rows(std::move(rows)) {}
    void foreachRow(RowFunctor& functor) override
    {
        for (int row : m_rows)
            functor(row);
    }
    int size() const override { return int(m_rows.size()); }

private:
    std::vector<int> m_rows;
};

class FnumVectorSel : public SelFnums {
public:
    explicit FnumVectorSel(std::vector<int> fnums) : m_fnums(std::move(fnums)) {}
    void foreachFnum(FnumFunctor& functor) override
    {
        for (int fnum : m_fnums)
            functor(fnum);
    }
    bool isEmpty() const override { return m_fnums.empty(); }
    int size() const override { return int(m_fnums.size()); }

private:
    std::vector<int> m_fnums;
};

class FakeFileGrid : public FileGrid {
public:
    using Cell = std::pair<int, int>;

    // Row r shows file rows[r]; column c shows field cols[c].
    std::vector<int> rows;
    std::vector<int> cols;
    std::set<int> readOnlyCols;
    // Selected whole rows, in the order the selection names them (a row may
    // come twice, as a selected row and inside a block of every column).
    std::vector<int> selRows;
    std::set<Cell> selCells;
    int curRow = -1, curCol = -1;

    int sortResets = 0;
    int currentUpdates = 0;
    std::vector<bool> tableEmpty;
    std::vector<int> refreshed;

    bool selected(int row, int col) const { return isInSelection(row, col); }
    // Every selected cell, sorted.
    std::set<Cell> selection() const
    {
        std::set<Cell> cells = selCells;
        for (int row : selRows)
            for (int col = 0; col < colCount(); ++col)
                cells.insert({row, col});
        return cells;
    }

    // FileTable
    int rowCount() const override { return int(rows.size()); }
    std::int32_t fnumOfRow(int row) const override { return rows.at(std::size_t(row)); }
    std::int32_t rowOf(std::int32_t fnum) override
    {
        const auto it = std::find(rows.begin(), rows.end(), fnum);
        return it == rows.end() ? -1 : std::int32_t(it - rows.begin());
    }
    void endEdit() override {}
    bool clearTable() override { return false; }
    void resetSort() override { ++sortResets; }
    void resetRows() override {}
    void reloadTable(int) override {}
    void refreshAll() override {}
    void selectCursorRow() override {}
    // The files of the selected whole rows, in row order.
    SelFnums* createSelFnums(int, int, int, StopFunctor*) override
    {
        std::set<int> sorted(selRows.begin(), selRows.end());
        std::vector<int> fnums;
        for (int row : sorted)
            fnums.push_back(rows.at(std::size_t(row)));
        return new FnumVectorSel(fnums);
    }
    SelFnums* createSelFnumsWithoutWait() override { return createSelFnums(-1, -1, 0, nullptr); }
    SelFnums* createSelCurFnum() override
    {
        return new FnumVectorSel(curRow >= 0 ? std::vector<int>{rows.at(std::size_t(curRow))} : std::vector<int>{});
    }

    // FileGrid
    int colCount() const override { return int(cols.size()); }
    MP3FieldCode fieldCodeOfCol(int col) const override { return cols.at(std::size_t(col)); }
    bool isColReadOnly(int col) const override { return readOnlyCols.count(col) != 0; }
    wxString cellText(int row, int col) const override
    {
        return FilesChanger::Instance()->get(fnumOfRow(row), fieldCodeOfCol(col));
    }
    int cursorRow() const override { return curRow; }
    int cursorCol() const override { return curCol; }
    void goToCell(int row, int col) override
    {
        curRow = row;
        curCol = col;
    }
    bool isInSelection(int row, int col) const override
    {
        return selCells.count({row, col}) != 0 || std::find(selRows.begin(), selRows.end(), row) != selRows.end();
    }
    void clearSelection() override
    {
        selRows.clear();
        selCells.clear();
    }
    void selectCell(int row, int col) override { selCells.insert({row, col}); }
    void deselectCell(int row, int col) override
    {
        // A cell of a selected row: the rest of the row stays selected.
        if (std::find(selRows.begin(), selRows.end(), row) != selRows.end()) {
            deselectRow(row);
            for (int c = 0; c < colCount(); ++c)
                selCells.insert({row, c});
        }
        selCells.erase({row, col});
    }
    void selectRow(int row) override { selRows.push_back(row); }
    void deselectRow(int row) override
    {
        selRows.erase(std::remove(selRows.begin(), selRows.end(), row), selRows.end());
        for (int c = 0; c < colCount(); ++c)
            selCells.erase({row, c});
    }
    SelRows* createSelRows() override { return new RowListSel(selRows); }
    SelRows* createSelCurRow() override
    {
        return new RowListSel(curRow >= 0 ? std::vector<int>{curRow} : std::vector<int>{});
    }
    // The drags asked for, each as its list of paths.
    std::vector<wxArrayString> drags;
    void dragFiles(const wxArrayString& paths) override { drags.push_back(paths); }
    void removeRow(int row) override { rows.erase(rows.begin() + row); }
    int insertFnum(int row, std::int32_t fnum) override
    {
        row = std::min(row, rowCount());
        rows.insert(rows.begin() + row, fnum);
        return row;
    }
    void moveRowUp(int row) override { std::swap(rows.at(std::size_t(row)), rows.at(std::size_t(row - 1))); }
    void moveRowDown(int row) override { std::swap(rows.at(std::size_t(row)), rows.at(std::size_t(row + 1))); }
    void refreshRow(int row) override { refreshed.push_back(row); }
    void emitTableEmpty(bool empty) override { tableEmpty.push_back(empty); }
    void updateCurrentFile() override { ++currentUpdates; }
};
