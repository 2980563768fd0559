#pragma once

#include "panels/RatingEditor.h"

// The rating editor with the tick-or-cross side button of the multi-file
// editor page (SideButton).
class RatingButtonEditor : public RatingEditor {
public:
    ~RatingButtonEditor() override;

    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const override;

    bool onButton(wxPropertyGrid* grid, wxPGProperty* property) const;
    void showTick(bool tick, wxPropertyGrid* grid) const;
    // The mark the button of the open editor shows: the tick, or the cross.
    bool tickShown() const { return m_tick; }

private:
    mutable bool m_tick = true;
};
