#pragma once

#include "app/AuiManager.h"

#include <map>
#include <utility>

class DirTreeCtrl;
class FilesTableCtrl;

// The panes of the main window: the file table in the centre, the folder tree
// on the left, the processor on the right, the floating patterns prompt and
// three extra tag panes. Makes the pane windows, lays them out as the last
// run left them, shows and hides them for the menu and tool commands, keeps
// the layout at exit and deletes the pane windows.
class MainAuiManager {
public:
    // Pane command identifiers (those of the View and Help items).
    enum {
        IdFolders = 6013,
        IdProcessor = 6014,
        IdFilesTable = 6015,
        IdTag2 = 6020,
        IdTag3 = 6021,
        IdTag4 = 6022,
        IdPrompt = 6049
    };

    // The width the "Folders" pane starts with.
    static constexpr int FoldersWidth = 260;
    static constexpr int FoldersMinWidth = 160;
    // The pattern pages' options and the prompt's five tabs side by side.
    static constexpr int ProcessorWidth = 390;
    static constexpr int ProcessorMinWidth = 370;
    // What a floating pane's frame adds to its window: borders and caption.
    static constexpr int FloatingFrameBorder = 16;
    static constexpr int FloatingFrameCaption = 40;

    explicit MainAuiManager(wxWindow* frame);
    ~MainAuiManager();
    MainAuiManager(const MainAuiManager&) = delete;
    MainAuiManager& operator=(const MainAuiManager&) = delete;

    // Called in this order when the frame is built, then update().
    void initPaneNames();
    void setDockArt();
    void createPanes();
    void addPanes();
    void update() { m_manager.Update(); }

    // Fits the side docks to the frame (see AuiManager::fitSideDocks), after
    // keeping the frame at least as wide as the docks shown and the file
    // table need: its minimum width grows with them and goes back to the one
    // it was built with as they are hidden; a frame narrower than that is
    // widened, unless it is maximized.
    void fitSideDocks();

    void showPane(int id, bool show);
    // Shows a hidden tag pane, hides a shown one.
    void showTagPane(int id);
    bool isPaneShown(int id) const;
    // Whether the pane of an identifier exists (the tag panels make some).
    bool hasPane(int id) const;
    wxString paneName(int id) const;

    // Called in this order when the frame goes, then unInit().
    void destroyPanes();
    void savePerspective();
    void unInit() { m_manager.UnInit(); }

    AuiManager& manager() { return m_manager; }
    DirTreeCtrl* dirTree() const { return m_dirTree; }
    FilesTableCtrl* filesTable() const { return m_filesTable; }

    static const char* const PerspectiveKey; // "/Main/amPerspective"
    static const char* const PaneInfoKey;    // "/Main/amPI/" + a tag pane's name

private:
    void loadPerspective();
    void addTagPane(int id);
    void saveTagPane(int id);
    wxAuiPaneInfo& pane(int id) const;
    void keepRoomForDocks();

    wxWindow* m_frame;
    // The frame's minimum size when its panes were added.
    wxSize m_frameMinSize;
    // Mutable: the framework's pane look-up is not const.
    mutable AuiManager m_manager;
    DirTreeCtrl* m_dirTree = nullptr;
    FilesTableCtrl* m_filesTable = nullptr;
    wxWindow* m_processor = nullptr;
    wxWindow* m_prompt = nullptr;
    std::map<int, wxString> m_ids;
    // Per tag pane: its window (none until made) and its dock layer.
    std::map<int, std::pair<wxWindow*, int>> m_tagPanes;
};
