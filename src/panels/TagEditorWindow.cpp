/*
 * Lays out the Editor page: two grids stacked, with Apply, Fill and Clear buttons beneath, and
 * only the grid for the current mode shown. The buttons hold no logic; each click fires a signal
 * that the controller connects to.
 */
#include "panels/TagEditorWindow.h"

#include "panels/EditorPropertyGrid.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

TagEditorWindow::TagEditorWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel")
{
}

// Must be called once with both grids before setMode has any effect.
void TagEditorWindow::layout(EditorPropertyGrid* v1pg, EditorPropertyGrid* v2pg, TagMode mode)
{
    m_v1pg = v1pg;
    m_v2pg = v2pg;
    m_apply = new wxButton(this, wxID_ANY, "&Apply");
    m_fill = new wxButton(this, wxID_ANY, "&Fill");
    m_clear = new wxButton(this, wxID_ANY, "&Clear");
    m_fill->SetToolTip("Fill from the current file");
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_applySignal(); });
    m_fill->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_fillSignal(); });
    m_clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_clearSignal(); });
    // Apply and Fill start off until the controller learns there is a current file. Clear stays
    // usable.
    m_apply->Disable();
    m_fill->Disable();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_apply, wxSizerFlags().Border(wxLEFT, 5));
    buttons->AddStretchSpacer();
    buttons->Add(m_fill);
    buttons->AddStretchSpacer();
    buttons->Add(m_clear, wxSizerFlags().Border(wxRIGHT, 5));

    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_v1pg, wxSizerFlags(1).Expand());
    m_sizer->Add(m_v2pg, wxSizerFlags(1).Expand());
    m_sizer->Add(buttons, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM, 5));
    SetSizer(m_sizer);
    setMode(mode);
}

void TagEditorWindow::setMode(TagMode mode)
{
    // Before layout has built the sizer there is nothing to show or hide.
    if (!m_sizer)
        return;
    wxWindowUpdateLocker freeze(this);
    // Exactly one grid is visible: ID3v1 for Id3v1Tag, ID3v2 for every other mode.
    m_sizer->Show(m_v1pg, mode == Id3v1Tag);
    m_sizer->Show(m_v2pg, mode != Id3v1Tag);
    Layout();
}
