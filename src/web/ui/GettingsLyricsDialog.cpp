/*
 * Fetches lyrics for one file through a LyricClient, a CommonLyricClient by default; the base
 * dialog runs lookUp modally and stops it from its Stop button.
 */
#include "web/ui/GettingsLyricsDialog.h"

#include "web/CommonLyricClient.h"

#include <wx/msgdlg.h>

GettingsLyricsDialog::GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum)
    : GettingsLyricsDialog(parent, fnum, std::make_unique<CommonLyricClient>())
{
}

GettingsLyricsDialog::GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<LyricClient> client)
    : m_fnum(fnum), m_client(std::move(client))
{
    create(parent, "Get lyrics", "Getting lyrics...");
}

GettingsLyricsDialog::~GettingsLyricsDialog() = default;

void GettingsLyricsDialog::lookUp()
{
    m_lyrics = m_client->getLyrics(m_fnum);
    const wxString error = m_client->errorText();
    // The box shows only when no lyrics came back, the client reports an error and the user did
    // not press Stop.
    if (!stopped() && m_lyrics.empty() && !error.empty())
        wxMessageBox(error, "Error", wxOK | wxICON_ERROR, this);
}

void GettingsLyricsDialog::stopLookUp()
{
    m_client->stop();
}
