#include "web/ui/GettingCoverDialog.h"

#include "core/CoverClient.h"
#include "web/CoverFinder.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(GettingCoverDialog, wxDialog)
    EVT_IDLE(GettingCoverDialog::OnIdle)
wxEND_EVENT_TABLE()

GettingCoverDialog::GettingCoverDialog(wxWindow* parent, std::int32_t fnum)
    : GettingCoverDialog(parent, fnum, std::make_unique<CoverFinder>())
{
}

GettingCoverDialog::GettingCoverDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<CoverClient> finder)
    : m_parent(parent), m_fnum(fnum), m_finder(std::move(finder))
{
    if (Create(parent, wxID_ANY, "Get pictures", wxDefaultPosition, wxDefaultSize, 0, "dialog")) {
        createLayout();
        Centre(wxBOTH);
    }
}

GettingCoverDialog::~GettingCoverDialog() = default;

void GettingCoverDialog::createLayout()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* text = new wxStaticText(this, wxID_ANY, "Getting pictures...", wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    auto* stop = new wxButton(this, wxID_CANCEL, "Stop", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    // On the button itself: the click (also Escape and a close request, which
    // the dialog turns into a click of this button) never reaches the
    // dialog's own cancel handling, which would end the modal loop while the
    // look-up still runs inside it.
    stop->Bind(wxEVT_BUTTON, &GettingCoverDialog::OnStop, this);
    const wxSizerFlags flags = wxSizerFlags(0).Border(wxALL, 5).Center();
    sizer->Add(text, flags);
    sizer->Add(stop, flags);
    sizer->SetSizeHints(this);
}

void GettingCoverDialog::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Idle events also come during the look-up's own waits; and the look-up
    // ends the modal loop, so it runs only inside one.
    if (m_started || !IsModal())
        return;
    m_started = true;
    m_covers.clear();
    if (m_finder && m_finder->find(m_fnum))
        m_covers = m_finder->covers();
    EndModal(m_stopped ? wxID_CANCEL : wxID_OK);
}

void GettingCoverDialog::OnStop(wxCommandEvent&)
{
    if (m_stopped)
        return;
    if (m_finder)
        m_finder->stop();
    m_stopped = true;
}
