#include "panels/RatingButtonEditor.h"

#include "panels/SideButton.h"

#include <wx/propgrid/propgrid.h>

RatingButtonEditor::~RatingButtonEditor() = default;

wxString RatingButtonEditor::GetName() const
{
    return "RatingButtonEditor";
}

wxPGWindowList RatingButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                                  const wxSize& size) const
{
    m_tick = !property->HasFlag(wxPG_PROP_MODIFIED);
    wxPGMultiButton* buttons = SideButton::create(grid, size, m_tick);
    wxPGWindowList controls = RatingEditor::CreateControls(grid, property, pos, buttons->GetPrimarySize());
    buttons->Finalize(grid, pos);
    controls.SetSecondary(buttons);
    return controls;
}

bool RatingButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const
{
    if (SideButton::isClick(grid, event))
        return onButton(grid, property);
    return RatingEditor::OnEvent(grid, property, ctrl, event);
}

bool RatingButtonEditor::onButton(wxPropertyGrid* grid, wxPGProperty* property) const
{
    return SideButton::toggle(m_tick, *this, grid, property, property->GetValueAsString());
}

void RatingButtonEditor::showTick(bool tick, wxPropertyGrid* grid) const
{
    m_tick = tick;
    SideButton::showMark(grid, tick);
}
