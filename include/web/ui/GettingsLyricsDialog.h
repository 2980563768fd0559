#pragma once

#include "web/ui/GettingDialog.h"

#include <cstdint>
#include <memory>

class LyricClient;

// The window shown while the lyrics of one file are looked up on the web:
// "Getting lyrics..." and "Stop". It ends with wxID_OK and the text found
// (empty when nothing was found), or with wxID_CANCEL when the user stopped
// it. A network failure is shown in a message box first.
class GettingsLyricsDialog : public GettingDialog {
public:
    // Looks the file up with the program's lyrics client.
    GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum);
    // Looks it up with client.
    GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<LyricClient> client);
    ~GettingsLyricsDialog() override;

    const wxString& lyrics() const { return m_lyrics; }

private:
    void lookUp() override;
    void stopLookUp() override;

    std::int32_t m_fnum;
    wxString m_lyrics;
    std::unique_ptr<LyricClient> m_client;
};
