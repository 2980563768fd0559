/*
 * Carries out the program's dialog requests with concrete wx dialogs. Most methods show one modal
 * dialog, return false unless it ends with wxID_OK (or wxID_YES for the confirmations), and fill
 * the caller's out-parameters only after that. Install registers a single static instance through
 * SetInstance. The album look-up reuses FreedbDialog's one instance, and the about box takes its
 * icon from a PNG resource.
 */
#include "app/AppCommandDialogs.h"

#include "app/EditArtParamsDialog.h"
#include "app/FileChooserFit.h"
#include "app/FileListDialog.h"
#include "app/PlaylistDialog.h"
#include "app/ResourceImages.h"
#include "panels/ArtFileDialog.h"
#include "panels/ArtFileSaveDialog.h"
#include "panels/LyricsFileDialog.h"
#include "web/ui/FreedbDialog.h"
#include "web/ui/GettingCoverDialog.h"
#include "web/ui/GettingsLyricsDialog.h"

#include <wx/aboutdlg.h>
#include <wx/dirdlg.h>
#include <wx/icon.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

void AppCommandDialogs::Install()
{
    // The static object lives until the program ends, so a second Install passes the same address
    // again.
    static AppCommandDialogs dialogs;
    SetInstance(&dialogs);
}

wxAboutDialogInfo AppCommandDialogs::AboutDialogInfo(const AboutInfo& info)
{
    wxAboutDialogInfo about;
    about.SetName(info.name);
    about.SetVersion(info.version);
    about.SetDescription(info.description);
    // The icon is set only when the PNG resource loads; otherwise the about box shows without one.
    const wxBitmap bitmap = LoadPngResource(info.iconName);
    if (bitmap.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        about.SetIcon(icon);
    }
    return about;
}

bool AppCommandDialogs::askPlaylist(PlaylistChoices& choices)
{
    return PlaylistDialog::Ask(choices);
}

void AppCommandDialogs::showAbout(const AboutInfo& info)
{
    wxAboutBox(AboutDialogInfo(info), nullptr);
}

void AppCommandDialogs::showAlbumLookup(SelFnums& files)
{
    // Instance makes the dialog on first use and reuses it afterwards; the modal result of showFor
    // is not passed on.
    FreedbDialog::Instance()->showFor(files);
}

bool AppCommandDialogs::chooseArtFiles(const wxString& defaultFolder, TagMode mode, ArtFiles& answer)
{
    ArtFileDialog dialog(defaultFolder, mode);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The dialog's settings are saved only after OK. An OK with no paths chosen still fills the
    // other answer fields but returns false.
    dialog.saveSettings();
    answer.description = dialog.getDescription();
    answer.pictureType = dialog.pictureType();
    answer.asLink = dialog.asLink();
    answer.paths = dialog.chosenPaths();
    return !answer.paths.empty();
}

bool AppCommandDialogs::chooseArtSavePath(const wxString& defaultFolder, const wxString& defaultName,
                                          wxString& path)
{
    ArtFileSaveDialog dialog(defaultFolder, defaultName);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.chosenPath();
    return !path.empty();
}

bool AppCommandDialogs::getCovers(wxWindow* parent, std::int32_t fnum, std::vector<Cover>& found)
{
    GettingCoverDialog dialog(parent, fnum);
    // wxID_CANCEL from "Stop" drops whatever was already found; an OK with no pictures returns
    // true with found empty.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    found = dialog.covers();
    return true;
}

bool AppCommandDialogs::getLyrics(wxWindow* parent, std::int32_t fnum, wxString& text)
{
    GettingsLyricsDialog dialog(parent, fnum);
    // On OK an empty text means the look-up found nothing, not that it failed.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text = dialog.lyrics();
    return true;
}

bool AppCommandDialogs::editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode)
{
    // The dialog holds a byte: a stored type beyond it shows as "Other".
    const std::uint8_t shown = pictureType >= 0 && pictureType <= 255 ? std::uint8_t(pictureType) : 0;
    // For example, 3 is passed unchanged, while -1 or 300 is passed as 0. After OK, pictureType
    // takes the dialog's value, so an out-of-range stored type is replaced.
    EditArtParamsDialog dialog(description, shown, mode);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    description = dialog.getDescription();
    pictureType = dialog.m_pictureType;
    return true;
}

bool AppCommandDialogs::chooseDirectory(const wxString& message, const wxString& start, wxString& path)
{
    wxDirDialog dialog(nullptr, message, start, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog.SetPath(start);
    FileChooserFit::Arrange(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Unlike the file choosers, an OK here returns true even when the path is empty.
    path = dialog.GetPath();
    return true;
}

bool AppCommandDialogs::chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name,
                                        bool save, wxString& path)
{
    LyricsFileDialog dialog(message, folder, name, save);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.chosenPath();
    return !path.empty();
}

bool AppCommandDialogs::confirmFileList(const FileListMessage& list, const wxString& question, const wxString& caption)
{
    // Parented to the top window when an application object exists; only an explicit Yes confirms.
    FileListDialog ask(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, list, caption, question);
    return ask.ShowModal() == wxID_YES;
}

bool AppCommandDialogs::confirm(const wxString& question, const wxString& caption)
{
    wxMessageDialog ask(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, question, caption,
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}
