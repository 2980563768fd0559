#include "app/AppCommandDialogs.h"

#include "app/PlaylistDialog.h"
#include "app/ResourceImages.h"

#include <wx/aboutdlg.h>
#include <wx/icon.h>

void AppCommandDialogs::Install()
{
    static AppCommandDialogs dialogs;
    SetInstance(&dialogs);
}

wxAboutDialogInfo AppCommandDialogs::AboutDialogInfo(const AboutInfo& info)
{
    wxAboutDialogInfo about;
    about.SetName(info.name);
    about.SetVersion(info.version);
    about.SetDescription(info.description);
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
