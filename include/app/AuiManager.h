#pragma once

#include <wx/aui/framemanager.h>

// The docking manager of the main window.
class AuiManager : public wxAuiManager {
public:
    explicit AuiManager(wxWindow* managed = nullptr, unsigned int flags = wxAUI_MGR_DEFAULT);

    // Keeps the left and right docks together at no more than 9/10 of the
    // managed window's client width, shrinking both in proportion, so that
    // the file table in the centre never disappears when the window narrows.
    void fitSideDocks();

    // The size of the first dock on a side (wxAUI_DOCK_LEFT, ...); -1 when
    // there is none.
    int dockSize(int direction) const;

private:
    wxAuiDockInfo* firstDock(int direction);
};
