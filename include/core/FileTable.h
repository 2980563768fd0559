#pragma once

#include "core/Selection.h"

#include <cstdint>

class StopFunctor;

// What the folder, save and web commands ask of the file table: its rows,
// their files, the open cell editor, the sort mark and the selections. The
// file table implements it and installs itself for as long as it exists;
// without a table the commands that need one do nothing.
class FileTable : public FnumRows {
public:
    ~FileTable() override;

    // The installed table; null when there is none.
    static FileTable* Instance();
    // Installs a table (null removes it); returns the previous one.
    static FileTable* SetInstance(FileTable* table);

    virtual int rowCount() const = 0;
    // The file shown in a row.
    virtual std::int32_t fnumOfRow(int row) const = 0;
    // rowOf (FnumRows): -1 for a file whose row was removed.

    // Closes the cell editor, storing what was typed; nothing when closed.
    virtual void endEdit() = 0;
    // Empties the rows and clears the current file; true when rows went.
    virtual bool clearTable() = 0;
    // No sort field, ascending, no sort mark, the sort menu updated.
    virtual void resetSort() = 0;
    // Row i shows file i, for every file of the collection.
    virtual void resetRows() = 0;
    // Sets the rows on the grid again with the cursor on row.
    virtual void reloadTable(int row) = 0;
    // Redraws every row and its label.
    virtual void refreshAll() = 0;
    // Makes the cursor row the only selected row.
    virtual void selectCursorRow() = 0;

    // New selections, deleted by the caller. The selected files, walked under
    // a wait guard of a kind: shown at once from threshold files on (-1:
    // 500), progress every step files (-1: 100), Stop calling functor.
    virtual SelFnums* createSelFnums(int threshold, int step, int kind, StopFunctor* functor) = 0;
    // Every row's file, in row order, walked under such a wait guard. The
    // table may give its own; this one walks rowCount() and fnumOfRow().
    virtual SelFnums* createSelAllFnums(int threshold, int step, int kind, StopFunctor* functor);
    // The same files, walked without any wait display.
    virtual SelFnums* createSelFnumsWithoutWait() = 0;
    // The file of the cursor row; empty without one.
    virtual SelFnums* createSelCurFnum() = 0;
};
