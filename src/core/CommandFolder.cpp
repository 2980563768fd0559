/*
 * Commands that load a folder into the collection, save the selected or all modified files, and
 * reload selected files from disk. CommandSaveFile walks the selection as a functor and queues
 * each file into a SaveBatch, whose callback reports each result by queue index.
 * CommandSaveAllFiles::store instead queues every modified table row itself. Both enter the
 * collection's folder through CurrentDirGuard for the whole batch, show a wait dialog whose Stop
 * ends the queuing, and collect errors in SaveFailures, which are reported once at the end. A
 * successful save removes that file's undo states.
 */
#include "core/CommandFolder.h"

#include "core/CurrentDirGuard.h"
#include "core/CurrentFileHub.h"
#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ShellServices.h"
#include "core/UndoHistory.h"
#include "core/WaitDialogUsing.h"
#include "tags/FileNameConv.h"
#include "tags/MP3File.h"
#include "tags/SaveBatch.h"

#include <wx/debug.h>
#include <wx/log.h>

namespace {

// Display form of the collection's stored path for a file number, used in every failure message
// below.
wxString shownPath(std::int32_t fnum)
{
    return FileNameConv::Display(FilesCollection::Instance()->filePath(fnum));
}

// The selected files, else the cursor row's file.
SelFnums* selectionOrCursor(FileTable& table, SelFnums* selected)
{
    // Takes ownership of selected: a null or empty selection is deleted here, and the caller owns
    // whichever pointer comes back.
    if (selected && !selected->isEmpty())
        return selected;
    delete selected;
    return table.createSelCurFnum();
}

} // namespace

// ---------------------------------------------------------------- load

CommandFillCollection::CommandFillCollection(const wxString& path, bool subfolders)
    : m_path(path), m_subfolders(subfolders)
{
}

bool CommandFillCollection::execute()
{
    ShellServices* shell = ShellServices::Instance();
    // The focus is noted before the table is cleared and given back after the reload.
    const int focused = shell->focusedWindowId();
    // Nothing of the old folder can be restored once it is gone.
    UndoHistory::Instance()->clear();

    FileTable* table = FileTable::Instance();
    if (table) {
        const bool hadRows = table->clearTable();
        table->resetSort();
        // safeYield runs only when clearTable reports that rows were removed.
        if (hadRows)
            shell->safeYield();
    }

    // The table is rebuilt only when loadFolder succeeds; on failure it stays empty, with the undo
    // history already cleared.
    if (FilesCollection::Instance()->loadFolder(m_path, m_subfolders) && table) {
        table->resetRows();
        table->reloadTable(0);
        table->resetSort();
    }

    // What the reading threads logged waits for the log's flush, which the
    // window's log gets at its next idle time: that may be the user's next
    // action. The errors found while loading are shown now.
    wxLog::FlushActive();

    shell->restoreFocus(focused);
    // Always returns true, whether or not the folder loaded.
    return true;
}

// ---------------------------------------------------------------- save

CommandSaveFile::CommandSaveFile() = default;
CommandSaveFile::~CommandSaveFile() = default;

bool CommandSaveFile::execute()
{
    // Reset first, so every early return reports that nothing was saved.
    m_savedAny = false;
    FileTable* table = FileTable::Instance();
    if (!table || table->rowCount() == 0)
        return false;
    table->endEdit();

    // With no selection the cursor row's file is saved; the selection is owned here and freed once
    // the batch is done.
    std::unique_ptr<SelFnums> sel(selectionOrCursor(*table, table->createSelFnumsWithoutWait()));
    if (!sel)
        return false;
    const int n = sel->size();
    // All per-run state is reset, so the same command object can execute again; m_fnums and
    // m_paths run parallel to the batch's queue indexes.
    m_count = 0;
    m_cancelled = false;
    m_failures = SaveFailures();
    m_fnums.clear();
    m_paths.clear();

    // The dialog appears at once only when n exceeds ShowAtOnceAbove; counted() advances it once
    // per file.
    m_wait = std::make_unique<WaitDialogUsing>(WaitSaving, n > ShowAtOnceAbove, n, 1, true);
    m_wait->start();
    {
        // The working directory stays the collection's folder until cwd leaves scope, which is
        // after finish has written every queued file.
        const CurrentDirGuard cwd(FilesCollection::Instance()->folderPath());
        // When the folder cannot be entered, operator() queues no file and records each one as a
        // failure.
        m_folderEntered = cwd.ok();
        // Both callbacks capture this; the batch is reset inside this scope, so they cannot run
        // after execute moves on.
        m_batch = std::make_unique<SaveBatch>(
            [this](std::size_t index, bool saved) { saveEnded(index, saved); },
            [this](std::size_t index, const std::function<void()>& step) { m_failures.during(index, step); });
        sel->foreachFnum(*this);
        m_batch->finish();
        m_batch.reset();
    }
    m_wait->finish();
    m_wait.reset();
    sel.reset();

    // Failures are reported only after the wait dialog has closed.
    m_failures.report();
    return m_savedAny;
}

void CommandSaveFile::operator()(std::int32_t fnum)
{
    // After a Stop the rest of the selection is skipped, and those files stay unsaved.
    if (m_cancelled)
        return;
    MP3File* file = m_folderEntered ? FilesChanger::Instance()->file(fnum) : nullptr;
    if (!file) {
        // In its turn, behind the files already waiting.
        m_batch->finish();
        // The step given here always reports false, so this path is recorded as not saved; it is
        // still counted, so the dialog keeps pace with the selection.
        m_failures.run(shownPath(fnum), [] { return false; });
        counted();
        return;
    }
    // A file's position in m_fnums and m_paths equals the batch index that saveEnded later
    // receives, so these pushes must stay in step with add.
    m_fnums.push_back(fnum);
    m_paths.push_back(shownPath(fnum));
    m_batch->add(*file);
    counted();
}

void CommandSaveFile::saveEnded(std::size_t index, bool saved)
{
    // index is the file's queue position; m_fnums[index] and m_paths[index] were pushed together
    // with it.
    const std::int32_t fnum = m_fnums[index];
    m_failures.ended(index, m_paths[index], saved);
    if (saved) {
        // Only a saved file is announced and loses its undo states; a failed one keeps its edits
        // and its history.
        FilesChanger::Instance()->fileModified(fnum);
        UndoHistory::Instance()->removeState(fnum, true);
        m_savedAny = true;
    }
}

void CommandSaveFile::counted()
{
    // A file counts once it is prepared: after a Stop, the files counted are
    // written, no other.
    ++m_count;
    // When advance returns false the user stopped, and m_cancelled makes later operator() calls
    // return at once. Example: with 10 files and a Stop at the 4th, files 1 to 4 are queued and
    // written, 5 to 10 are not.
    if (m_wait && !m_wait->advance(m_count))
        m_cancelled = true;
}

// ---------------------------------------------------------------- save all

bool CommandSaveAllFiles::execute()
{
    FileTable* table = FileTable::Instance();
    FilesCollection* fc = FilesCollection::Instance();
    if (table)
        table->endEdit();
    // endEdit runs before this check, so an open edit is ended even when nothing is saved.
    if (!table || fc->count() == 0)
        return false;
    ShellServices* shell = ShellServices::Instance();
    const int focused = shell->focusedWindowId();

    // Rows removed from the table take their edits with them.
    for (std::int32_t fnum = 0; fnum < fc->count(); ++fnum)
        if (table->rowOf(fnum) == -1)
            fc->file(fnum)->setModified(false);

    m_failures = SaveFailures();
    // store() returns true only when every modified file in the table was saved.
    const bool all = store();

    table->refreshAll();
    CurrentFileHub::Instance()->refreshSignal();
    UndoHistory* history = UndoHistory::Instance();
    // A complete save clears the whole undo history; otherwise only removeState(-1, false) is
    // called.
    if (all)
        history->clear();
    else
        history->removeState(-1, false);
    m_failures.report();

    shell->restoreFocus(focused);
    // Returns true even when some files failed; those are listed by the report.
    return true;
}

bool CommandSaveAllFiles::store()
{
    FileTable* table = FileTable::Instance();
    // A missing table or a negative row count saves nothing and returns false.
    wxCHECK_MSG(table, false, "FilesTableCtrl::Instance()");
    table->endEdit();
    FilesCollection* fc = FilesCollection::Instance();
    const int rowsCnt = table->rowCount();
    wxCHECK_MSG(rowsCnt >= 0, false, "rowsCnt >= 0");

    // Null for rows whose file is absent or unmodified; every loop below uses it, so the same rows
    // are counted, queued and checked again.
    auto modifiedAt = [&](int row) -> MP3File* {
        MP3File* file = fc->file(table->fnumOfRow(row));
        return file && file->isModified() ? file : nullptr;
    };

    const CurrentDirGuard cwd(fc->folderPath());
    // If the folder cannot be entered, each modified row gets its own failure message and nothing
    // is written.
    if (!cwd.ok()) {
        for (int row = 0; row < rowsCnt; ++row)
            if (modifiedAt(row))
                m_failures.add(shownPath(table->fnumOfRow(row)),
                               wxString::Format("'%s' : its folder '%s' cannot be entered.",
                                                shownPath(table->fnumOfRow(row)),
                                                FileNameConv::Display(fc->folderPath())));
        return false;
    }

    // A first pass counts the files to write, giving the dialog its total; with none, store
    // succeeds without showing it.
    int n = 0;
    for (int row = 0; row < rowsCnt; ++row)
        if (modifiedAt(row))
            ++n;
    if (n == 0)
        return true;

    WaitDialogUsing wait(WaitSaving, n > CommandSaveFile::ShowAtOnceAbove, n, 1, false);
    wait.start();
    bool result = true;
    int j = 0;
    int row = 0;
    bool stopped = false;
    {
        // Straight to the files: the table is redrawn once at the end.
        std::vector<wxString> paths;
        // paths is declared before batch, so it outlives the batch and the callback can index it
        // by queue position; any unsaved file sets result to false.
        SaveBatch batch(
            [&](std::size_t index, bool saved) {
                m_failures.ended(index, paths[index], saved);
                if (!saved)
                    result = false;
            },
            [this](std::size_t index, const std::function<void()>& step) { m_failures.during(index, step); });
        for (; row < rowsCnt; ++row) {
            MP3File* file = modifiedAt(row);
            if (!file)
                continue;
            paths.push_back(shownPath(table->fnumOfRow(row)));
            batch.add(*file);
            // A file counts once it is prepared: after a Stop, the files
            // counted are written, no other.
            ++j;
            // Stop is checked after the file is queued, so the file just counted is still written
            // by finish.
            if (!wait.advance(j)) {
                stopped = true;
                break;
            }
        }
        batch.finish();
    }
    wait.finish();

    // What the Stop left unsaved.
    if (stopped)
        for (row = 0; row < rowsCnt && result; ++row)
            if (modifiedAt(row))
                result = false;
    // Example: 5 modified files and a Stop after 2 leave 3 files still modified, so result is
    // false and execute keeps the undo history.
    return result;
}

// ---------------------------------------------------------------- rescan

bool CommandRescanFiles::execute()
{
    // Reset first: execute returns true only if at least one file was reloaded.
    m_reloadedAny = false;
    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // With no selection, the cursor row's file is reloaded.
    std::unique_ptr<SelFnums> sel(selectionOrCursor(*table, table->createSelFnums(-1, -1, WaitProcessing, nullptr)));
    if (sel)
        sel->foreachFnum(*this);
    return m_reloadedAny;
}

void CommandRescanFiles::operator()(std::int32_t fnum)
{
    // endEdit runs once for every file, before its reload.
    if (FileTable* table = FileTable::Instance())
        table->endEdit();
    FilesChanger* changer = FilesChanger::Instance();
    wxCHECK_RET(fnum >= 0 && fnum < FilesCollection::Instance()->count(), "fnum >= 0 && fnum < (int)m_fc.count()");
    // A failed reload leaves the file, its undo states and m_reloadedAny untouched.
    if (!changer->reload(fnum))
        return;
    changer->fileReloaded(fnum);
    // As after a save, the reloaded file's undo states are removed.
    UndoHistory::Instance()->removeState(fnum, true);
    m_reloadedAny = true;
}
