#pragma once

#include "core/FileTable.h"
#include "core/Selection.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>

// The file table as the row and find/replace commands see it: cells by row
// and visible column, the cursor cell, the selection of cells and rows, and
// the row model. The file table's grid implements it.
class FileGrid : public FileTable {
public:
    virtual int colCount() const = 0;
    // The field a visible column shows, and whether it may be edited.
    virtual MP3FieldCode fieldCodeOfCol(int col) const = 0;
    virtual bool isColReadOnly(int col) const = 0;
    // The text the table shows for a cell.
    virtual wxString cellText(int row, int col) const = 0;

    // The cursor cell; -1 for both when there is none.
    virtual int cursorRow() const = 0;
    virtual int cursorCol() const = 0;
    // Moves the cursor to a cell and scrolls it into view; the table makes
    // the row's file the current file.
    virtual void goToCell(int row, int col) = 0;

    virtual bool isInSelection(int row, int col) const = 0;
    virtual void clearSelection() = 0;
    // Adds one cell to the selection, or takes it out.
    virtual void selectCell(int row, int col) = 0;
    virtual void deselectCell(int row, int col) = 0;
    // Adds a whole row to the selection, or takes it out.
    virtual void selectRow(int row) = 0;
    virtual void deselectRow(int row) = 0;

    // New row selections, deleted by the caller: the selected rows (rows,
    // then blocks spanning every column), and the cursor row alone.
    virtual SelRows* createSelRows() = 0;
    virtual SelRows* createSelCurRow() = 0;

    // Takes a row out of the row model and the grid; the file stays loaded.
    virtual void removeRow(int row) = 0;
    // Puts a file back into the row model and the grid: at its sorted place
    // when the table is sorted, otherwise at row (or at the end). Returns the
    // row used.
    virtual int insertFnum(int row, std::int32_t fnum) = 0;
    // Swap a row with its neighbour in the row model; the sort mark stays
    // until resetSort.
    virtual void moveRowUp(int row) = 0;
    virtual void moveRowDown(int row) = 0;
    // Redraws one row; -1 is ignored.
    virtual void refreshRow(int row) = 0;
    // Tells the table's listeners that it became empty (true) or has rows
    // again (false).
    virtual void emitTableEmpty(bool empty) = 0;
    // Makes the cursor row's file the current file (none without a cursor).
    virtual void updateCurrentFile() = 0;
    // Runs a drag of these files' paths out of the table.
    virtual void dragFiles(const wxArrayString& paths) = 0;
};
