#pragma once

#include "core/CommandGrid.h"
#include "core/RenameNamer.h"
#include "core/Selection.h"
#include "core/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

class MP3File;

// Runs a task of one of the processor pages (Editor, Rename files, Tags by
// filenames) over the selected files. For each file the fields the task will
// write are saved first, then the task is applied; undo is that of the grid
// commands (the saved values and modified flags go back), redo applies the
// task again to every file that has a saved state.
//
// Patterns are expanded against a copy of the file's tags taken before the
// file changes, so a task that swaps two fields reads both old values. A
// value that validation refuses is not stored: its field keeps its value.
// The first run reports what it left out in one warning.
class CommandTask : public CommandGrid, public FnumFunctor {
public:
    // Takes the task over.
    CommandTask(Task* task, SelFnums* sel);

    bool execute() override;
    void redo() override;

    using CommandGrid::operator();
    void operator()(std::int32_t fnum) override;

    const Task& task() const { return *m_task; }

protected:
    // The grid's whole-selection form stays reachable beside the per-file one.
    using CommandGrid::saveState;
    // Records the fields the task will write.
    virtual void saveState(std::int32_t fnum) = 0;
    // True when something was written.
    virtual bool applyTaskToRow(std::int32_t fnum) = 0;
    MemSize ownMemSize() const override;

    // The mode whose tags the task reads.
    virtual TagMode taskMode() const = 0;
    // The file's properties and its tags of the task's mode, in a file object
    // of that mode; null when there is no such file.
    std::unique_ptr<MP3File> snapshot(std::int32_t fnum) const;
    // Whether the task's mode has a place for the field.
    bool modeHolds(MP3FieldCode code) const;
    // A new state for the file with its modified flag and which tags exist.
    FileState newState(std::int32_t fnum, std::size_t reserve) const;

    std::shared_ptr<Task> m_task;
    SelFnums* m_sel;
    // True during the first run, whose refused values are reported.
    bool m_executing = false;
};

// Writes the Editor page's values (patterns) into their fields. A value that
// a tag refuses (validation empties it, the ID3v1 charset lacks one of its
// characters, or it is longer than the ID3v1 side holds) is not stored in
// that tag, never emptied or cut; the first execute reports every refused
// file and field in one warning.
class CommandTaskEditor : public CommandTask {
public:
    CommandTaskEditor(TaskEditor* task, SelFnums* sel);

protected:
    void saveState(std::int32_t fnum) override;
    bool applyTaskToRow(std::int32_t fnum) override;
    TagMode taskMode() const override { return editor().m_tagMode; }

private:
    const TaskEditor& editor() const { return static_cast<const TaskEditor&>(*m_task); }
    // Whether the ID3v1 tag the task writes cannot hold the value as it is:
    // a character its charset lacks, or more text than it has room for.
    bool id3v1Refuses(const MP3File& file, MP3FieldCode code, const wxString& value) const;
    // Notes a value of the file that a tag did not take.
    void noteRefused(std::int32_t fnum, MP3FieldCode code, const wxString& value, bool id3v1Only);
};

// Gives each file the name its pattern makes of its values (RenameNamer: the
// rename page's preview shows the same name). A file whose must-not-be-blank
// field is empty keeps its name and has no state; one whose new name would be
// empty, only the extension, "." or ".." keeps its name too. A name never
// leaves the folder and never takes another file's place.
class CommandTaskRename : public CommandTask {
public:
    CommandTaskRename(TaskRename* task, SelFnums* sel);

    bool execute() override;
    void redo() override;

protected:
    void saveState(std::int32_t fnum) override;
    bool applyTaskToRow(std::int32_t fnum) override;
    TagMode taskMode() const override { return rename().m_tagMode; }

private:
    const TaskRename& rename() const { return static_cast<const TaskRename&>(*m_task); }
    // Whether a must-not-be-blank field of the file is empty.
    bool hasBlank(const MP3File& file) const;

    RenameNamer m_namer;
};

// Splits each file name by the pattern and writes the pieces into the fields
// the pattern names.
class CommandTaskFillTag : public CommandTask {
public:
    CommandTaskFillTag(TaskFillTag* task, SelFnums* sel);

protected:
    void saveState(std::int32_t fnum) override;
    bool applyTaskToRow(std::int32_t fnum) override;
    TagMode taskMode() const override { return fill().m_tagMode; }

private:
    const TaskFillTag& fill() const { return static_cast<const TaskFillTag&>(*m_task); }
};
