/*
 * Asks where to save pictures, starting in the given folder with a suggested name and the same
 * picture filters as the open dialog; FileChooserFit arranges it before it is shown.
 */
#include "panels/ArtFileSaveDialog.h"

#include "app/FileChooserFit.h"
#include "panels/ArtFileDialog.h"

ArtFileSaveDialog::ArtFileSaveDialog(const wxString& defaultFolder, const wxString& defaultName)
    : wxFileDialog(nullptr, "Save pictures to files", defaultFolder, defaultName, ArtFileFilter, wxFD_SAVE,
                   wxDefaultPosition, wxDefaultSize, "filedlg")
{
    // GTK's file dialog does not pass the name on.
    SetName("filedlg");
}

int ArtFileSaveDialog::ShowModal()
{
    FileChooserFit::Arrange(*this);
    return wxFileDialog::ShowModal();
}
