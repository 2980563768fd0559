/*
 * Implements a collapsible pane control. A header row holds a toggle button, a coloured label and
 * a horizontal line, and a child panel below it is filled by callers through GetPane. The header
 * sizer is never installed as the control's own sizer: Layout positions it, and places the panel
 * under it only while expanded. A click on the button runs Collapse, which shows or hides the
 * panel, resizes the control to its new best size and, unless wxCP_NO_TLW_RESIZE is set, lays out
 * the parent again; a wxCollapsiblePaneEvent then reports the new state.
 */
#include "app/CollapsiblePane.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CollapsiblePane, wxControl);

// EVT_BUTTON with wxID_ANY also catches clicks bubbling up from buttons inside the pane, which is
// why OnButton checks the event object.
wxBEGIN_EVENT_TABLE(CollapsiblePane, wxCollapsiblePaneBase)
    EVT_BUTTON(wxID_ANY, CollapsiblePane::OnButton)
    EVT_SIZE(CollapsiblePane::OnSize)
wxEND_EVENT_TABLE()

CollapsiblePane::CollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name)
{
    create(parent, label, name);
}

bool CollapsiblePane::create(wxWindow* parent, const wxString& label, const wxString& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                           wxDefaultValidator, name))
        return false;
    m_label = label;
    m_sizer = new wxBoxSizer(wxHORIZONTAL);
    // Centred text: GTK's taller button puts bottom-aligned text off its
    // middle.
    m_pButton = new wxButton(this, wxID_ANY, "+", wxPoint(0, 0), wxSize(16, 16), wxBU_EXACTFIT, wxDefaultValidator,
                             "button");
    // A GTK button needs more room than 16 pixels for its frame; never less.
    fitButton();
    m_staticLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine");
    m_labelText = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_labelText->SetForegroundColour(wxColour(0, 70, 213));
    const int border = GetBorder();
    m_sizer->Add(m_pButton, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    m_sizer->Add(m_labelText, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    // Proportion 1 lets the line take whatever width the button and label leave.
    m_sizer->Add(m_staticLine, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                         "CollapsiblePanePane");
    // Starting hidden makes the control start collapsed, matching the button's initial "+".
    m_pane->Hide();
    return true;
}

CollapsiblePane::~CollapsiblePane()
{
    // The header sizer is not the control's own sizer: the windows it holds go
    // with the control, the sizer goes here.
    if (m_sizer) {
        if (m_pButton)
            m_sizer->Detach(m_pButton);
        if (m_staticLine)
            m_sizer->Detach(m_staticLine);
        if (m_labelText)
            m_sizer->Detach(m_labelText);
        delete m_sizer;
    }
}

void CollapsiblePane::fitButton()
{
    wxSize size = m_pButton->GetBestSize();
    // The size only grows: a best size of 12 by 24 becomes 16 by 24.
    size.IncTo(wxSize(16, 16));
    m_pButton->SetInitialSize(size);
}

int CollapsiblePane::GetBorder() const
{
    wxASSERT_MSG(m_pButton, "m_pButton");
    // Two horizontal dialog units in pixels, so the gap scales with the font; zero if called
    // before the button exists.
    return m_pButton ? m_pButton->ConvertDialogToPixels(wxSize(2, 0)).x : 0;
}

wxString CollapsiblePane::buttonText() const
{
    return IsCollapsed() ? "+" : "-";
}

bool CollapsiblePane::IsCollapsed() const
{
    // A missing pane counts as collapsed.
    return !m_pane || !m_pane->IsShown();
}

wxWindow* CollapsiblePane::GetPane() const
{
    return m_pane;
}

void CollapsiblePane::SetLabel(const wxString& label)
{
    m_label = label;
    if (!m_pButton)
        return;
    m_labelText->SetLabel(label);
    // The button text follows the collapsed state, not the label, so this only re-applies "+" or
    // "-"; the refit and layout take up the new label width.
    m_pButton->SetLabel(buttonText());
    fitButton();
    InvalidateBestSize();
    Layout();
}

void CollapsiblePane::Collapse(bool collapse)
{
    // Does nothing when the state already matches, so repeated calls cause no resize or relayout.
    if (!m_pane || IsCollapsed() == collapse)
        return;
    m_pane->Show(!collapse);
    m_pButton->SetLabel(buttonText());
    // Invalidating first makes GetBestSize recompute with the pane's new visibility instead of
    // returning a cached size.
    InvalidateBestSize();
    SetSize(GetBestSize());
    if (HasFlag(wxCP_NO_TLW_RESIZE))
        return;
    // The sections stand in a scrolled parent: its sizer takes the new height
    // and its virtual size follows, so that an unfolded section can be
    // scrolled into view.
    wxWindow* parent = GetParent();
    if (parent && parent->GetSizer()) {
        parent->GetSizer()->Layout();
        parent->FitInside();
        parent->Refresh();
    }
}

void CollapsiblePane::OnButton(wxCommandEvent& event)
{
    // Clicks from buttons inside the pane are skipped so they keep propagating to their own
    // handlers.
    if (event.GetEventObject() != m_pButton) {
        event.Skip();
        return;
    }
    Collapse(!IsCollapsed());
    // Built after the toggle, so the event carries the new state.
    wxCollapsiblePaneEvent changed(this, GetId(), IsCollapsed());
    GetEventHandler()->ProcessEvent(changed);
}

void CollapsiblePane::OnSize(wxSizeEvent&)
{
    Layout();
}

bool CollapsiblePane::Layout()
{
    if (!m_pButton || !m_staticLine || !m_labelText || !m_pane || !m_sizer)
        return false;
    const wxSize size = GetSize();
    // The header keeps its minimum height and the pane gets the rest: with a header of 20, a
    // border of 4 and a control 124 high, the pane sits at y 24 and is 100 high.
    const int headerHeight = m_sizer->GetMinSize().y;
    m_sizer->SetDimension(wxPoint(0, 0), wxSize(size.x, headerHeight));
    if (!IsCollapsed()) {
        const int y = headerHeight + GetBorder();
        m_pane->SetSize(0, y, size.x, size.y - y);
        m_pane->Layout();
    }
    return true;
}

wxSize CollapsiblePane::DoGetBestSize() const
{
    if (!m_sizer)
        return wxSize(0, 0);
    wxSize best = m_sizer->GetMinSize();
    if (!IsCollapsed()) {
        const wxSize pane = m_pane->GetBestSize();
        best.x = std::max(best.x, pane.x);
        // The same gap Layout leaves between header and pane, so best size and layout agree.
        best.y += pane.y + GetBorder();
    }
    return best;
}
