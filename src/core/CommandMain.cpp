/*
 * Commands that start other work rather than editing cells themselves. They build a file selection
 * and submit an undoable command to UndoHistory, prepare rows for the album look-up dialog, open
 * the manual or a web address, or switch processor pages. Selections come from FileTable or the
 * grid, are owned by a unique_ptr here and are freed once submit or the dialog call returns. Most
 * execute methods return true even when they did nothing.
 */
#include "core/CommandMain.h"

#include "core/CommandDialogs.h"
#include "core/CommandTag.h"
#include "core/CommandTask.h"
#include "core/FileGrid.h"
#include "core/FileTable.h"
#include "core/Launcher.h"
#include "core/ProcessorPages.h"
#include "core/ShellServices.h"
#include "core/UndoHistory.h"
#include "core/WaitProgress.h"

#include <wx/app.h>
#include <wx/filename.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The selected rows with the table's wait settings, else every row.
SelFnums* selectedOrAll(FileTable& table)
{
    // Ownership of the returned selection passes to the caller; an empty selection is deleted
    // before falling back to all rows.
    SelFnums* sel = table.createSelFnums(-1, -1, WaitProcessing, nullptr);
    if (sel && !sel->isEmpty())
        return sel;
    delete sel;
    return table.createSelAllFnums(500, 100, WaitProcessing, nullptr);
}

// Runs a task command over the selected rows (or all) and hands it to the
// undo history, whatever it changed: the user asked for the task.
template <class TaskCommand, class TaskType>
bool applyTask(TaskType* task)
{
    FileTable* table = FileTable::Instance();
    // A null task has nothing to run; without a table the task is deleted here.
    if (!task)
        return true;
    if (!table) {
        delete task;
        return true;
    }
    std::unique_ptr<SelFnums> sel(selectedOrAll(*table));
    // sel is freed when applyTask returns, right after submit, so the selection object itself
    // lives only until then.
    UndoHistory::Instance()->submit(std::make_unique<TaskCommand>(task, sel.get()));
    return true;
}

} // namespace

// ---------------------------------------------------------------- launchers

CommandTagSyncApply::CommandTagSyncApply(TagSyncWay way, bool onlyBlank, bool allFiles)
    : m_way(way), m_onlyBlank(onlyBlank), m_allFiles(allFiles)
{
}

bool CommandTagSyncApply::execute()
{
    FileTable* table = FileTable::Instance();
    if (!table)
        return true;
    std::unique_ptr<SelFnums> sel(m_allFiles ? table->createSelAllFnums(500, 100, WaitProcessing, nullptr)
                                             : table->createSelFnums(500, 100, WaitProcessing, nullptr));
    // With nothing selected no command is submitted and the history is untouched.
    if (!sel || sel->isEmpty())
        return true;
    UndoHistory::Instance()->submit(std::make_unique<CommandTagSync>(sel.get(), m_way, m_onlyBlank));
    return true;
}

bool CommandTaskEditorApply::execute()
{
    return applyTask<CommandTaskEditor>(m_task);
}

bool CommandTaskRenameApply::execute()
{
    return applyTask<CommandTaskRename>(m_task);
}

bool CommandTaskFillTagApply::execute()
{
    return applyTask<CommandTaskFillTag>(m_task);
}

// ---------------------------------------------------------------- album look-up

namespace {

class CollectRows : public RowFunctor {
public:
    std::vector<std::int32_t> rows;
    // Collects rows in visit order; duplicates are removed afterwards.
    void operator()(std::int32_t row) override { rows.push_back(row); }
};

} // namespace

bool CommandTagFreedb::execute()
{
    if (!m_grid)
        return true;
    CollectRows collect;
    {
        std::unique_ptr<SelRows> selected(m_grid->createSelRows());
        if (selected)
            selected->foreachRow(collect);
    }
    std::vector<std::int32_t>& rows = collect.rows;
    // Example: rows 7, 2, 7 become 2, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) {
        // With no selection, the first DefaultRows rows are used, or fewer if the table is
        // shorter; above MaxRows, only the lowest MaxRows rows are kept after the sort.
        for (int row = 0; row < std::min(DefaultRows, m_grid->rowCount()); ++row)
            rows.push_back(row);
    } else if (int(rows.size()) > MaxRows) {
        rows.resize(MaxRows);
    }
    // The table shows exactly the rows the look-up works on.
    m_grid->clearSelection();
    for (std::int32_t row : rows)
        m_grid->selectRow(row);

    // The selection is read back from the grid after reselecting, so it holds exactly the rows
    // chosen above.
    std::unique_ptr<SelFnums> sel(m_grid->createSelFnums(-1, -1, WaitProcessing, nullptr));
    if (sel)
        CommandDialogs::Instance()->showAlbumLookup(*sel);
    return true;
}

// ---------------------------------------------------------------- help, about, web

const char* const CommandHelp::ManualName = "MivoltManual.html";

wxString CommandHelp::ManualPath(const wxString& folder)
{
    // Beside the program in a build folder; in share/mivolt beside the bin
    // folder of an installed program.
    const wxFileName beside(folder, ManualName);
    // Tries the program folder first, then share/mivolt one level above it, made absolute; if
    // neither exists, the first path is returned and execute reports it as missing.
    if (beside.FileExists())
        return beside.GetFullPath();
    wxFileName installed(folder + "/../share/mivolt", ManualName);
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (installed.FileExists())
        return installed.GetFullPath();
    return beside.GetFullPath();
}

bool CommandHelp::execute()
{
    const wxString path = ManualPath(m_folder);
    if (!wxFileName::FileExists(path)) {
        ShellServices::Instance()->showErrorBox("The help file was not found.", "Error");
        return false;
    }
    Launcher::Instance()->openFile(path, "html");
    return true;
}

AboutInfo CommandAbout::Info()
{
    AboutInfo info;
    // The console application class: the model does not link the GUI one.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    // Falls back to a fixed name when no application object exists.
    info.name = app ? app->GetAppName() : wxString("Mivolt");
    // Example: VersionMajor 2 and VersionMinor 5 give "2.5".
    info.version = wxString::Format("%d.%d", VersionMajor, VersionMinor);
    info.description = "\nThis program is created to edit tags in MP3 files.";
    info.iconName = "zub_48.png";
    return info;
}

bool CommandAbout::execute()
{
    CommandDialogs::Instance()->showAbout(Info());
    return true;
}

bool GoUrlCommand::execute()
{
    // Spaces are trimmed from both ends; an empty or non-web address opens nothing and returns
    // false.
    const wxString url = wxString(m_url).Trim(true).Trim(false);
    if (url.empty())
        return false;
    if (!Launcher::IsWebAddress(url)) {
        ShellServices::Instance()->showError(wxString::Format("Only web addresses (http, https) are opened: %s", url));
        return false;
    }
    // Returns the launcher's result.
    return Launcher::Instance()->openUrl(url);
}

// ---------------------------------------------------------------- table and pages

bool ViewEncodingCommand::execute()
{
    // Only redraws the table; no file data changes.
    if (FileTable* table = FileTable::Instance())
        table->refreshAll();
    return true;
}

bool CommandApply::execute()
{
    // A disabled command does nothing but still returns true.
    if (ProcessorPages::IsCommandEnabled(ProcessorPages::ApplyId))
        ProcessorPages::Instance()->applyPage(ProcessorPages::Instance()->activePage());
    return true;
}

namespace {

bool showPage(int id)
{
    // Returns true whether or not the page was enabled.
    if (ProcessorPages::IsCommandEnabled(id))
        ProcessorPages::Instance()->showPage(id);
    return true;
}

} // namespace

bool CommandShowEditorWindow::execute()
{
    return showPage(ProcessorPages::EditorPageId);
}

bool CommandShowRenameWindow::execute()
{
    return showPage(ProcessorPages::RenamePageId);
}

bool CommandShowFillTagWindow::execute()
{
    return showPage(ProcessorPages::FillTagPageId);
}
