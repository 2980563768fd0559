#include "panels/ComboBoxButtonEditor.h"

#include "panels/SideButton.h"

#include <wx/propgrid/propgrid.h>

wxString ComboBoxButtonEditor::GetName() const
{
    return "ComboBoxButtonEditor";
}

wxPGWindowList ComboBoxButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property,
                                                    const wxPoint& pos, const wxSize& size) const
{
    m_tick = !property->HasFlag(wxPG_PROP_MODIFIED);
    wxPGMultiButton* buttons = SideButton::create(grid, size, m_tick);
    wxPGWindowList controls = PGComboBoxEditorEx::CreateControls(grid, property, pos, buttons->GetPrimarySize());
    buttons->Finalize(grid, pos);
    controls.SetSecondary(buttons);
    return controls;
}

bool ComboBoxButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                                   wxEvent& event) const
{
    if (SideButton::isClick(grid, event))
        return onButton(grid, property);
    return PGComboBoxEditorEx::OnEvent(grid, property, ctrl, event);
}

bool ComboBoxButtonEditor::onButton(wxPropertyGrid* grid, wxPGProperty* property) const
{
    return SideButton::toggle(m_tick, *this, grid, property, property->GetValueAsString());
}

void ComboBoxButtonEditor::showTick(bool tick, wxPropertyGrid* grid) const
{
    m_tick = tick;
    SideButton::showMark(grid, tick);
}
