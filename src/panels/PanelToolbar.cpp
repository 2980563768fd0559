#include "panels/PanelToolbar.h"

#include <wx/aui/auibar.h>

void UpdateToolEnabled(wxAuiToolBar* toolbar, int id, bool enabled)
{
    if (!toolbar->FindTool(id) || toolbar->GetToolEnabled(id) == enabled)
        return;
    toolbar->EnableTool(id, enabled);
    toolbar->Refresh();
}
