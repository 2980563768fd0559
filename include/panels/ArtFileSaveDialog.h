#pragma once

#include <wx/filedlg.h>

// "Save pictures to files": where to write; no setting of its own.
class ArtFileSaveDialog : public wxFileDialog {
public:
    ArtFileSaveDialog(const wxString& defaultFolder, const wxString& defaultName);
    // Shown shrunk to the screen when GTK's chooser would be larger.
    int ShowModal() override;

    // The chosen path.
    wxString chosenPath() const { return m_accepted.empty() ? GetPath() : m_accepted; }
    // The path as the chooser's OK hands it on (GTK's chooser gives its
    // answer only after running for real).
    void acceptChosenPath(const wxString& path) { m_accepted = path; }

private:
    wxString m_name = "artSaveDialog";
    wxString m_accepted;
};
