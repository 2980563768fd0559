#pragma once

#include "panels/SideButton.h"

// The text editor with the tick-or-cross side button of the multi-file
// editor page.
class TextButtonEditor : public SideButtonEditor<wxPGTextCtrlEditor> {
public:
    ~TextButtonEditor() override;
    wxString GetName() const override;

protected:
    // What is typed counts, before it was committed.
    wxString currentValue(wxPropertyGrid* grid, wxPGProperty* property) const override;
};
