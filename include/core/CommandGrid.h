#pragma once

#include "core/CharsetConv.h"
#include "core/Command.h"
#include "core/FcState.h"
#include "core/Selection.h"
#include "core/UnstoredValues.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class FilesChanger;

// An undoable change of every selected cell. execute saves the old value of
// every cell first, then applies the cell operation and announces each field;
// undo puts the saved values back and each file's modified flag with them;
// redo applies the operation again to the saved cells.
//
// Each cell is visited once, however often the selection names it (a selected
// row inside a selected block). All writes and restores use the tag mode of
// the moment the command was built. A General-mode command keeps, for a field
// both tags hold, the value of each tag, and undo gives each tag its own back;
// a tag the command created goes again. Its ID3v1 copy of a value that would
// lose letters the view charset cannot write is left out, and execute names
// those files in one warning.
class CommandGrid : public Command, public FieldFunctor {
public:
    explicit CommandGrid(SelFields* sel);

    MemSize memSize() const override;
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }

    // One cell of the walk: applyField, then the field-changed signal.
    void operator()(std::int32_t fnum, MP3FieldCode code) override;

    TagMode tagMode() const { return m_tagMode; }

protected:
    // Records the old value of every cell of the selection.
    virtual void saveState(SelFields* sel);
    virtual void redoField(std::int32_t fnum, MP3FieldCode code);
    virtual void applyField(std::int32_t fnum, MP3FieldCode code);
    // The command's own share of its estimate (without the states).
    virtual MemSize ownMemSize() const { return 16; }

    // The text a cell shows, for the operations that change it; false when it
    // cannot be turned back into what the tag holds (the cell is left alone).
    bool displayText(std::int32_t fnum, MP3FieldCode code, wxString* text) const;
    // Appends the old value of one cell of the state's file, as undo puts it
    // back: in the General mode a field both tags hold keeps each tag's value.
    void saveCell(FileState& state, MP3FieldCode code) const;

    FilesChanger* m_changer;
    TagMode m_tagMode;
    FcState m_state;
    SelFields* m_sel;
    // What the first run could not store, for its one warning.
    UnstoredValues m_unstored;

private:
    class SaveStateFunctor;
    static std::uint64_t cellKey(std::int32_t fnum, MP3FieldCode code);

    // Says which values of the last execute were refused: each in the log,
    // their number in the status bar.
    void reportRefused() const;

    // The cells saved and not yet applied, during execute only.
    std::unordered_set<std::uint64_t> m_pending;
    // The cells whose value was refused, during execute.
    std::vector<std::pair<std::int32_t, MP3FieldCode>> m_refused;
    mutable MemSize m_memSize = 0;
};

// Writes one value, as typed, into every selected cell.
class CommandAssignValue : public CommandGrid {
public:
    CommandAssignValue(SelFields* sel, const wxString& value);
    const wxString& value() const { return m_value; }

protected:
    void applyField(std::int32_t fnum, MP3FieldCode code) override;
    MemSize ownMemSize() const override { return 52 + 8 * MemSize(m_value.length()); }

private:
    wxString m_value;
};

// The case and space commands: one text function over the shown text. The
// case results go through validation (a title stays a title), the space
// results are stored as they are.
class CommandTextChange : public CommandGrid {
public:
    using TextFunc = wxString (*)(const wxString&);
    CommandTextChange(SelFields* sel, TextFunc func, bool validate);

protected:
    void applyField(std::int32_t fnum, MP3FieldCode code) override;

private:
    TextFunc m_func;
    bool m_validate;
};

class CommandUpper : public CommandTextChange {
public:
    explicit CommandUpper(SelFields* sel);
};
class CommandLower : public CommandTextChange {
public:
    explicit CommandLower(SelFields* sel);
};
class CommandCapitalized : public CommandTextChange {
public:
    explicit CommandCapitalized(SelFields* sel);
};
class CommandAllCapitalized : public CommandTextChange {
public:
    explicit CommandAllCapitalized(SelFields* sel);
};
class CommandRemoveLeftSpaces : public CommandTextChange {
public:
    explicit CommandRemoveLeftSpaces(SelFields* sel);
};
class CommandRemoveRightSpaces : public CommandTextChange {
public:
    explicit CommandRemoveRightSpaces(SelFields* sel);
};
class CommandReplaceSpaces : public CommandTextChange {
public:
    explicit CommandReplaceSpaces(SelFields* sel);
};
class CommandReplaceUnderscores : public CommandTextChange {
public:
    explicit CommandReplaceUnderscores(SelFields* sel);
};

// Decodes the bytes of each cell again with a chosen charset, for text that
// was written in another charset than the one it was read with. Does nothing
// in the General mode and to file names.
class CommandEncoding : public CommandGrid {
public:
    CommandEncoding(SelFields* sel, const CharsetConv& conv);

protected:
    void applyField(std::int32_t fnum, MP3FieldCode code) override;

private:
    CharsetConv m_conv;
};

// Writes each file's row number (1 for the first row). A redo writes the rows
// the files hold at that time.
class CommandRowNumber : public CommandGrid {
public:
    CommandRowNumber(SelFields* sel, FnumRows* grid);

protected:
    void applyField(std::int32_t fnum, MP3FieldCode code) override;
    MemSize ownMemSize() const override { return 20; }
    // The number written for a row.
    virtual std::int32_t number(std::int32_t row) const { return row + 1; }

    FnumRows* m_grid;
};

// Writes the row number counted from the first selected row (1 for it).
class CommandRelNumber : public CommandRowNumber {
public:
    CommandRelNumber(SelFields* sel, FnumRows* grid, std::int32_t firstRow);

protected:
    MemSize ownMemSize() const override { return 24; }
    std::int32_t number(std::int32_t row) const override { return row - m_firstRow + 1; }

private:
    std::int32_t m_firstRow;
};
