/*
 * Find, find-all, replace and replace-all over the file grid's cells. The find commands number
 * cells row by row (index = row × columns + column) and walk that range from the cursor, wrapping
 * around once. The replace commands write through the files changer. For each changed file they
 * record the old tag values in a FileState and add it to m_state. Every command first runs
 * IsValidRegExp, so an expression that does not compile sets m_invalidRegExp and ends the command
 * before any cell is read.
 */
#include "core/CommandFind.h"

#include "core/FileGrid.h"
#include "core/FilesChanger.h"
#include "core/Utilities.h"
#include "tags/MP3File.h"

#include <wx/debug.h>

#include <bitset>

// An expression that does not compile is told apart from one that matches
// nothing, so that the user learns why nothing was found.
bool IsValidRegExp(const FindReplaceData& data)
{
    // Plain text needs no check. A regular expression is tried once against an empty string, which
    // yields Invalid only when the expression cannot compile.
    if (!data.useRegExp)
        return true;
    wxString probe;
    return CmpRegExpValue(data.what, probe, data.matchCase) != RegExpResult::Invalid;
}

// ---------------------------------------------------------------- find

CommandFind::CommandFind(const FindReplaceData& data, FileGrid* grid) : m_grid(grid), m_data(data) {}

bool CommandFind::prepare()
{
    m_invalidRegExp = !IsValidRegExp(m_data);
    if (m_invalidRegExp)
        return false;
    // Without a case to match, both sides are compared in lower case.
    m_prepared = !m_data.useRegExp && !m_data.matchCase ? ToLowerText(m_data.what) : m_data.what;
    return true;
}

bool CommandFind::matches(int row, int col) const
{
    if (m_data.inSelection && !m_grid->isInSelection(row, col))
        return false;
    wxString text = m_grid->cellText(row, col);
    if (m_data.useRegExp)
        return CmpRegExpValue(m_prepared, text, m_data.matchCase) == RegExpResult::Found;
    // An empty cell never matches plain text.
    if (text.empty())
        return false;
    if (!m_data.matchCase)
        text = ToLowerText(text);
    return CmpValue(m_prepared, text, m_data.wholeWord);
}

// Walks the cell indexes from first to last inclusive, in whichever direction they lie, and
// returns the first matching index or -1. Row and column come from dividing by the column count:
// with 3 columns, index 7 is row 2, column 1.
int CommandFind::search(int first, int last) const
{
    const int cols = m_grid->colCount();
    const int step = first <= last ? 1 : -1;
    for (int i = first;; i += step) {
        if (matches(i / cols, i % cols))
            return i;
        if (i == last)
            return -1;
    }
}

bool CommandFind::execute()
{
    wxCHECK_MSG(!m_data.what.empty(), false, "m_data.what.size()");
    wxCHECK_MSG(m_grid, false, "m_grid");
    if (!prepare())
        return false;
    const int rows = m_grid->rowCount();
    const int cols = m_grid->colCount();
    if (rows <= 0 || cols <= 0)
        return false;
    const int count = rows * cols;
    const int cursorRow = m_grid->cursorRow();
    const int cursorCol = m_grid->cursorCol();
    const bool hasCursor = cursorRow >= 0 && cursorRow < rows && cursorCol >= 0 && cursorCol < cols;
    int found = -1;
    if (!hasCursor) {
        // Without a cursor the whole table is searched once, from its start
        // in the direction of the search.
        found = m_data.searchUp ? search(count - 1, 0) : search(0, count - 1);
    } else {
        // With 4 rows of 3 columns (count 12) and the cursor on index 5, a forward search tries 6
        // to 11, then 0 to 5, so the cursor's own cell is tried last. A start of 0 (cursor on the
        // last cell) has covered everything in one pass.
        const int cursor = cursorRow * cols + cursorCol;
        if (!m_data.searchUp) {
            const int start = (cursor + 1) % count;
            found = search(start, count - 1);
            if (found < 0 && start != 0)
                found = search(0, cursor);
        } else {
            // Backwards mirrors this: cursor 5 tries 4 down to 0, then 11 down to 5. With the
            // cursor on index 0 the start is 11, and one pass is enough.
            const int start = (cursor + count - 1) % count;
            found = search(start, 0);
            if (found < 0 && start != count - 1)
                found = search(count - 1, cursor);
        }
    }
    if (found < 0)
        return false;
    m_grid->goToCell(found / cols, found % cols);
    return true;
}

// ---------------------------------------------------------------- find all

CommandFindAll::CommandFindAll(const FindReplaceData& data, FileGrid* grid) : CommandFind(data, grid) {}

bool CommandFindAll::execute()
{
    wxCHECK_MSG(!m_data.what.empty(), false, "m_data.what.size()");
    wxCHECK_MSG(m_grid, false, "m_grid");
    m_count = 0;
    if (!prepare())
        return false;
    const int rows = m_grid->rowCount();
    const int cols = m_grid->colCount();
    if (rows <= 0 || cols <= 0)
        return false;
    // Outside a selection, the matches become the new selection. Inside one, the selected cells
    // that do not match are dropped instead, but only once a match is known to exist; otherwise
    // the whole selection would be emptied.
    if (!m_data.inSelection)
        m_grid->clearSelection();
    else if (search(0, rows * cols - 1) < 0)
        return false; // the selection stays as it was
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (m_data.inSelection && !m_grid->isInSelection(row, col))
                continue;
            if (matches(row, col)) {
                // The cursor goes to the first match only.
                if (++m_count == 1)
                    m_grid->goToCell(row, col);
                if (!m_data.inSelection)
                    m_grid->selectCell(row, col);
            } else if (m_data.inSelection) {
                m_grid->deselectCell(row, col);
            }
        }
    return m_count > 0;
}

// ---------------------------------------------------------------- replace

CommandReplace::CommandReplace(const FindReplaceData& data, FileGrid* grid)
    : CommandGrid(nullptr), m_grid(grid), m_data(data)
{
}

bool CommandReplace::checkExpression()
{
    m_invalidRegExp = !IsValidRegExp(m_data);
    return !m_invalidRegExp;
}

// Reads the cell's shown text, replaces in it and writes the result back. It returns false before
// writing when the text cannot be read, when it is empty in plain mode, or when nothing was
// replaced.
bool CommandReplace::replaceValue(std::int32_t fnum, MP3FieldCode code)
{
    wxString value;
    if (!displayText(fnum, code, &value))
        return false;
    if (!m_data.useRegExp) {
        if (value.empty() || !ReplaceValue(m_data.what, m_data.with, value, m_data.wholeWord, m_data.matchCase))
            return false;
    } else if (ReplaceRegExpValue(m_data.what, m_data.with, value, m_data.matchCase) != RegExpResult::Found) {
        return false;
    }
    // The result is the user's text already: a "%" in it is no pattern.
    return m_changer->writeValue(fnum, code, value, m_tagMode, FilesChanger::Expansion::None);
}

bool CommandReplace::replaceCell(FileState& state, bool wasModified, std::int32_t fnum, MP3FieldCode code)
{
    // The old value is taken before the change, but only a cell that changed
    // enters the state.
    FileState old(fnum, 2);
    saveCell(old, code);
    if (!replaceValue(fnum, code))
        return false;
    // Saved fields marked as a cell's start are saved with the file's earlier modified flag. The
    // rest go in as values of other tags.
    for (std::size_t i = 0; i < old.fieldsCount(); ++i) {
        const FileState::SavedField& saved = old.field(i);
        if (saved.cellStart)
            state.saveField(wasModified, saved.code, saved.value, saved.tag);
        else
            state.saveOtherTagValue(saved.code, saved.value, saved.tag);
    }
    // The field and the file are reported as changed only after the write succeeded.
    m_changer->fieldChanged(fnum, code);
    m_changer->fileModified(fnum);
    return true;
}

// Replays the replacement without recording any state. The field is reported as changed only when
// something was replaced.
void CommandReplace::redoField(std::int32_t fnum, MP3FieldCode code)
{
    if (replaceValue(fnum, code))
        m_changer->fieldChanged(fnum, code);
}

bool CommandReplace::execute()
{
    wxCHECK_MSG(!m_data.what.empty(), false, "m_data.what.size()");
    wxCHECK_MSG(m_grid, false, "m_grid");
    if (!checkExpression())
        return false;
    // Only the cursor's cell is replaced, and only in a column that can be written.
    const int row = m_grid->cursorRow();
    const int col = m_grid->cursorCol();
    if (row < 0 || row >= m_grid->rowCount() || col < 0 || col >= m_grid->colCount() || m_grid->isColReadOnly(col))
        return false;
    const std::int32_t fnum = m_grid->fnumOfRow(row);
    const MP3File* file = m_changer->file(fnum);
    if (!file)
        return false;
    // The tags are recorded before the change. This state enters m_state only if the replacement
    // happened.
    FileState state(fnum, 2);
    state.recordTags(*file);
    // The braces end the noting before m_unstored.report() runs.
    bool replaced;
    {
        NotingUnstored noting(*m_changer, m_unstored);
        replaced = replaceCell(state, m_changer->isModified(fnum), fnum, m_grid->fieldCodeOfCol(col));
    }
    m_unstored.report(*m_changer);
    if (!replaced)
        return false;
    m_state.add(state);
    return true;
}

// ---------------------------------------------------------------- replace all

CommandReplaceAll::CommandReplaceAll(const FindReplaceData& data, FileGrid* grid) : CommandReplace(data, grid) {}

bool CommandReplaceAll::execute()
{
    wxCHECK_MSG(!m_data.what.empty(), false, "m_data.what.size()");
    wxCHECK_MSG(m_grid, false, "m_grid");
    m_count = 0;
    if (!checkExpression())
        return false;
    // Outside a selection, replace-all selects the cells it changed. Inside one, replaceRows drops
    // the selected cells it did not change.
    if (!m_data.inSelection)
        m_grid->clearSelection();
    bool anyRow;
    {
        NotingUnstored noting(*m_changer, m_unstored);
        anyRow = replaceRows(m_grid->rowCount(), m_grid->colCount());
    }
    m_unstored.report(*m_changer);
    return anyRow;
}

bool CommandReplaceAll::replaceRows(int rows, int cols)
{
    bool anyRow = false;
    for (int row = 0; row < rows; ++row) {
        const std::int32_t fnum = m_grid->fnumOfRow(row);
        const MP3File* file = m_changer->file(fnum);
        // A row without a file stops the whole run, which then returns whether earlier rows
        // changed.
        wxCHECK_MSG(file, anyRow, "m_grid->file(row)");
        FileState state(fnum, 4);
        state.recordTags(*file);
        const bool wasModified = m_changer->isModified(fnum);
        // A field shown in two columns is one value: replacing twice would
        // replace in the first result again.
        std::bitset<MP3FieldCode::None + 1> done;
        bool rowReplaced = false;
        for (int col = 0; col < cols; ++col) {
            if (m_grid->isColReadOnly(col))
                continue;
            if (m_data.inSelection && !m_grid->isInSelection(row, col))
                continue;
            const MP3FieldCode code = m_grid->fieldCodeOfCol(col);
            if (!code.isFileCode() && !code.isTagCode())
                continue;
            // A code already handled in this row is not replaced again, and its column counts as
            // unreplaced. Inside a selection, the second column of the same field is therefore
            // deselected.
            const bool replaced = !done[std::size_t(code.m_code)] && replaceCell(state, wasModified, fnum, code);
            done.set(std::size_t(code.m_code));
            if (replaced) {
                ++m_count;
                rowReplaced = true;
                // The cursor goes to the first replaced cell of the whole run.
                if (!anyRow)
                    m_grid->goToCell(row, col);
                if (!m_data.inSelection)
                    m_grid->selectCell(row, col);
            } else if (m_data.inSelection) {
                m_grid->deselectCell(row, col);
            }
        }
        // Each file's state is added once and holds all of its replaced cells.
        if (rowReplaced) {
            m_state.add(state);
            anyRow = true;
        }
    }
    return anyRow;
}
