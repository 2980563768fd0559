#pragma once

#include <boost/signals2/signal.hpp>

#include <wx/string.h>

class wxBitmapButton;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxGenericDirCtrl;
class wxImageList;
class wxPanel;
class wxTreeEvent;
class wxWindow;

// The "Folders" pane: a tree of the computer's folders, a box for typed paths
// with a history of them, and the "search in subfolders" flag. Opening a
// folder emits the signal with the folder's path and the flag; the main window
// loads the folder in its slot.
//
// Not a window itself: it owns the panel's controls through the panel, a child
// of the parent window, and must be deleted before the parent's windows go
// (its destructor saves the settings from them).
class DirTreeCtrl : public boost::signals2::signal<void(const wxString& path, bool includeSubfolders)> {
public:
    // Window ids of the controls.
    enum { IdPathBox = 6000, IdOpen = 6001, IdRefresh = 6002, IdSubfolders = 6003 };
    // How many typed paths the path box remembers.
    static const unsigned MaxHistory = 8;

    explicit DirTreeCtrl(wxWindow* parent);
    ~DirTreeCtrl();

    DirTreeCtrl(const DirTreeCtrl&) = delete;
    DirTreeCtrl& operator=(const DirTreeCtrl&) = delete;

    // The panel that the main window docks.
    wxPanel* panel() const { return m_panel; }

    // Asks for a folder with the folder dialog and opens it.
    void openFolder();
    // Announces the current folder again.
    void rescan();
    // Puts the tree back on a folder without announcing it: the folder that
    // stays loaded when the user cancels the change to another one.
    void showFolder(const wxString& path);

protected:
    // What openFolder does with the folder the user chose.
    void openChosenFolder(const wxString& path);

private:
    void createControls();
    void restore();
    void save();

    void OnOpen(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnItemActivated(wxTreeEvent& event);

    // Selects the folder in the tree; false, with the selection put back,
    // when the tree cannot reach that very folder (the tree would stop at an
    // ancestor, which must not be loaded in its place).
    bool selectFolder(const wxString& path);
    void announce();
    void addToHistory();

    wxGenericDirCtrl* m_dirCtrl = nullptr;
    wxWindow* m_parent;
    wxPanel* m_panel = nullptr;
    wxComboBox* m_pathBox = nullptr;
    wxBitmapButton* m_openButton = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
    wxCheckBox* m_subfolders = nullptr;
    wxImageList* m_imageList = nullptr;
    // The folder last announced; empty until the first.
    wxString m_lastPath;
};
