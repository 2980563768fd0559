/*
 * The main window: builds the docking panes, menu, toolbar and status bar, wires the editing
 * core's singletons and services to them, and routes every menu and toolbar command to a command
 * object, the grid, a pane or a dialog. Construction runs createCoreState, then the panes, then
 * connectSignals. Destruction runs in reverse: signals are cut first, then the panes go, then the
 * singletons. The modified state lives in three places kept in step by hand: the title marker, the
 * save tools, and FilesCollection::hasModified(). askToSaveChanges and checkModified reconcile
 * them before a folder change, a close, a save or an undo. The file-level s_forwardedEvent and the
 * m_paneClosed flag carry state between handler calls.
 */
#include "app/VarlowFrame.h"

#include "app/AppCommandDialogs.h"
#include "app/DesktopLauncher.h"
#include "app/DirTreeCtrl.h"
#include "app/FindReplaceDialog.h"
#include "app/FrameShellServices.h"
#include "app/Menu.h"
#include "app/MenuIds.h"
#include "app/ProcessorPanes.h"
#include "app/ResourceImages.h"
#include "app/TagSyncDialog.h"
#include "app/VarlowFrameAccessories.h"
#include "app/WaitDialog.h"
#include "app/WxImageDecoder.h"
#include "core/CommandDialogs.h"
#include "core/CommandFolder.h"
#include "core/CommandMain.h"
#include "core/CommandPlaylist.h"
#include "core/CommandWeb.h"
#include "core/CoverCommand.h"
#include "core/CurrentFileHub.h"
#include "core/FieldService.h"
#include "core/FileGrid.h"
#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Patterns.h"
#include "core/ProcessorPages.h"
#include "core/TagModeHolder.h"
#include "core/TempPlaylistFiles.h"
#include "core/UndoHistory.h"
#include "core/WaitProgress.h"
#include "core/LaunchLinks.h"
#include "core/Launcher.h"
#include "core/LyricsCommand.h"
#include "core/ViewCharsetHolder.h"
#include "filetable/FTColumnHeader.h"
#include "web/WebCaches.h"
#include "web/ui/FreedbDialog.h"
#include "filetable/FTGrid.h"
#include "filetable/FTGridSortController.h"
#include "filetable/FilesTableCtrl.h"
#include "filetable/GridSel.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// The edit command being handed to the focused control, while that lasts:
// the control passes what it does not handle back up to the frame, which
// must not hand it down again.
wxCommandEvent* s_forwardedEvent = nullptr;

// A cell being edited is committed before a command works on the files.
void endTableEdit()
{
    // With no table instance there is nothing to commit.
    if (FileTable* table = FileTable::Instance())
        table->endEdit();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VarlowFrame, wxFrame)
    EVT_MENU(wxID_EXIT, VarlowFrame::OnExit)
    EVT_MENU(wxID_ABOUT, VarlowFrame::OnAbout)
    EVT_MENU(ID_Menu_Help, VarlowFrame::OnHelp)
    EVT_MENU(ID_Menu_RescanFolder, VarlowFrame::OnRescanFolder)
    EVT_MENU(ID_Menu_Undo, VarlowFrame::OnUndo)
    EVT_MENU(ID_Menu_Redo, VarlowFrame::OnRedo)
    EVT_MENU(wxID_SAVE, VarlowFrame::OnSave)
    EVT_MENU(ID_Menu_RescanFiles, VarlowFrame::OnRescanFiles)
    EVT_MENU(ID_Menu_SaveAll, VarlowFrame::OnSaveAll)
    EVT_MENU(ID_Menu_FoldersWindow, VarlowFrame::OnShowPane)
    EVT_MENU(ID_Menu_ProcessorWindow, VarlowFrame::OnShowPane)
    EVT_MENU(ID_Menu_PatternsPrompt, VarlowFrame::OnShowPane)
    EVT_MENU(ID_Menu_Columns, VarlowFrame::OnCustomizeColumns)
    EVT_MENU(ID_Menu_TagFromWeb, VarlowFrame::OnTagFromWeb)
    EVT_MENU(ID_Menu_AlbumFromWeb, VarlowFrame::OnAlbumFromWeb)
    EVT_MENU(ID_Menu_SyncTags, VarlowFrame::OnSyncTags)
    EVT_MENU(ID_Menu_OpenFolder, VarlowFrame::OnOpenFolder)
    EVT_MENU(wxID_FIND, VarlowFrame::OnFind)
    EVT_MENU(ID_Menu_FindNext, VarlowFrame::OnFindNext)
    EVT_MENU(ID_Menu_FindPrevious, VarlowFrame::OnFindPrevious)
    EVT_MENU(wxID_REPLACE, VarlowFrame::OnReplace)
    EVT_MENU(ID_Menu_ReplaceImmediately, VarlowFrame::OnReplaceImmediately)
    EVT_MENU(ID_Menu_PlayFiles, VarlowFrame::PlayFilesHandler)
    EVT_MENU(ID_Menu_UnselectAll, VarlowFrame::OnUnselectAll)
    EVT_MENU(wxID_SELECTALL, VarlowFrame::OnSelectAll)
    EVT_MENU(ID_Menu_RowNumber, VarlowFrame::OnGridCommand)
    EVT_MENU(ID_Menu_RelNumber, VarlowFrame::OnGridCommand)
    EVT_MENU(ID_Menu_RowUp, VarlowFrame::OnGridCommand)
    EVT_MENU(ID_Menu_RowDown, VarlowFrame::OnGridCommand)
    EVT_MENU(ID_Menu_DeleteRows, VarlowFrame::OnGridCommand)
    EVT_MENU(wxID_CUT, VarlowFrame::OnEditCommand)
    EVT_MENU(wxID_COPY, VarlowFrame::OnEditCommand)
    EVT_MENU(wxID_PASTE, VarlowFrame::OnEditCommand)
    EVT_MENU(wxID_CLEAR, VarlowFrame::OnEditCommand)
    EVT_MENU(ID_Menu_SortAsc, VarlowFrame::OnSort)
    EVT_MENU(ID_Menu_SortDesc, VarlowFrame::OnSort)
    EVT_MENU(ID_Menu_Playlist, VarlowFrame::OnCreatePlaylist)
    EVT_MENU(ID_Menu_PlaylistByDefault, VarlowFrame::OnPlaylistByDefault)
    EVT_MENU_RANGE(ID_Menu_ColMin, ID_Menu_ColMax, VarlowFrame::OnSort)
    EVT_MENU_RANGE(ID_Menu_TagWindow, ID_Menu_FillTagWindow, VarlowFrame::OnShowPage)
    EVT_MENU_RANGE(ID_Menu_Tag2, ID_Menu_Tag4, VarlowFrame::OnTagPane)
    EVT_MENU_RANGE(ID_Menu_CutTag, ID_Menu_PasteTag, VarlowFrame::OnGridCommand)
    EVT_MENU_RANGE(ID_Menu_CaseUpper, ID_Menu_CaseAllWords, VarlowFrame::OnEditCommand)
    EVT_MENU_RANGE(ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, VarlowFrame::OnEditCommand)
    EVT_MENU_RANGE(ID_Menu_Enc_Recent1, ID_Menu_Enc_Default, VarlowFrame::OnViewEncoding)
    EVT_MENU_RANGE(ID_Menu_Enc_Min, ID_Menu_Enc_Max, VarlowFrame::OnViewEncoding)
    EVT_MENU_RANGE(ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, VarlowFrame::OnGridCommand)
    EVT_MENU_RANGE(ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, VarlowFrame::OnGridCommand)
    EVT_MENU_RANGE(ID_Menu_TagModeGeneral, ID_Menu_TagModeId3v2, VarlowFrame::OnTagMode)
    EVT_MENU_RANGE(ID_Menu_ArtAddAll, ID_Menu_ArtWebAll, VarlowFrame::OnArtBatch)
    EVT_MENU_RANGE(ID_Menu_LyricsWebAll, ID_Menu_LyricsDeleteAll, VarlowFrame::OnLyricsBatch)
    EVT_CLOSE(VarlowFrame::OnClose)
    EVT_IDLE(VarlowFrame::OnIdle)
    EVT_UPDATE_UI(ID_Menu_Undo, VarlowFrame::OnUpdateUndo)
    EVT_UPDATE_UI(ID_Menu_Redo, VarlowFrame::OnUpdateRedo)
    EVT_UPDATE_UI(ID_Menu_PatternsPrompt, VarlowFrame::OnUpdatePane)
    EVT_UPDATE_UI(ID_Menu_FoldersWindow, VarlowFrame::OnUpdatePane)
    EVT_UPDATE_UI(ID_Menu_ProcessorWindow, VarlowFrame::OnUpdatePane)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The free area of the display the window opens on.
wxSize displayClientArea()
{
    // The display holding the screen's origin; if none holds it, display 0 is used.
    const int index = wxDisplay::GetFromPoint(wxPoint(0, 0));
    return wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea().GetSize();
}

} // namespace

// Each side is 90 per cent of the free area, raised to the start size, capped at the area, then
// raised to the minimum. For an area of 1920 the 90 per cent is 1728; a start above that is taken
// instead but never past 1920, and the minimum wins over everything, even over an area smaller
// than it.
wxSize VarlowFrame::FirstSize(const wxSize& clientArea)
{
    auto fit = [](int area, int start, int minimum) {
        return std::max(minimum, std::min(area, std::max(start, area * 9 / 10)));
    };
    return wxSize(fit(clientArea.x, StartWidth, MinWidth), fit(clientArea.y, StartHeight, MinHeight));
}

VarlowFrame::VarlowFrame(const wxString& title, const wxString& appDir)
    // A size of its own until the window manager maximises it: the panes are
    // laid out before that, and a toolkit's default size would squeeze them.
    // It is also the size a window manager that does not maximise leaves.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, FirstSize(displayClientArea()),
              wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL | wxBORDER_THEME, "frame")
    , m_auiManager(this)
    , m_menu(this)
    , m_toolBar(CreateMainToolBar(this))
    , m_statusBar(CreateMainStatusBar(this))
    , m_titleMarker(this)
    , m_appDir(appDir)
{
    wxToolTip::Enable(true);
    // An icon that fails to load leaves the frame without one of its own.
    const wxBitmap icon = LoadPngResource("zub_16.png");
    if (icon.IsOk()) {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(icon);
        SetIcon(frameIcon);
    }
    // The same floor FirstSize applies, so the opening size is never below it.
    SetMinSize(wxSize(MinWidth, MinHeight));
    Maximize();

    // Runs before any pane is created, so the services and singletons it installs already exist
    // when the panes are built.
    createCoreState();

    // The panes are named, created and added to the manager before update() lays them out;
    // fitSideDocks then sizes the side docks to the laid-out panes.
    m_auiManager.initPaneNames();
    m_auiManager.setDockArt();
    m_auiManager.createPanes();
    m_auiManager.addPanes();
    m_auiManager.update();
    m_auiManager.fitSideDocks();
    // filesTable() is used unchecked here, so createPanes must have made the table.
    m_menu.addSortMenu(m_auiManager.filesTable()->m_sortController->menu());
    // The find and replace dialog searches this grid.
    FindReplaceDialog::Instance()->setGrid(grid());

    // Last, because the handlers reach the tree, the table and the status bar built above.
    connectSignals();
}

VarlowFrame::~VarlowFrame()
{
    // Cut first, so that nothing announced while the panes and singletons are torn down reaches
    // this frame's handlers.
    disconnectSignals();
    m_auiManager.destroyPanes();
    m_auiManager.savePerspective();
    m_auiManager.unInit();
    // The singletons go only after the panes are destroyed.
    deleteSingletons();
    // The web answers of this run, kept for the next one.
    WebCaches::SaveAll();
}

void VarlowFrame::createCoreState()
{
    // What the editing core reaches through its own interfaces.
    WxImageDecoder::Install();
    WaitDialog::Install();
    m_shellServices = std::make_unique<FrameShellServices>();
    // A raw pointer to the object this frame owns; deleteSingletons clears it if it is still this
    // one.
    ShellServices::SetInstance(m_shellServices.get());

    ViewCharsetHolder::Instance()->setCharset(wxString());
    ConnectFieldTables();
    ConnectPatternKeywords();
    DesktopLauncher::Install();
    // Kept so that deleteSingletons clears the launcher only if it is still the one installed
    // here.
    m_launcher = Launcher::Instance();
    AppCommandDialogs::Install();
    // Kept for the same test on the command dialogs.
    m_commandDialogs = CommandDialogs::Instance();
    // A file type without an open command: the launcher's desktop default.
    CurrentFileHub::Instance()->setDefaultOpener(
        [](const wxString& path) { Launcher::Instance()->openFile(path, wxString()); });
    // Reached here so the collection exists before the panes and the signal handlers use it.
    FilesCollection::Instance();
}

void VarlowFrame::connectSignals()
{
    Bind(wxEVT_SIZE, &VarlowFrame::OnSize, this);
    Bind(wxEVT_AUI_PANE_CLOSE, &VarlowFrame::OnPaneClose, this);
    // One range covers both the processor page commands and the extra tag panes;
    // tagPanelItemEnabled tells them apart.
    Bind(wxEVT_UPDATE_UI, &VarlowFrame::OnUpdateTagPanelItem, this, ID_Menu_TagWindow, ID_Menu_Tag4);
    // Each connection is kept in a member so that disconnectSignals can cut exactly these.
    m_folderChosen = m_auiManager.dirTree()->connect(
        [this](const wxString& path, bool subfolders) { onFolderChosen(path, subfolders); });
    // The file number lets onChanged test one file instead of the whole collection.
    m_modifiedConnection = FilesChanger::Instance()->changed.connect([this](int fnum) { onChanged(fnum); });
    m_rowsChangedConnection = FilesChanger::Instance()->rowsChanged.connect([this] { onRowsChanged(); });
    FilesTableCtrl* table = m_auiManager.filesTable();
    m_tableEmptyConnection = table->tableEmpty.connect([this](bool empty) { onTableEmpty(empty); });
    m_noColumnsConnection = table->noColumns.connect([this](bool none) { onNoColumns(none); });
    m_charsetConnection =
        ViewCharsetHolder::Instance()->sigCharsetChanged().connect([this] { onViewCharsetChanged(); });
}

void VarlowFrame::disconnectSignals()
{
    // Unbind must repeat Bind's arguments exactly, the identifier range included, or the handler
    // stays bound.
    Unbind(wxEVT_SIZE, &VarlowFrame::OnSize, this);
    Unbind(wxEVT_AUI_PANE_CLOSE, &VarlowFrame::OnPaneClose, this);
    Unbind(wxEVT_UPDATE_UI, &VarlowFrame::OnUpdateTagPanelItem, this, ID_Menu_TagWindow, ID_Menu_Tag4);
    m_folderChosen.disconnect();
    m_modifiedConnection.disconnect();
    m_rowsChangedConnection.disconnect();
    m_tableEmptyConnection.disconnect();
    m_noColumnsConnection.disconnect();
    m_charsetConnection.disconnect();
}

void VarlowFrame::deleteSingletons()
{
    // The dialog singletons go first, then the core state below them.
    WaitDialog::DeleteInstance();
    TagSyncDialog::DeleteInstance();
    FreedbDialog::DeleteInstance();
    FindReplaceDialog::DeleteInstance();
    UndoHistory::Destroy();
    CurrentFileHub::Destroy();
    FilesChanger::Destroy();
    FilesCollection::Destroy();
    DisconnectFieldTables();
    DisconnectPatternKeywords();
    TagModeHolder::Destroy();
    ViewCharsetHolder::Destroy();
    TempPlaylistFiles::Destroy();
    LaunchLinks::Destroy();
    // The windows behind these services are gone.
    if (ShellServices::Instance() == m_shellServices.get())
        ShellServices::SetInstance(nullptr);
    if (Launcher::Instance() == m_launcher)
        Launcher::SetInstance(nullptr);
    if (CommandDialogs::Instance() == m_commandDialogs)
        CommandDialogs::SetInstance(nullptr);
    // A wait display made after this would have no window to belong to.
    WaitProgress::SetProvider(nullptr);
}

bool VarlowFrame::isYielding() const
{
    // True while a nested yield runs inside the active loop; OnClose refuses to close then.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->IsYielding();
}

FTGrid* VarlowFrame::grid() const
{
    FilesTableCtrl* table = m_auiManager.filesTable();
    // Null when the table pane was not created.
    return table ? table->m_grid : nullptr;
}

bool VarlowFrame::tableHasFiles() const
{
    FTGrid* table = grid();
    // Rows alone are not enough: a table with every column hidden counts as having no files, as
    // onNoColumns treats it.
    return table && table->GetNumberRows() > 0 && table->GetNumberCols() > 0;
}

void VarlowFrame::enableSaving(bool enable)
{
    // The toolbar and the menu are switched together so they never disagree.
    m_toolBar->EnableTool(wxID_SAVE, enable);
    m_toolBar->EnableTool(ID_Menu_SaveAll, enable);
    m_menu.enableSaveItems(enable);
}

void VarlowFrame::enableFileCommands(bool enable)
{
    m_menu.enableFileItems(enable);
    EnableFileTools(m_toolBar, enable);
}

// Returns true when the caller may go on. With nothing modified it does so without asking. Save
// runs save-all and returns true only if nothing is left modified. Don't save returns true, and
// the edits are then lost to the caller's action. Cancel, or closing the dialog, returns false.
bool VarlowFrame::askToSaveChanges()
{
    // What is being typed into a cell counts as an edit: it is stored first,
    // so that it is asked about and saved with the others.
    endTableEdit();
    // With no collection, or no modified file, the action goes ahead without a question.
    if (!FilesCollection::Exists() || !FilesCollection::Instance()->hasModified())
        return true;
    wxMessageDialog question(this, "Save changes to the modified files?", GetTitle(),
                             wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
    question.SetYesNoCancelLabels("&Save", "&Don't save", "&Cancel");
    switch (question.ShowModal()) {
    case wxID_YES: {
        CommandSaveAllFiles save;
        save.execute();
        // Clears the mark and the save tools if the save left nothing modified.
        checkModified();
        // Files that could not be saved keep their edits (the save said
        // which): the action must not go on and throw them away.
        return !FilesCollection::Instance()->hasModified();
    }
    case wxID_NO:
        return true;
    // Cancel and the dialog's close button both refuse the action.
    default:
        return false;
    }
}

// One way only: it clears the mark and disables saving once no file is modified, but never sets
// them; onChanged and onTableEmpty do that.
void VarlowFrame::checkModified()
{
    if (FilesCollection::Instance()->hasModified())
        return;
    m_titleMarker.remove();
    enableSaving(false);
}

void VarlowFrame::onFolderChosen(const wxString& path, bool subfolders)
{
    if (!askToSaveChanges()) {
        // The table keeps its folder, and the tree shows it again.
        const wxString loaded = FilesCollection::Instance()->folderPath();
        // An empty folder path means nothing was loaded, and the tree is left where the user
        // clicked.
        if (DirTreeCtrl* tree = m_auiManager.dirTree(); tree && !loaded.empty())
            tree->showFolder(loaded);
        return;
    }
    CommandFillCollection fill(path, subfolders);
    // A fresh load, so the mark and the save tools are reset below.
    fill.execute();
    // File commands need rows and columns both.
    enableFileCommands(tableHasFiles());
    // Field 0 is the status bar's folder field.
    SetStatusText(path, 0);
    UpdateStatusTotals(m_statusBar);
    m_titleMarker.remove();
    enableSaving(false);
}

void VarlowFrame::onModified(bool modified)
{
    // The mark and the save tools follow the same flag.
    m_titleMarker.set(modified);
    enableSaving(modified);
}

void VarlowFrame::onChanged(int fnum)
{
    // A command announces the cells it went through, a value the tag refused
    // (a letter the ID3v1 charset lacks) among them: the mark follows the
    // file announced, the only one that can have become modified (a scan of
    // every file for each cell of a command over thousands would cost their
    // square). Once shown it stays until a save or an undo, which check again.
    if (m_titleMarker.shown())
        return;
    // A number with no file gives null, and nothing changes.
    const MP3File* file = FilesCollection::Instance()->file(fnum);
    if (file && file->isModified())
        onModified(true);
}

void VarlowFrame::onRowsChanged()
{
    // The totals count only the rows shown, so they change with the rows.
    UpdateStatusTotals(m_statusBar);
}

void VarlowFrame::onTableEmpty(bool empty)
{
    enableFileCommands(!empty);
    // Unlike onChanged, this scans the whole collection and may clear the mark as well as set it.
    const bool modified = FilesCollection::Instance()->hasModified();
    enableSaving(modified);
    m_titleMarker.set(modified);
}

void VarlowFrame::onNoColumns(bool noColumns)
{
    // Saving is left as it was.
    enableFileCommands(!noColumns);
}

void VarlowFrame::onViewCharsetChanged()
{
    ViewEncodingCommand refresh;
    refresh.execute();
}

void VarlowFrame::OnClose(wxCloseEvent& event)
{
    // A shown wait dialog means a long command is still running.
    const bool waiting = WaitDialog::Exists() && WaitDialog::Instance()->IsShown();
    // Refused while a command waits, while a nested loop yields, or when the user cancels or a
    // save leaves files modified.
    if (waiting || isYielding() || !askToSaveChanges()) {
        // A forced close cannot be refused; the frame stays all the same.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Skipping lets the framework's default handling destroy the frame.
    event.Skip();
}

void VarlowFrame::OnIdle(wxIdleEvent& event)
{
    int selected = 0;
    // The selection is read only from a grid that has rows; otherwise the status shows 0 selected.
    if (FTGrid* table = grid(); table && table->GetNumberRows() > 0)
        selected = GridSelRows(table).size();
    UpdateStatusSelected(m_statusBar, selected);
    // Set by OnPaneClose; the docks are fitted once, on the first idle after the pane has gone.
    if (m_paneClosed) {
        m_paneClosed = false;
        m_auiManager.fitSideDocks();
    }
    // Skipped so that other idle handlers still run.
    event.Skip();
}

void VarlowFrame::OnSize(wxSizeEvent& event)
{
    // The frame's minimum width follows the panes shown, not its size: only
    // the docks are fitted here.
    m_auiManager.manager().fitSideDocks();
    event.Skip();
}

void VarlowFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    // The framework hides the pane after this event: the docks are fitted
    // when it is gone.
    m_paneClosed = true;
    event.Skip();
}

void VarlowFrame::OnExit(wxCommandEvent&)
{
    // Forcing makes CanVeto() false in OnClose, which still asks about unsaved files; on a refusal
    // it returns without skipping, so the frame stays open.
    Close(true);
}

void VarlowFrame::OnAbout(wxCommandEvent&)
{
    CommandAbout about;
    about.execute();
}

void VarlowFrame::OnHelp(wxCommandEvent&)
{
    // Help is looked up from the program's folder.
    CommandHelp help(m_appDir);
    help.execute();
}

void VarlowFrame::OnRescanFolder(wxCommandEvent&)
{
    m_auiManager.dirTree()->rescan();
}

void VarlowFrame::OnOpenFolder(wxCommandEvent&)
{
    m_auiManager.dirTree()->openFolder();
}

void VarlowFrame::OnUndo(wxCommandEvent&)
{
    endTableEdit();
    UndoHistory* history = UndoHistory::Instance();
    // The mark stays set after an undo while edits remain done. Two edits and one undo leave
    // doneCount at 1, and nothing is checked. The second undo brings it to 0, and checkModified
    // rescans the files.
    history->undo();
    if (history->count() == 0 || history->doneCount() == 0)
        checkModified();
}

void VarlowFrame::OnRedo(wxCommandEvent&)
{
    endTableEdit();
    UndoHistory::Instance()->redo();
}

// Shared by save, save-all and rescan, whose execute() returns whether it succeeded. On failure
// the mark and the save tools stay as they are.
template <class SaveCommand>
void VarlowFrame::runSaveStep()
{
    SaveCommand command;
    if (!command.execute())
        return;
    checkModified();
}

void VarlowFrame::OnSave(wxCommandEvent&)
{
    runSaveStep<CommandSaveFile>();
}

void VarlowFrame::OnRescanFiles(wxCommandEvent&)
{
    runSaveStep<CommandRescanFiles>();
}

void VarlowFrame::OnSaveAll(wxCommandEvent&)
{
    runSaveStep<CommandSaveAllFiles>();
}

void VarlowFrame::OnShowPane(wxCommandEvent& event)
{
    // IsChecked gives the new state of the menu item or tool that was clicked.
    m_auiManager.showPane(event.GetId(), event.IsChecked());
}

void VarlowFrame::OnTagPane(wxCommandEvent& event)
{
    m_auiManager.showTagPane(event.GetId());
}

void VarlowFrame::OnShowPage(wxCommandEvent& event)
{
    // The same test as the update-UI handler, applied to the command itself.
    if (!tagPanelItemEnabled(event.GetId()))
        return;
    ProcessorPages::Instance()->showPage(event.GetId());
    // A hidden processor pane is shown. Its menu item and tool are ticked first so that they match
    // the pane, and each is ticked only if it exists.
    if (!m_auiManager.isPaneShown(MainAuiManager::IdProcessor)) {
        if (wxMenuBar* menuBar = GetMenuBar())
            if (menuBar->FindItem(MainAuiManager::IdProcessor))
                menuBar->Check(MainAuiManager::IdProcessor, true);
        if (wxToolBar* toolBar = GetToolBar())
            if (toolBar->FindById(MainAuiManager::IdProcessor))
                toolBar->ToggleTool(MainAuiManager::IdProcessor, true);
        m_auiManager.showPane(MainAuiManager::IdProcessor, true);
    }
}

void VarlowFrame::OnCustomizeColumns(wxCommandEvent&)
{
    // The column dialog belongs to the table's header.
    if (FilesTableCtrl* table = m_auiManager.filesTable())
        table->m_colHeader->showColumnsDialog();
}

// After a web look-up the frame takes the focus back, and any mouse capture left behind is
// released.
void VarlowFrame::takeFocusBack()
{
    SetFocus();
    if (wxWindow* captured = wxWindow::GetCapture())
        captured->ReleaseMouse();
}

void VarlowFrame::OnTagFromWeb(wxCommandEvent&)
{
    endTableEdit();
    // Submitted to the undo history rather than run directly.
    UndoHistory::Instance()->submit(std::make_unique<CommandTagWeb>());
    takeFocusBack();
}

void VarlowFrame::OnAlbumFromWeb(wxCommandEvent&)
{
    endTableEdit();
    // The cast gives null if the table is not a FileGrid, and the command is given that null.
    CommandTagFreedb lookup(dynamic_cast<FileGrid*>(FileTable::Instance()));
    lookup.execute();
    takeFocusBack();
}

void VarlowFrame::OnSyncTags(wxCommandEvent&)
{
    TagSyncDialog::Instance()->ShowModal();
}

void VarlowFrame::OnFind(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->showFind();
}

void VarlowFrame::OnFindNext(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->findNext();
}

void VarlowFrame::OnFindPrevious(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->findPrevious();
}

void VarlowFrame::OnReplace(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->showReplace();
}

void VarlowFrame::OnReplaceImmediately(wxCommandEvent&)
{
    FindReplaceDialog::Instance()->replaceNow();
}

void VarlowFrame::PlayFilesHandler(wxCommandEvent&)
{
    PlayFilesCommand play;
    play.execute();
}

void VarlowFrame::OnUnselectAll(wxCommandEvent&)
{
    // Only when the grid exists.
    if (FTGrid* table = grid())
        table->ClearSelection();
}

void VarlowFrame::OnSelectAll(wxCommandEvent&)
{
    FTGrid* table = grid();
    // Only a grid with rows and columns is selected.
    if (table && table->GetNumberRows() > 0 && table->GetNumberCols() > 0)
        table->SelectAll();
}

void VarlowFrame::OnGridCommand(wxCommandEvent& event)
{
    // Locally: what the grid leaves would climb back up to this frame.
    if (FTGrid* table = grid())
        table->GetEventHandler()->ProcessEventLocally(event);
}

void VarlowFrame::OnEditCommand(wxCommandEvent& event)
{
    FTGrid* table = grid();
    // A shown cell editor takes edit commands as text editing. The grid handles them itself only
    // when it has the focus and no cell is being edited; otherwise they fall through to the
    // focused control.
    if (table && table->HasFocus() && !table->IsCellEditControlShown()) {
        table->GetEventHandler()->ProcessEventLocally(event);
        return;
    }
    // A processor pane holding the edit focus takes the command next.
    ProcessorPanes* panels = ProcessorPanes::Instance();
    if (panels && panels->hasEditFocus()) {
        panels->editCommand(event);
        return;
    }
    // A focused control that does not handle the command passes it back up to this frame, which
    // arrives here with the same event object; this test ends that loop.
    if (s_forwardedEvent != &event)
        forwardToFocusedControl(event);
}

void VarlowFrame::forwardToFocusedControl(wxCommandEvent& event)
{
    // Set only for the duration of ProcessEvent and cleared after it. A focus that is not a
    // wxControl, or no focus at all, gets nothing.
    s_forwardedEvent = &event;
    if (auto* control = wxDynamicCast(wxWindow::FindFocus(), wxControl))
        control->GetEventHandler()->ProcessEvent(event);
    s_forwardedEvent = nullptr;
}

void VarlowFrame::OnSort(wxCommandEvent& event)
{
    // Covers ascending, descending and each column's sort item.
    if (FilesTableCtrl* table = m_auiManager.filesTable())
        table->m_sortController->onSortEvent(event);
}

void VarlowFrame::OnCreatePlaylist(wxCommandEvent&)
{
    PlaylistCommand playlist;
    playlist.execute();
}

void VarlowFrame::OnPlaylistByDefault(wxCommandEvent&)
{
    PlaylistDefaultCommand playlist;
    playlist.execute();
}

void VarlowFrame::OnViewEncoding(wxCommandEvent& event)
{
    // The menu maps the clicked identifier, a recent entry or a named encoding, to the one whose
    // encoding is applied.
    const std::int32_t id = m_menu.updateViewEncMenu(event.GetId());
    ViewCharsetHolder::Instance()->setCharset(GetEncoding(id));
}

void VarlowFrame::OnTagMode(wxCommandEvent& event)
{
    // The mode is the identifier's offset from ID_Menu_TagModeGeneral: General gives 0, the next
    // item 1, and so on up to ID_Menu_TagModeId3v2.
    TagModeHolder::Instance()->setMode(TagMode(event.GetId() - ID_Menu_TagModeGeneral));
    UpdateStatusTagMode(m_statusBar);
}

namespace {

// The picture or lyrics batch of an identifier; the removals show the wait
// dialog from 300 files on, with progress every 10 (their constructors' own).
std::unique_ptr<Command> BatchCommand(int id)
{
    // Any other identifier gives null, which RunBatch drops.
    switch (id) {
    case ID_Menu_ArtAddAll:
        return std::make_unique<CommandCoverAddBatch>();
    case ID_Menu_ArtDeleteAll:
        return std::make_unique<CommandCoverRemoveBatch>();
    case ID_Menu_ArtLinkAll:
        return std::make_unique<CommandCoverLinkBatch>();
    case ID_Menu_ArtSaveAll:
        return std::make_unique<CommandCoverSaveBatch>();
    case ID_Menu_ArtEmbedAll:
        return std::make_unique<CommandCoverEmbedBatch>();
    case ID_Menu_ArtWebAll:
        return std::make_unique<CommandCoverWebBatch>();
    case ID_Menu_LyricsWebAll:
        return std::make_unique<CommandLyricsWebBatch>();
    case ID_Menu_LyricsAddAll:
        return std::make_unique<CommandLyricsAddBatch>();
    case ID_Menu_LyricsSaveAll:
        return std::make_unique<CommandLyricsSaveBatch>();
    case ID_Menu_LyricsDeleteAll:
        return std::make_unique<CommandLyricsRemoveBatch>();
    default:
        return nullptr;
    }
}

void RunBatch(int id)
{
    // Batches go through the undo history.
    if (std::unique_ptr<Command> command = BatchCommand(id))
        UndoHistory::Instance()->submit(std::move(command));
}

} // namespace

void VarlowFrame::OnArtBatch(wxCommandEvent& event)
{
    RunBatch(event.GetId());
}

void VarlowFrame::OnLyricsBatch(wxCommandEvent& event)
{
    RunBatch(event.GetId());
}

void VarlowFrame::OnUpdateUndo(wxUpdateUIEvent& event)
{
    FTGrid* table = grid();
    // A table without columns disables undo even when history remains.
    enableUndoItem(ID_Menu_Undo, UndoHistory::Instance()->canUndo() && table && table->GetNumberCols() > 0);
    event.Skip();
}

void VarlowFrame::OnUpdateRedo(wxUpdateUIEvent& event)
{
    FTGrid* table = grid();
    enableUndoItem(ID_Menu_Redo, UndoHistory::Instance()->canRedo() && table && table->GetNumberCols() > 0);
    event.Skip();
}

void VarlowFrame::enableUndoItem(int id, bool enable)
{
    // Both at once: the toolbar and the menu ask at different times.
    if (wxToolBar* toolBar = GetToolBar(); toolBar && toolBar->FindById(id))
        toolBar->EnableTool(id, enable);
    if (wxMenuBar* menuBar = GetMenuBar(); menuBar && menuBar->FindItem(id))
        menuBar->Enable(id, enable);
}

void VarlowFrame::OnUpdatePane(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    // Disabled when the manager never made that pane; the tick follows whether the pane is shown.
    event.Enable(m_auiManager.hasPane(id));
    event.Check(m_auiManager.isPaneShown(id));
}

bool VarlowFrame::tagPanelItemEnabled(int id) const
{
    // The extra tag panes exist only when the tag panels made them.
    if (id >= ID_Menu_Tag2 && id <= ID_Menu_Tag4)
        return m_auiManager.hasPane(id);
    // Page commands need the processor pane to exist and ProcessorPages to allow the command.
    return m_auiManager.hasPane(MainAuiManager::IdProcessor) && ProcessorPages::IsCommandEnabled(id);
}

void VarlowFrame::OnUpdateTagPanelItem(wxUpdateUIEvent& event)
{
    // Covers the processor page commands and the extra tag panes Tag2 to Tag4.
    event.Enable(tagPanelItemEnabled(event.GetId()));
}
