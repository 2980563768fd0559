/*
 * Undoable commands that change a set of grid cells. CommandGrid drives them, and each subclass
 * supplies only applyField, the change for one cell. execute first walks the selection with
 * SaveStateFunctor, which records each cell's old stored values in per-file FileState entries and
 * enters the cell's key into m_pending. A second walk then applies the change to each pending cell
 * once and counts the values that FilesChanger refuses. undo writes the recorded values back in
 * reverse order, while redo calls applyField again on the recorded cells. Both use the tag mode
 * captured at construction.
 */
#include "core/CommandGrid.h"

#include <wx/log.h>

#include "core/FilesChanger.h"
#include "core/TagModeHolder.h"
#include "core/Utilities.h"
#include "core/ViewCharsetHolder.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"

#include <wx/debug.h>

#include <string>

// Records, before anything changes, the old values of each cell, opening a
// new file state whenever the walk moves to another file.
class CommandGrid::SaveStateFunctor : public FieldFunctor {
public:
    // m_fnum starts at -1, which no checked fnum matches, so the first recorded cell always opens
    // a state.
    explicit SaveStateFunctor(CommandGrid& command) : m_command(command), m_fnum(-1) {}

    void operator()(std::int32_t fnum, MP3FieldCode code) override
    {
        wxCHECK_RET(fnum >= 0, "fnum >= 0");
        if (!m_command.m_pending.insert(cellKey(fnum, code)).second)
            return; // named twice: the first value is the old one
        FilesChanger* changer = m_command.m_changer;
        const MP3File* file = changer->file(fnum);
        if (!file)
            return;
        // A new FileState starts whenever the walk reaches a different file than the last cell's;
        // a selection that returns to a file later gives that file a second state, which undo
        // handles by running backwards.
        if (fnum != m_fnum || !m_current) {
            m_fnum = fnum;
            m_current.reset(new FileState(fnum, 1));
            // Which tags exist is recorded before anything changes, so undo can remove a tag the
            // command created.
            m_current->recordTags(*file);
            m_command.m_state.add(*m_current);
        }
        m_command.saveCell(*m_current, code);
    }

private:
    CommandGrid& m_command;
    // File number of m_current; m_current stays null until the first recorded cell.
    std::int32_t m_fnum;
    std::unique_ptr<FileState> m_current;
};

CommandGrid::CommandGrid(SelFields* sel)
    : m_changer(FilesChanger::Instance()), m_tagMode(TagModeHolder::Instance()->mode()), m_sel(sel)
{
}

std::uint64_t CommandGrid::cellKey(std::int32_t fnum, MP3FieldCode code)
{
    // Packs the file number above an 8-bit field code: fnum 3 with code 5 gives 3 << 8 | 5 = 773.
    // Only the code's low 8 bits are kept.
    return (std::uint64_t(std::uint32_t(fnum)) << 8) | std::uint64_t(std::uint8_t(code.m_code));
}

void CommandGrid::saveCell(FileState& state, MP3FieldCode code) const
{
    const std::int32_t fnum = state.fnum();
    // The modified flag from before the change, kept so undo can clear it again.
    const bool wasModified = m_changer->isModified(fnum);
    if (m_tagMode == GeneralTag && code.isId3v1Code()) {
        // The merged value would lose what the ID3v1 side held.
        state.saveField(wasModified, code, m_changer->getStored(fnum, code, Id3v2Tag), Id3v2Tag);
        state.saveOtherTagValue(code, m_changer->getStored(fnum, code, Id3v1Tag), Id3v1Tag);
    } else {
        // Otherwise one value is saved: GeneralTag reads from Id3v2Tag, and any other mode reads
        // from its own tag.
        const TagMode tag = m_tagMode == GeneralTag ? Id3v2Tag : m_tagMode;
        state.saveField(wasModified, code, m_changer->getStored(fnum, code, tag), tag);
    }
}

MemSize CommandGrid::memSize() const
{
    // Computed on the first call and cached; a result of zero would be computed again on every
    // call.
    if (m_memSize == 0)
        m_memSize = ownMemSize() + m_state.memSize();
    return m_memSize;
}

bool CommandGrid::execute()
{
    wxCHECK_MSG(m_sel, false, "m_sel");
    // Old values must be saved before the first change, so saveState runs before the applying
    // walk.
    saveState(m_sel);
    m_refused.clear();
    {
        // noting is active only during the applying walk; what it collects in m_unstored is
        // reported after it has ended.
        NotingUnstored noting(*m_changer, m_unstored);
        m_sel->foreachField(*this);
    }
    // m_pending is emptied, so a later execute starts from no keys.
    m_pending.clear();
    reportRefused();
    m_unstored.report(*m_changer);
    // Undo and redo work from the states; the selection belongs to the builder.
    m_sel = nullptr;
    // Returns true even when values were refused.
    return true;
}

void CommandGrid::saveState(SelFields* sel)
{
    wxCHECK_RET(sel, "sel");
    SaveStateFunctor functor(*this);
    sel->foreachField(functor);
}

void CommandGrid::operator()(std::int32_t fnum, MP3FieldCode code)
{
    // Only cells whose old value is saved may change, each once.
    if (m_pending.erase(cellKey(fnum, code)) == 0)
        return;
    // refusedCount is compared before and after applyField; a rise marks this cell as refused.
    const int refusedBefore = m_changer->refusedCount();
    applyField(fnum, code);
    // A refused value changed nothing: the row is not marked as changed.
    if (m_changer->refusedCount() != refusedBefore) {
        m_refused.emplace_back(fnum, code);
        return;
    }
    m_changer->fieldChanged(fnum, code);
}

void CommandGrid::reportRefused() const
{
    if (m_refused.empty())
        return;
    // One info line per refused cell, then a single status line whose wording depends on whether
    // one value or several were refused.
    for (const auto& [fnum, code] : m_refused)
        wxLogInfo("'%s' : the value for %s was refused; the field keeps its value.", m_changer->filePath(fnum),
                  code.name());
    wxLogStatus(m_refused.size() == 1
                    ? wxString("1 value was refused: it is not valid for its field, which keeps its value.")
                    : wxString::Format("%zu values were refused: they are not valid for their fields, which keep "
                                       "their values.",
                                       m_refused.size()));
}

void CommandGrid::undo()
{
    // Backwards: when a file has several states, its first (oldest) values
    // are written last and win.
    m_state.forEachReverse([this](const FileState& state) {
        const std::int32_t fnum = state.fnum();
        MP3File* file = m_changer->file(fnum);
        if (!file)
            return;
        // Fields also go backwards within a state, so when one cell has several entries the
        // earliest is written last.
        for (std::size_t i = state.fieldsCount(); i-- > 0;) {
            const FileState::SavedField& saved = state.field(i);
            // CurrentTag entries resolve to the mode captured when the command was built.
            const TagMode tag = saved.tag == CurrentTag ? m_tagMode : TagMode(saved.tag);
            m_changer->restore(fnum, saved.code, saved.value, tag);
        }
        if (state.tagsRecorded()) {
            // Tags that were absent before the command are removed if they exist now.
            if (!state.id3v1Existed() && file->id3v1().exists())
                file->id3v1().removeTag();
            if (!state.id3v2Existed() && file->id3v2().exists())
                file->id3v2().removeTag();
        }
        // Only a file that was unmodified before gets its flag cleared; an already modified file
        // stays modified.
        if (!state.wasModified())
            file->setModified(false);
        m_changer->fileChanged(fnum);
    });
}

void CommandGrid::redo()
{
    // Forward order; each entry with cellStart calls redoField, which computes the change again
    // from the file's current values through applyField.
    m_state.forEach([this](const FileState& state) {
        for (std::size_t i = 0; i < state.fieldsCount(); ++i)
            if (state.field(i).cellStart)
                redoField(state.fnum(), state.code(i));
        m_changer->fileChanged(state.fnum());
    });
}

void CommandGrid::redoField(std::int32_t fnum, MP3FieldCode code)
{
    applyField(fnum, code);
}

// Changes nothing by default; subclasses supply the per-cell change.
void CommandGrid::applyField(std::int32_t, MP3FieldCode) {}

bool CommandGrid::displayText(std::int32_t fnum, MP3FieldCode code, wxString* text) const
{
    // Reads the cell's text as shown in the captured tag mode; false means no text was available.
    return m_changer->displayText(fnum, code, m_tagMode, text);
}

// ---------------------------------------------------------------- assign

CommandAssignValue::CommandAssignValue(SelFields* sel, const wxString& value) : CommandGrid(sel), m_value(value) {}

void CommandAssignValue::applyField(std::int32_t fnum, MP3FieldCode code)
{
    // The value is written with pattern expansion.
    m_changer->writeValue(fnum, code, m_value, m_tagMode, FilesChanger::Expansion::Pattern);
}

// ---------------------------------------------------------------- text changes

CommandTextChange::CommandTextChange(SelFields* sel, TextFunc func, bool validate)
    : CommandGrid(sel), m_func(func), m_validate(validate)
{
}

void CommandTextChange::applyField(std::int32_t fnum, MP3FieldCode code)
{
    wxString text;
    // Cells with no display text are left alone.
    if (!displayText(fnum, code, &text))
        return;
    text = m_func(text);
    // With m_validate the result goes through writeValue without expansion; otherwise it is
    // written as shown text.
    if (m_validate)
        m_changer->writeValue(fnum, code, text, m_tagMode, FilesChanger::Expansion::None);
    else
        m_changer->writeShownText(fnum, code, text, m_tagMode);
}

// The four case changes validate their result, while the space and underscore changes below write
// it as shown text.
CommandUpper::CommandUpper(SelFields* sel) : CommandTextChange(sel, &ToUpperText, true) {}
CommandLower::CommandLower(SelFields* sel) : CommandTextChange(sel, &ToLowerText, true) {}
CommandCapitalized::CommandCapitalized(SelFields* sel) : CommandTextChange(sel, &CapitalizeFirst, true) {}
CommandAllCapitalized::CommandAllCapitalized(SelFields* sel) : CommandTextChange(sel, &CapitalizeWords, true) {}
CommandRemoveLeftSpaces::CommandRemoveLeftSpaces(SelFields* sel) : CommandTextChange(sel, &RemoveLeftSpaces, false)
{
}
CommandRemoveRightSpaces::CommandRemoveRightSpaces(SelFields* sel)
    : CommandTextChange(sel, &RemoveRightSpaces, false)
{
}
CommandReplaceSpaces::CommandReplaceSpaces(SelFields* sel) : CommandTextChange(sel, &ReplaceSpaces, false) {}
CommandReplaceUnderscores::CommandReplaceUnderscores(SelFields* sel)
    : CommandTextChange(sel, &ReplaceUnderscores, false)
{
}

// ---------------------------------------------------------------- encoding

CommandEncoding::CommandEncoding(SelFields* sel, const CharsetConv& conv) : CommandGrid(sel), m_conv(conv) {}

void CommandEncoding::applyField(std::int32_t fnum, MP3FieldCode code)
{
    // No change in the merged GeneralTag mode or on the file name.
    if (m_tagMode == GeneralTag || code == MP3FieldCode::Filename)
        return;
    const MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    const wxString value = m_changer->get(fnum, code, m_tagMode);
    std::string bytes;
    wxString result;
    if (code <= MP3FieldCode::FileSize || file->isFieldToWriteInUnicode(code, m_tagMode)) {
        // The text as the view charset would write it, read with the chosen one.
        if (!ViewCharsetHolder::Instance()->converter().encode(value, &bytes))
            return;
        result = m_conv.decode(bytes);
    } else {
        // 8-bit text: what the user sees, written with the chosen charset,
        // becomes the stored bytes.
        wxString shown;
        if (!displayText(fnum, code, &shown) || !m_conv.encode(shown, &bytes))
            return;
        result = LegacyConv::decode(bytes.data(), bytes.size());
    }
    // Reached only when encoding succeeded; a failed encode returns earlier and leaves the cell
    // unchanged.
    m_changer->writeStored(fnum, code, result, m_tagMode);
}

// ---------------------------------------------------------------- numbering

CommandRowNumber::CommandRowNumber(SelFields* sel, FnumRows* grid) : CommandGrid(sel), m_grid(grid) {}

void CommandRowNumber::applyField(std::int32_t fnum, MP3FieldCode code)
{
    wxCHECK_RET(m_grid, "m_grid");
    // Files not shown in m_grid, with a row below 0, are skipped.
    const std::int32_t row = m_grid->rowOf(fnum);
    if (row < 0)
        return;
    // The value is number(row) formatted as a decimal integer and written without expansion.
    m_changer->writeValue(fnum, code, wxString::Format("%d", number(row)), m_tagMode, FilesChanger::Expansion::None);
}

CommandRelNumber::CommandRelNumber(SelFields* sel, FnumRows* grid, std::int32_t firstRow)
    : CommandRowNumber(sel, grid), m_firstRow(firstRow)
{
}
