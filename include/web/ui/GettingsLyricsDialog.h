#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <memory>

class LyricClient;
class wxButton;

// The small modal dialog shown while the lyrics of one file are looked up on
// the web. The look-up runs in the dialog's first idle event; its waits let
// "Stop" interrupt it. The dialog ends with wxID_OK and the text found (empty
// when nothing was found), or with wxID_CANCEL when the user stopped it. A
// network failure is shown in a message box first.
class GettingsLyricsDialog : public wxDialog {
public:
    // Looks the file up with the program's lyrics client.
    GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum);
    // Looks it up with client.
    GettingsLyricsDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<LyricClient> client);
    ~GettingsLyricsDialog() override;

    const wxString& lyrics() const { return m_lyrics; }

private:
    void createLayout();
    void OnIdle(wxIdleEvent& event);
    void OnStop(wxCommandEvent& event);

    wxWindow* m_parent;
    wxButton* m_stop = nullptr;
    bool m_started = false;
    bool m_stopped = false;
    std::int32_t m_fnum;
    wxString m_lyrics;
    std::unique_ptr<LyricClient> m_client;

    wxDECLARE_EVENT_TABLE();
};
