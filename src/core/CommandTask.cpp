/*
 * Undoable commands that apply a task (a field editor, a rename or a fill from the file name) to
 * each file of a selection through FilesChanger. execute visits each file number: saveState
 * records the fields the task will touch in a FileState, then applyTaskToRow writes the new
 * values. redo repeats applyTaskToRow for the recorded states. Values that cannot be stored are
 * noted only during execute and reported once afterwards.
 */
#include "core/CommandTask.h"

#include "core/FieldService.h"
#include "core/FillTagValues.h"
#include "core/FilesChanger.h"
#include "core/Patterns.h"
#include "core/Utilities.h"
#include "tags/MP3File.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/log.h>

CommandTask::CommandTask(Task* task, SelFnums* sel) : CommandGrid(nullptr), m_task(task), m_sel(sel) {}

// The task's own size counts only when it implements MemorySize.
MemSize CommandTask::ownMemSize() const
{
    const auto* sized = dynamic_cast<const MemorySize*>(m_task.get());
    return CommandGrid::ownMemSize() + 20 + (sized ? sized->memSize() : 0);
}

bool CommandTask::execute()
{
    wxCHECK_MSG(m_sel, false, "m_sel");
    // m_executing limits noteRefused to the first run, so redo reports nothing again.
    m_executing = true;
    {
        NotingUnstored noting(*m_changer, m_unstored);
        m_sel->foreachFnum(*this);
    }
    m_executing = false;
    m_unstored.report(*m_changer);
    // Undo and redo work from the states; the selection belongs to the builder.
    m_sel = nullptr;
    return true;
}

void CommandTask::operator()(std::int32_t fnum)
{
    // The state is saved before the task changes the file, so undo can put the old values back.
    saveState(fnum);
    if (applyTaskToRow(fnum))
        m_changer->fileChanged(fnum);
}

void CommandTask::redo()
{
    m_state.forEach([this](const FileState& state) {
        if (applyTaskToRow(state.fnum()))
            m_changer->fileChanged(state.fnum());
    });
}

// A fresh copy of the file fields, from Filename through FileSize, and of the task mode's tag; it
// is passed to the writes as the values the row had before any of this task's changes.
std::unique_ptr<MP3File> CommandTask::snapshot(std::int32_t fnum) const
{
    const MP3File* file = m_changer->file(fnum);
    if (!file)
        return nullptr;
    const TagMode mode = taskMode();
    auto copy = std::make_unique<MP3File>(mode);
    for (int code = MP3FieldCode::Filename; code <= MP3FieldCode::FileSize; ++code)
        copy->setFileField(code, file->getField(code));
    copy->copyTag(mode, *file);
    return copy;
}

// In ID3v1 mode only file fields and ID3v1 fields count; every other mode holds any field.
bool CommandTask::modeHolds(MP3FieldCode code) const
{
    return taskMode() != Id3v1Tag || code.isFileCode() || code.isId3v1Code();
}

// The modified flag is recorded even for a state without fields, and the tags are recorded only
// when the file exists.
FileState CommandTask::newState(std::int32_t fnum, std::size_t reserve) const
{
    FileState state(fnum, reserve);
    // Also for a state without fields: undo puts this flag back.
    state.setWasModified(m_changer->isModified(fnum));
    if (const MP3File* file = m_changer->file(fnum))
        state.recordTags(*file);
    return state;
}

// ---------------------------------------------------------------- editor

CommandTaskEditor::CommandTaskEditor(TaskEditor* task, SelFnums* sel) : CommandTask(task, sel) {}

// One cell for each field the editor sets, with room reserved for all of them.
void CommandTaskEditor::saveState(std::int32_t fnum)
{
    if (!m_changer->file(fnum))
        return;
    const TaskEditor& task = editor();
    FileState state = newState(fnum, std::size_t(task.count()));
    for (int i = 0; i < task.count(); ++i)
        saveCell(state, task.codeAt(unsigned(i)));
    m_state.add(state);
}

// Returns true whenever the task has any field, even if some writes were refused.
bool CommandTaskEditor::applyTaskToRow(std::int32_t fnum)
{
    const std::unique_ptr<MP3File> before = snapshot(fnum);
    if (!before)
        return false;
    const TaskEditor& task = editor();
    for (int i = 0; i < task.count(); ++i) {
        const MP3FieldCode code = task.codeAt(unsigned(i));
        const wxString value = task.valueAt(unsigned(i));
        // An empty value skips the ID3v1 check and is written as it is.
        if (!value.empty() && id3v1Refuses(*before, code, value)) {
            // The ID3v1 tag keeps its value; in the General mode the ID3v2
            // tag still takes the new one.
            if (m_tagMode == GeneralTag)
                m_changer->writeValue(fnum, code, value, Id3v2Tag, FilesChanger::Expansion::Pattern, before.get());
            noteRefused(fnum, code, value, m_tagMode == GeneralTag);
            continue;
        }
        const bool stored = m_changer->writeValue(fnum, code, value, m_tagMode, FilesChanger::Expansion::Pattern, before.get());
        if (!stored)
            noteRefused(fnum, code, value, false);
    }
    return task.count() > 0;
}

// Decides whether plain text would be lost on the ID3v1 side, either through characters the
// charset lacks or through a length beyond what fits.
bool CommandTaskEditor::id3v1Refuses(const MP3File& file, MP3FieldCode code, const wxString& value) const
{
    // In the General mode the ID3v1 share goes to a file without an ID3v1
    // side too (the write makes one): it is refused there as well.
    const bool toId3v1 = m_tagMode == Id3v1Tag || m_tagMode == GeneralTag;
    // A pattern's characters are only known once it is expanded for a file:
    // only plain text is looked at.
    if (!toId3v1 || !code.isId3v1Code() || code.isFileCode() || value.find('%') != wxString::npos)
        return false;
    wxString stored;
    if (!FilesChanger::storedExactly(value, &stored))
        return true; // a character the charset lacks
    TagModeTablesGuard tables(Id3v1Tag);
    const wxString valid = ValidateField(code)(value);
    const wxString fitted = TransformFieldV1(code)(valid);
    // Longer than the ID3v1 side can hold, even with its Lyrics3 block.
    return fitted.length() < valid.length() && valid.StartsWith(fitted);
}

// Only during execute, for non-empty values and for fields the mode holds.
void CommandTaskEditor::noteRefused(std::int32_t fnum, MP3FieldCode code, const wxString& value, bool id3v1Only)
{
    if (m_executing && !value.empty() && modeHolds(code))
        m_unstored.note(fnum, code, id3v1Only);
}

// ---------------------------------------------------------------- rename

CommandTaskRename::CommandTaskRename(TaskRename* task, SelFnums* sel) : CommandTask(task, sel), m_namer(*task) {}

// The namer is reset before each run, so execute and redo start from the same namer state.
bool CommandTaskRename::execute()
{
    m_namer.reset();
    return CommandTask::execute();
}

void CommandTaskRename::redo()
{
    m_namer.reset();
    CommandTask::redo();
}

// A file with any required field empty in the task's mode is skipped by both saveState and
// applyTaskToRow, so no state is kept for it.
bool CommandTaskRename::hasBlank(const MP3File& file) const
{
    for (MP3FieldCode code : rename().m_mustNotBeBlank)
        if (modeHolds(code) && file.getFieldOfTag(code, taskMode()).empty())
            return true;
    return false;
}

void CommandTaskRename::saveState(std::int32_t fnum)
{
    const MP3File* file = m_changer->file(fnum);
    if (!file || hasBlank(*file))
        return;
    FileState state = newState(fnum, 1);
    saveCell(state, MP3FieldCode::Filename);
    m_state.add(state);
}

bool CommandTaskRename::applyTaskToRow(std::int32_t fnum)
{
    wxCHECK_MSG(rename().count() == 1, false, "m_task->count() == 1");
    const MP3File* file = m_changer->file(fnum);
    const std::unique_ptr<MP3File> before = snapshot(fnum);
    if (!file || !before || hasBlank(*before))
        return false;
    const wxString name = m_namer.nameFor(fnum, *file, *before, long(fnum) + 1);
    // An empty name leaves the file unchanged and reports no change.
    if (name.empty())
        return false;
    m_changer->writeStored(fnum, MP3FieldCode::Filename, name, m_tagMode);
    return true;
}

// ---------------------------------------------------------------- fill tag

CommandTaskFillTag::CommandTaskFillTag(TaskFillTag* task, SelFnums* sel) : CommandTask(task, sel) {}

// Parses the task value against the file name into field and value pairs and saves only the cells
// that pass the same filters applyTaskToRow uses, so undo restores exactly what may be written.
void CommandTaskFillTag::saveState(std::int32_t fnum)
{
    const TaskFillTag& task = fill();
    wxCHECK_RET(task.count() == 1, "m_task->count() == 1");
    const MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    const TagAssignments items = FillTagValues::parse(task.valueAt(0), file->getField(MP3FieldCode::Filename));
    FileState state = newState(fnum, items.size());
    for (const TagAssignment& item : items) {
        if (!modeHolds(item.first))
            continue;
        if (task.m_overwriteOnlyBlank && !file->getFieldOfTag(item.first, taskMode()).empty())
            continue;
        saveCell(state, item.first);
    }
    m_state.add(state);
}

bool CommandTaskFillTag::applyTaskToRow(std::int32_t fnum)
{
    const TaskFillTag& task = fill();
    wxCHECK_MSG(task.count() == 1, false, "m_task->count() == 1");
    const std::unique_ptr<MP3File> before = snapshot(fnum);
    if (!before)
        return false;
    // The snapshot's file name is parsed, matching the parse done when the state was saved.
    const TagAssignments items = FillTagValues::parse(task.valueAt(0), before->getField(MP3FieldCode::Filename));
    bool written = false;
    for (const TagAssignment& item : items) {
        const MP3FieldCode code = item.first;
        if (!modeHolds(code))
            continue;
        if (task.m_overwriteOnlyBlank && !before->getFieldOfTag(code, taskMode()).empty())
            continue;
        wxString value;
        if (!FillTagValues::finalValue(task, code, item.second, &value))
            continue; // refused: the field keeps its value
        // The pieces of a name are text, not patterns: a "%" in them stays.
        if (m_changer->writeValue(fnum, code, value, m_tagMode, FilesChanger::Expansion::None))
            written = true;
    }
    // True when at least one field was written, so fileChanged is called only then.
    return written;
}
