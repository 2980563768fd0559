#pragma once

#include <wx/filedlg.h>

// The text file of the lyrics commands: an existing one to open, or one to
// save to, which the dialog asks about before it replaces a file.
class LyricsFileDialog : public wxFileDialog {
public:
    LyricsFileDialog(const wxString& message, const wxString& folder, const wxString& name, bool save);
    // Shown shrunk to the screen when GTK's chooser would be larger.
    int ShowModal() override;

    // The chosen path.
    wxString chosenPath() const { return m_accepted.empty() ? GetPath() : m_accepted; }
    // The path as the chooser's OK hands it on (GTK's chooser gives its
    // answer only after running for real).
    void acceptChosenPath(const wxString& path) { m_accepted = path; }

private:
    wxString m_accepted;
};
