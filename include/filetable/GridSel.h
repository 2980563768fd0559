#pragma once

#include "core/Selection.h"

class FTGrid;
class StopFunctor;

// The file table's selections: what a command walks is read from the grid
// when it walks, not when the selection was made. wxGrid keeps a selection as
// blocks that may overlap (a row selected twice, a row inside a selected
// block): each walk gives every row, file or cell to its functor once.

// The selected rows (blocks that span every column), walked under the wait
// display.
class GridSelRows : public SelRows {
public:
    explicit GridSelRows(FTGrid* grid);
    void foreachRow(RowFunctor& functor) override;
    bool isEmpty() const { return size() == 0; }
    int size() const override;

private:
    FTGrid* m_grid;
    int m_rowsCnt;
};

// The cursor row.
class GridSelCurRow : public SelRows {
public:
    explicit GridSelCurRow(FTGrid* grid) : m_grid(grid) {}
    void foreachRow(RowFunctor& functor) override;
    int size() const override;

private:
    FTGrid* m_grid;
};

class GridSelHelper {
protected:
    explicit GridSelHelper(FTGrid* grid) : m_grid(grid) {}
    FTGrid* m_grid;
};

// The files of the selected rows, walked under the wait display of a kind.
class GridSelFnums : public SelFnums, protected GridSelHelper {
public:
    GridSelFnums(FTGrid* grid, int threshold, int step, int waitKind, StopFunctor* stopFunctor);
    void foreachFnum(FnumFunctor& functor) override;
    bool isEmpty() const override { return size() == 0; }
    int size() const override;

protected:
    int m_rowsCnt;
    int m_threshold;
    int m_step;
    int m_waitKind;
    StopFunctor* m_stopFunctor;
};

// The same files without any wait display.
class GridSelFnumsWithoutWait : public GridSelFnums {
public:
    explicit GridSelFnumsWithoutWait(FTGrid* grid);
    void foreachFnum(FnumFunctor& functor) override;
};

// The files of every row, in row order.
class GridSelAllFnums : public SelFnums, protected GridSelHelper {
public:
    GridSelAllFnums(FTGrid* grid, int threshold, int step);
    void foreachFnum(FnumFunctor& functor) override;
    bool isEmpty() const override { return size() == 0; }
    int size() const override;

private:
    int m_threshold;
    int m_step;
};

// The file of the cursor row.
class GridSelCurFnum : public SelFnums, protected GridSelHelper {
public:
    explicit GridSelCurFnum(FTGrid* grid) : GridSelHelper(grid) {}
    void foreachFnum(FnumFunctor& functor) override;
    bool isEmpty() const override { return size() == 0; }
    int size() const override;
};

// The editable selected cells, each once: the cursor cell when it lies
// outside the selection, then single cells, whole columns, whole rows and
// the other blocks.
class GridSelFields : public SelFields, protected GridSelHelper {
public:
    explicit GridSelFields(FTGrid* grid) : GridSelHelper(grid) {}
    void foreachField(FieldFunctor& functor) override;
};

// The cursor cell, when its column may be edited.
class GridSelCursor : public SelCursor, public SelFields, protected GridSelHelper {
public:
    explicit GridSelCursor(FTGrid* grid) : GridSelHelper(grid) {}
    void foreachField(FieldFunctor& functor) override;
    std::int32_t fnum() const override;
    MP3FieldCode fieldCode() const override;
    bool isReadOnly() const override;
};
