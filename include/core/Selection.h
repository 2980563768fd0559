#pragma once

#include "tags/MP3FieldCode.h"

#include <cstdint>

// What commands reach of the file table: the selected files, cells and rows.
// A command never walks the table itself; it hands a functor to a selection,
// which calls it once per item. The file table and the tag panels implement
// the selections; whoever asked for a selection deletes it. A walk over many
// items may show the wait display and end early when the user stops it: the
// functor is then simply called for fewer items.

class FnumFunctor {
public:
    virtual ~FnumFunctor() = default;
    virtual void operator()(std::int32_t fnum) = 0;
};

class FieldFunctor {
public:
    virtual ~FieldFunctor() = default;
    virtual void operator()(std::int32_t fnum, MP3FieldCode code) = 0;
};

class RowFunctor {
public:
    virtual ~RowFunctor() = default;
    virtual void operator()(std::int32_t row) = 0;
};

// Selected files, in row order.
class SelFnums {
public:
    virtual ~SelFnums() = default;
    virtual void foreachFnum(FnumFunctor& functor) = 0;
    virtual bool isEmpty() const = 0;
    // The number of files.
    virtual int size() const = 0;
};

// Selected table rows: the selected rows first, then the rows of blocks that
// span every column.
class SelRows {
public:
    virtual ~SelRows() = default;
    virtual void foreachRow(RowFunctor& functor) = 0;
    virtual int size() const = 0;
};

// Selected cells that may be edited (read-only columns are skipped).
class SelFields {
public:
    virtual ~SelFields() = default;
    virtual void foreachField(FieldFunctor& functor) = 0;
};

// The cursor cell.
class SelCursor {
public:
    virtual ~SelCursor() = default;
    // -1 when there is no cursor cell.
    virtual std::int32_t fnum() const = 0;
    // MP3FieldCode::None when there is no cursor cell.
    virtual MP3FieldCode fieldCode() const = 0;
    // True also when there is no cursor cell.
    virtual bool isReadOnly() const = 0;
};

// The row each file occupies in the table now, for the numbering commands.
class FnumRows {
public:
    virtual ~FnumRows() = default;
    // Brings the file-to-row map up to date when rows moved; -1 when the file
    // has no row.
    virtual std::int32_t rowOf(std::int32_t fnum) = 0;
};
