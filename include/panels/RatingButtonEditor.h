#pragma once

#include "panels/RatingEditor.h"
#include "panels/SideButton.h"

// The rating editor with the tick-or-cross side button of the multi-file
// editor page.
class RatingButtonEditor : public SideButtonEditor<RatingEditor> {
public:
    ~RatingButtonEditor() override;
    wxString GetName() const override;
};
