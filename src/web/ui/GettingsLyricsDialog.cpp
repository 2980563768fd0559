#include "web/ui/GettingsLyricsDialog.h"

#include "web/CommonLyricClient.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(GettingsLyricsDialog, wxDialog)
    EVT_IDLE(GettingsLyricsDialog::OnIdle)
wxEND_EVENT_TABLE()

GettingsLyricsDialog::GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum)
    : GettingsLyricsDialog(parent, fnum, std::make_unique<CommonLyricClient>())
{
}

GettingsLyricsDialog::GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<LyricClient> client)
    : m_parent(parent), m_fnum(fnum), m_client(std::move(client))
{
    if (Create(parent, wxID_ANY, "Get lyrics", wxDefaultPosition, wxDefaultSize, 0, "dialog")) {
        createLayout();
        Centre(wxBOTH);
    }
}

GettingsLyricsDialog::~GettingsLyricsDialog() = default;

void GettingsLyricsDialog::createLayout()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, "Getting lyrics...", wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    sizer->Add(text, 0, wxALL | wxCENTRE, 5);
    m_stop = new wxButton(this, wxID_CANCEL, "Stop", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          "button");
    // Also what Escape and the close box of the window send.
    m_stop->Bind(wxEVT_BUTTON, &GettingsLyricsDialog::OnStop, this);
    sizer->Add(m_stop, 0, wxALL | wxCENTRE, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

void GettingsLyricsDialog::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // The look-up dispatches events while it waits, idle ones included.
    if (m_started)
        return;
    m_started = true;
    m_lyrics = m_client->getLyrics(m_fnum);
    const wxString error = m_client->errorText();
    if (!m_stopped && m_lyrics.empty() && !error.empty())
        wxMessageBox(error, "Error", wxOK | wxICON_ERROR, this);
    EndModal(m_stopped ? wxID_CANCEL : wxID_OK);
}

void GettingsLyricsDialog::OnStop(wxCommandEvent&)
{
    if (m_stopped)
        return;
    m_client->stop();
    m_stopped = true;
}
