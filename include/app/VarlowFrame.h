#pragma once

#include "app/MainAuiManager.h"
#include "app/MainMenu.h"
#include "app/TitleMarker.h"

#include <boost/signals2/connection.hpp>
#include <wx/frame.h>

#include <memory>

class CommandDialogs;
class FTGrid;
class Launcher;
class ShellServices;

// The program's one main window: the docking panes, the menu bar, the
// toolbar and the status bar, kept in step with the loaded files. Its
// constructor sets up the shared state of the editing core and its destructor
// lets every process-wide object of the program go, writing what they keep.
class VarlowFrame : public wxFrame {
public:
    VarlowFrame(const wxString& title, const wxString& appDir);
    ~VarlowFrame() override;
    VarlowFrame(const VarlowFrame&) = delete;
    VarlowFrame& operator=(const VarlowFrame&) = delete;

    // After a save or an undo: with no file left modified, the title loses
    // its marker and saving is disabled.
    void checkModified();

    // Before edits could be lost (closing, another folder, a rescan): asks
    // whether to save the modified files. True when the action may go on:
    // nothing was modified, the user saved every file, or chose not to save.
    bool askToSaveChanges();

    MainAuiManager& auiManager() { return m_auiManager; }
    MainMenu& mainMenu() { return m_menu; }
    const wxString& appDir() const { return m_appDir; }

    // Slots of the change signals of the folder tree, the editing core, the
    // file table and the view charset.
    void onFolderChosen(const wxString& path, bool subfolders);
    void onModified(bool modified);
    void onChanged(int fnum);
    void onRowsChanged();
    void onTableEmpty(bool empty);
    void onNoColumns(bool noColumns);
    void onViewCharsetChanged();


    static constexpr int MinWidth = 600;
    static constexpr int MinHeight = 400;
    static constexpr int StartWidth = 1024;
    static constexpr int StartHeight = 720;

    // The size the window opens at on a display whose free area (the
    // screen less the desktop's panels) is clientArea: nine tenths of it,
    // but StartWidth x StartHeight where the display has room for that,
    // never more than the area and never less than the minimum size.
    static wxSize FirstSize(const wxSize& clientArea);

private:
    void createCoreState();
    void connectSignals();
    void disconnectSignals();
    void deleteSingletons();

    void enableSaving(bool enable);
    void enableFileCommands(bool enable);
    bool tableHasFiles() const;
    FTGrid* grid() const;
    void enableUndoItem(int id, bool enable);
    bool isYielding() const;

    // Event handlers of the static table.
    void OnAbout(wxCommandEvent& event);
    void OnAlbumFromWeb(wxCommandEvent& event);
    void OnArtBatch(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCreatePlaylist(wxCommandEvent& event);
    void OnCustomizeColumns(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnFindPrevious(wxCommandEvent& event);
    void OnGridCommand(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnLyricsBatch(wxCommandEvent& event);
    void OnOpenFolder(wxCommandEvent& event);
    void OnPlaylistByDefault(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    void OnReplaceImmediately(wxCommandEvent& event);
    void OnRescanFiles(wxCommandEvent& event);
    void OnRescanFolder(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnShowPage(wxCommandEvent& event);
    void OnShowPane(wxCommandEvent& event);
    void OnSort(wxCommandEvent& event);
    void OnSyncTags(wxCommandEvent& event);
    void OnTagFromWeb(wxCommandEvent& event);
    void OnTagMode(wxCommandEvent& event);
    void OnTagPane(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnUnselectAll(wxCommandEvent& event);
    void OnUpdatePane(wxUpdateUIEvent& event);
    void OnUpdateRedo(wxUpdateUIEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnViewEncoding(wxCommandEvent& event);
    void PlayFilesHandler(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    // The items of the processor's pages and of the extra tag panes: enabled
    // while their page or pane is there.
    void OnUpdateTagPanelItem(wxUpdateUIEvent& event);
    bool tagPanelItemEnabled(int id) const;

    // Runs a save-like command; afterwards the title and the save commands
    // follow what is still modified.
    template <class SaveCommand>
    void runSaveStep();
    // Gives an edit command to the focused text field or combo box.
    void forwardToFocusedControl(wxCommandEvent& event);
    void takeFocusBack();

    MainAuiManager m_auiManager;
    MainMenu m_menu;
    wxToolBar* m_toolBar;
    wxStatusBar* m_statusBar;
    TitleMarker m_titleMarker;
    wxString m_appDir;
    std::unique_ptr<ShellServices> m_shellServices;
    // The installed launcher and dialogs, taken back at exit.
    Launcher* m_launcher = nullptr;
    CommandDialogs* m_commandDialogs = nullptr;
    boost::signals2::connection m_folderChosen;
    boost::signals2::connection m_modifiedConnection;
    boost::signals2::connection m_rowsChangedConnection;
    boost::signals2::connection m_tableEmptyConnection;
    boost::signals2::connection m_noColumnsConnection;
    boost::signals2::connection m_charsetConnection;
    // A pane was closed by its button and the docks are not fitted yet.
    bool m_paneClosed = false;

    wxDECLARE_EVENT_TABLE();
};
