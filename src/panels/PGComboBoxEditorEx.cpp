/*
 * Extends the property-grid choice editor for an owner-drawn combo box: events first go to the
 * text editor's handler through the combo's text field, typed characters mark the value as
 * modified, and everything else falls through to the choice editor.
 */
#include "panels/PGComboBoxEditorEx.h"

#include <wx/odcombo.h>
#include <wx/propgrid/propgrid.h>

PGComboBoxEditorEx::~PGComboBoxEditorEx() = default;

wxString PGComboBoxEditorEx::GetName() const
{
    return "PGComboBoxEditorEx";
}

bool PGComboBoxEditorEx::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const
{
    wxWindow* text = nullptr;
    if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(ctrl))
        text = combo->GetTextCtrl();
    if (wxPGTextCtrlEditor::OnTextCtrlEvent(grid, property, text, event))
        return true;
    if (event.GetEventType() == wxEVT_CHAR)
        grid->EditorsValueWasModified();
    return wxPGChoiceEditor::OnEvent(grid, property, ctrl, event);
}
