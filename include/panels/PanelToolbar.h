#pragma once

#include <initializer_list>

class wxAuiToolBar;
class wxWindow;

// Makes the horizontal toolbar a panel shows above its content and fills it
// with 16-pixel tools, one group after the other with a separator between
// them. The caller may add more tools and must call Realize().
wxAuiToolBar* NewPanelToolbar(wxWindow* parent, std::initializer_list<std::initializer_list<int>> groups);

// Gives a tool of a panel's toolbar its enabled state from an update-UI
// pass: only a change is set, and then the toolbar repaints. Ids that are
// not tools of the toolbar are left alone.
void UpdateToolEnabled(wxAuiToolBar* toolbar, int id, bool enabled);
