#pragma once

#include <wx/propgrid/editors.h>

// The framework's editable combo-box editor, with a typed character marking
// the value modified at once, before the text-change event arrives.
class PGComboBoxEditorEx : public wxPGComboBoxEditor {
public:
    ~PGComboBoxEditorEx() override;

    wxString GetName() const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const override;
};
