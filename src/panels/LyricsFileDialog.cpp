/*
 * Builds a text-file chooser for lyrics: save mode asks before overwriting and open mode requires
 * an existing file, and FileChooserFit arranges the dialog before each ShowModal.
 */
#include "panels/LyricsFileDialog.h"

#include "app/FileChooserFit.h"

LyricsFileDialog::LyricsFileDialog(const wxString& message, const wxString& folder, const wxString& name, bool save)
    : wxFileDialog(nullptr, message, wxString(), name, "Text files (*.txt)|*.txt",
                   save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                   wxDefaultSize, "filedlg")
{
    // GTK's file dialog does not pass the name on.
    SetName("filedlg");
    SetDirectory(folder);
}

int LyricsFileDialog::ShowModal()
{
    FileChooserFit::Arrange(*this);
    return wxFileDialog::ShowModal();
}
