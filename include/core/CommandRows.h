#pragma once

#include "core/Command.h"
#include "core/FcState.h"
#include "core/Selection.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class FileGrid;

// Takes the selected rows (else the cursor row) out of the table. The files
// stay loaded with their edits; undo puts each back at the row it held. Each
// file keeps a state without fields, so that the undo history treats the
// removal as a change of that file.
class CommandDeleteRows : public Command, public RowFunctor {
public:
    explicit CommandDeleteRows(FileGrid* grid);

    MemSize memSize() const override;
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }

    void operator()(std::int32_t row) override;

private:
    FileGrid* m_grid;
    FcState m_state;
    // Parallel lists, by ascending row after execute.
    std::vector<std::int32_t> m_rows;
    std::vector<std::int32_t> m_fnums;
    // The rows collected, during execute only.
    std::unordered_set<std::int32_t> m_seen;
    mutable MemSize m_memSize = 0;
};

// Moves the selected rows (else the cursor row) one row up; the selection
// follows them and the table is no longer sorted. Nothing moves when the
// first row is among them.
class CommandRowUp : public CommandWithoutUndo, public RowFunctor {
public:
    explicit CommandRowUp(FileGrid* grid);
    bool execute() override;
    void operator()(std::int32_t row) override;

private:
    FileGrid* m_grid;
    std::vector<std::int32_t> m_rows;
    std::int32_t m_minRow = 0;
};

// The mirror image: one row down, nothing when the last row is among them.
class CommandRowDown : public CommandWithoutUndo, public RowFunctor {
public:
    explicit CommandRowDown(FileGrid* grid);
    bool execute() override;
    void operator()(std::int32_t row) override;

private:
    FileGrid* m_grid;
    std::vector<std::int32_t> m_rows;
    std::int32_t m_maxRow = 0;
};
