/*
 * A property editor whose current value is the first line of the grid's active text control, or
 * empty when no text control is active.
 */
#include "panels/TextButtonEditor.h"

#include <wx/textctrl.h>

TextButtonEditor::~TextButtonEditor() = default;

wxString TextButtonEditor::GetName() const
{
    return "TextButtonEditor";
}

wxString TextButtonEditor::currentValue(wxPropertyGrid* grid, wxPGProperty*) const
{
    const auto* text = dynamic_cast<const wxTextCtrl*>(grid->GetEditorControl());
    return text ? text->GetLineText(0) : wxString();
}
