#pragma once

#include "panels/PGComboBoxEditorEx.h"
#include "panels/SideButton.h"

// The combo-box editor with the tick-or-cross side button of the multi-file
// editor page.
class ComboBoxButtonEditor : public SideButtonEditor<PGComboBoxEditorEx> {
public:
    wxString GetName() const override;
};
