#include "panels/TextButtonEditor.h"

#include "panels/SideButton.h"

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

TextButtonEditor::~TextButtonEditor() = default;

wxString TextButtonEditor::GetName() const
{
    return "TextButtonEditor";
}

wxPGWindowList TextButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                                const wxSize& size) const
{
    m_tick = !property->HasFlag(wxPG_PROP_MODIFIED);
    wxPGMultiButton* buttons = SideButton::create(grid, size, m_tick);
    wxPGWindowList controls = wxPGTextCtrlEditor::CreateControls(grid, property, pos, buttons->GetPrimarySize());
    buttons->Finalize(grid, pos);
    controls.SetSecondary(buttons);
    return controls;
}

bool TextButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const
{
    if (SideButton::isClick(grid, event))
        return onButton(grid, property);
    return wxPGTextCtrlEditor::OnEvent(grid, property, ctrl, event);
}

bool TextButtonEditor::onButton(wxPropertyGrid* grid, wxPGProperty* property) const
{
    // What is typed counts, before it was committed.
    wxString current;
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(grid->GetEditorControl()))
        current = text->GetLineText(0);
    return SideButton::toggle(m_tick, *this, grid, property, current);
}

void TextButtonEditor::showTick(bool tick, wxPropertyGrid* grid) const
{
    m_tick = tick;
    SideButton::showMark(grid, tick);
}
