#pragma once

class wxAuiToolBar;

// Gives a tool of a panel's toolbar its enabled state from an update-UI
// pass: only a change is set, and then the toolbar repaints. Ids that are
// not tools of the toolbar are left alone.
void UpdateToolEnabled(wxAuiToolBar* toolbar, int id, bool enabled);
