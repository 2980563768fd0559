/*
 * Supplies the dialogs behind commands: a directory chooser, a lyrics text-file chooser and the
 * picture-properties editor, while the art, cover and lyrics lookups answer false without showing
 * anything. Constructing one installs it as the current instance and destruction restores the one
 * it replaced, so instances must be destroyed in reverse order of creation.
 */
#include "app/CommandDialogsUi.h"

#include "app/EditArtParamsDialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

CommandDialogsUi::CommandDialogsUi() : m_previous(SetInstance(this)) {}

CommandDialogsUi::~CommandDialogsUi()
{
    SetInstance(m_previous);
}

bool CommandDialogsUi::chooseArtFiles(const wxString&, TagMode, ArtFiles&)
{
    return false;
}

bool CommandDialogsUi::chooseArtSavePath(const wxString&, const wxString&, wxString&)
{
    return false;
}

bool CommandDialogsUi::editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode)
{
    // The dialog holds a byte: a stored type beyond it shows as "Other".
    const std::uint8_t shown = pictureType >= 0 && pictureType <= 255 ? std::uint8_t(pictureType) : 0;
    EditArtParamsDialog dialog(description, shown, mode);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    description = dialog.getDescription();
    // Both outputs are written back only after Ok; the type stays within 0 to 255.
    pictureType = dialog.m_pictureType;
    return true;
}

bool CommandDialogsUi::chooseDirectory(const wxString& message, const wxString& start, wxString& path)
{
    wxDirDialog dialog(nullptr, message, start, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog.SetPath(start);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool CommandDialogsUi::chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name,
                                        bool save, wxString& path)
{
    // Saving asks before overwriting; opening accepts only existing files.
    const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(nullptr, message, wxString(), name, "Text files (*.txt)|*.txt", style, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    dialog.SetDirectory(folder);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool CommandDialogsUi::getCovers(wxWindow*, std::int32_t, std::vector<Cover>&)
{
    return false;
}

bool CommandDialogsUi::getLyrics(wxWindow*, std::int32_t, wxString&)
{
    return false;
}
