#pragma once

#include "core/Command.h"
#include "core/SaveFailures.h"
#include "core/Selection.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SaveBatch;
class WaitDialogUsing;

// Loading a folder, saving and re-reading files. None of them can be undone,
// but each leaves the undo history consistent with the files: a load empties
// it, and a saved or re-read file can no longer be restored, so its states
// leave it. The main window builds each on the stack and runs execute once.
//
// A save that leaves files unsaved tells the user which and why, in one
// message; those files keep their changes and their undo states.

// Loads a folder, with its subfolders when asked, into a new table. True even
// when the folder could not be loaded: the table then stays empty.
class CommandFillCollection : public CommandWithoutUndo {
public:
    CommandFillCollection(const wxString& path, bool subfolders);
    bool execute() override;

private:
    wxString m_path;
    bool m_subfolders;
};

// Saves the selected files, or the cursor row's file when none is selected.
// True when at least one was saved; a file that was not modified counts as
// saved.
class CommandSaveFile : public CommandWithoutUndo, public FnumFunctor {
public:
    CommandSaveFile();
    ~CommandSaveFile() override;
    bool execute() override;
    void operator()(std::int32_t fnum) override;

    // Above this many files the wait display shows at once.
    static constexpr int ShowAtOnceAbove = 15;

private:
    // The save of the file numbered index (in the order of the selection)
    // ended.
    void saveEnded(std::size_t index, bool saved);
    // One more file done, or handed to the batch.
    void counted();

    bool m_savedAny = false;
    std::unique_ptr<WaitDialogUsing> m_wait;
    std::unique_ptr<SaveBatch> m_batch;
    bool m_folderEntered = false;
    std::vector<std::int32_t> m_fnums;
    std::vector<wxString> m_paths;
    std::int32_t m_count = 0;
    bool m_cancelled = false;
    SaveFailures m_failures;
};

// Saves every modified file the table shows, in row order. The edits of files
// removed from the table are dropped, not written. True unless there is no
// folder.
class CommandSaveAllFiles : public CommandWithoutUndo {
public:
    bool execute() override;
    // The saving loop: true when every modified shown file was saved.
    bool store();

private:
    SaveFailures m_failures;
};

// Reads the selected files (or the cursor row's) from disk again. True when
// at least one was read.
class CommandRescanFiles : public CommandWithoutUndo, public FnumFunctor {
public:
    bool execute() override;
    void operator()(std::int32_t fnum) override;

private:
    bool m_reloadedAny = false;
};
