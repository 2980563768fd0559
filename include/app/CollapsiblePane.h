#pragma once

#include <wx/collpane.h>
#include <wx/containr.h>

class wxBoxSizer;
class wxButton;
class wxPanel;
class wxStaticLine;
class wxStaticText;

// A section that folds away: a header row of a small "+"/"-" button, the label
// beside it and a line, and below it the pane that holds the section's
// controls. Unlike the framework's own, folding re-lays out the parent window
// (a scrolled panel of stacked sections), not the top-level window.
class CollapsiblePane : public wxNavigationEnabled<wxCollapsiblePaneBase> {
public:
    CollapsiblePane() = default;
    CollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name = "CollapsiblePane");
    ~CollapsiblePane() override;

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }
    bool Layout() override;

    void Collapse(bool collapse = true) override;
    bool IsCollapsed() const override;
    wxWindow* GetPane() const override;

protected:
    wxSize DoGetBestSize() const override;

private:
    bool create(wxWindow* parent, const wxString& label, const wxString& name);
    int GetBorder() const;
    void fitButton();
    wxString buttonText() const;
    void OnButton(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxButton* m_pButton = nullptr;
    wxStaticLine* m_staticLine = nullptr;
    wxStaticText* m_labelText = nullptr;
    wxPanel* m_pane = nullptr;
    wxBoxSizer* m_sizer = nullptr;
    wxString m_label;

    wxDECLARE_DYNAMIC_CLASS(CollapsiblePane);
    wxDECLARE_EVENT_TABLE();
};
