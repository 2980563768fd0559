#pragma once

#include <wx/bitmap.h>
#include <wx/propgrid/editors.h>

// Edits a rating (0-255) with the stars of RatingCtrl and draws it as stars:
// a click on a star or the arrow keys commit the new rating at once.
class RatingEditor : public wxPGEditor {
public:
    RatingEditor();
    ~RatingEditor() override;

    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    void UpdateControl(wxPGProperty* property, wxWindow* ctrl) const override;
    void DrawValue(wxDC& dc, const wxRect& rect, wxPGProperty* property, const wxString& text) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* property, wxWindow* ctrl) const override;
    void SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, const wxPGCell& cell,
                              const wxPGCell& oldCell, bool unspecified) const override;
    void SetControlStringValue(wxPGProperty* property, wxWindow* ctrl, const wxString& text) const override;
    void OnFocus(wxPGProperty* property, wxWindow* ctrl) const override;

private:
    wxBitmap m_rating;
    wxBitmap m_ratingBlank;
};
