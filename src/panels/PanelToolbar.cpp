/*
 * Builds horizontal AUI toolbars of 16-pixel tools with a separator between groups and none before
 * the first. It also enables or disables a tool only when that tool exists and its state really
 * changes, repainting the toolbar then.
 */
#include "panels/PanelToolbar.h"

#include "app/Menu.h"

#include <wx/aui/auibar.h>

wxAuiToolBar* NewPanelToolbar(wxWindow* parent, std::initializer_list<std::initializer_list<int>> groups)
{
    auto* toolbar = new wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT);
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            toolbar->AddSeparator();
        first = false;
        for (int id : group)
            AddTool16(id, toolbar);
    }
    return toolbar;
}

void UpdateToolEnabled(wxAuiToolBar* toolbar, int id, bool enabled)
{
    if (!toolbar->FindTool(id) || toolbar->GetToolEnabled(id) == enabled)
        return;
    toolbar->EnableTool(id, enabled);
    toolbar->Refresh();
}
