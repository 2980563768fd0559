#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>

class ArtParamsCtrl;

// The filter of the picture file dialogs.
extern const char* const ArtFileFilter;

// "Choose picture files": one or more existing picture files, with the
// settings of the new pictures in an extra panel below the list. It starts
// in the folder last used (kept in the settings), else in the caller's.
class ArtFileDialog : public wxFileDialog {
public:
    ArtFileDialog(const wxString& defaultFolder, TagMode mode);
    // Shown shrunk to the screen when GTK's chooser would be larger.
    int ShowModal() override;

    // Remembers the dialog's folder for the next time.
    void saveSettings();

    // What the extra panel holds; its defaults while it was never made.
    wxString getDescription() const;
    int pictureType() const;
    bool asLink() const;
    // The chosen files.
    wxArrayString chosenPaths() const;

    // The extra panel, made when the dialog has not made it yet.
    ArtParamsCtrl* paramsPanel();
    // The files as the chooser's OK hands them on (GTK's chooser gives its
    // answer only after running for real).
    void acceptChosenPaths(const wxArrayString& paths) { m_accepted = paths; }

    static wxString SettingKey(const wxString& name);

private:
    ArtParamsCtrl* params() const;

    wxString m_name = "fst";
    wxString m_defaultFolder;
    TagMode m_mode;
    wxArrayString m_accepted;
};
