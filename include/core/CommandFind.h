#pragma once

#include "core/CommandGrid.h"

#include <wx/string.h>

#include <cstdint>

class FileGrid;

// One request of the find/replace dialog.
struct FindReplaceData {
    wxString what;
    wxString with;
    bool useRegExp = false;
    bool wholeWord = false;
    bool matchCase = false;
    // Only the selected cells, instead of the whole table.
    bool inSelection = false;
    bool searchUp = false;
};

// Whether the find text can be used: plain text, or a regular expression
// that compiles.
bool IsValidRegExp(const FindReplaceData& data);

// Moves the cursor to the next (or previous) cell whose shown text matches,
// wrapping round the table once. True when a cell matched.
class CommandFind : public CommandWithoutUndo {
public:
    CommandFind(const FindReplaceData& data, FileGrid* grid);
    bool execute() override;
    // After execute: the find text is a regular expression that does not
    // compile; nothing was searched and nothing changed.
    bool invalidRegExp() const { return m_invalidRegExp; }

protected:
    // Checks the expression and prepares the find text; false when invalid.
    bool prepare();
    bool matches(int row, int col) const;
    // The first matching cell of the cells from first to last (indices of
    // row * columns + column, walked in either direction); -1 for none.
    int search(int first, int last) const;

    FileGrid* m_grid;
    FindReplaceData m_data;
    wxString m_prepared;
    bool m_invalidRegExp = false;
};

// Selects every matching cell (within the selection: keeps only those) and
// puts the cursor on the first. True when any cell matched.
class CommandFindAll : public CommandFind {
public:
    CommandFindAll(const FindReplaceData& data, FileGrid* grid);
    bool execute() override;
    std::int32_t count() const { return m_count; }

private:
    std::int32_t m_count = 0;
};

// Replaces the find text in the cursor cell. Undo puts the old value and the
// modified flag back; redo replaces again in the same cell.
class CommandReplace : public CommandGrid {
public:
    CommandReplace(const FindReplaceData& data, FileGrid* grid);
    bool execute() override;
    bool invalidRegExp() const { return m_invalidRegExp; }

protected:
    // Whether the find text can be used; sets invalidRegExp when not.
    bool checkExpression();
    // Replaces in one cell, recording its old value in state first when
    // something was replaced. True when the cell changed.
    bool replaceCell(FileState& state, bool wasModified, std::int32_t fnum, MP3FieldCode code);
    // The replacement itself, on the text the cell shows.
    bool replaceValue(std::int32_t fnum, MP3FieldCode code);
    void redoField(std::int32_t fnum, MP3FieldCode code) override;
    MemSize ownMemSize() const override
    {
        return 100 + 8 * MemSize(m_data.what.length()) + 8 * MemSize(m_data.with.length());
    }

    FileGrid* m_grid;
    FindReplaceData m_data;
    bool m_invalidRegExp = false;
};

// Replaces in every editable cell (or every selected one), each cell once, as
// one undoable change. The replaced cells end up selected. Like the cell
// commands, both replace commands name in one warning the values that an
// ID3v1 tag could not take.
class CommandReplaceAll : public CommandReplace {
public:
    CommandReplaceAll(const FindReplaceData& data, FileGrid* grid);
    bool execute() override;
    std::int32_t count() const { return m_count; }

private:
    // Every row; true when a cell of any changed.
    bool replaceRows(int rows, int cols);

    std::int32_t m_count = 0;
};
