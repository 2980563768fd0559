#include "web/ui/GettingDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void GettingDialog::create(wxWindow* parent, const wxString& title, const wxString& text)
{
    if (!Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "dialog"))
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    auto* stop = new wxButton(this, wxID_CANCEL, "Stop", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    // On the button itself: the click (also Escape and a close request, which
    // the dialog turns into a click of this button) never reaches the
    // dialog's own cancel handling, which would end the modal loop while the
    // look-up still runs inside it.
    stop->Bind(wxEVT_BUTTON, &GettingDialog::OnStop, this);
    const wxSizerFlags flags = wxSizerFlags(0).Border(wxALL, 5).Center();
    sizer->Add(label, flags);
    sizer->Add(stop, flags);
    sizer->SetSizeHints(this);
    Bind(wxEVT_IDLE, &GettingDialog::OnIdle, this);
    Centre(wxBOTH);
}

void GettingDialog::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Idle events also come during the look-up's own waits; and the look-up
    // ends the modal loop, so it runs only inside one.
    if (m_started || !IsModal())
        return;
    m_started = true;
    lookUp();
    EndModal(m_stopped ? wxID_CANCEL : wxID_OK);
}

void GettingDialog::OnStop(wxCommandEvent&)
{
    if (m_stopped)
        return;
    stopLookUp();
    m_stopped = true;
}
