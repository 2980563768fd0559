#pragma once

#include "core/PlaylistChoices.h"

#include <wx/string.h>

class SelFnums;

// What the about box shows.
struct AboutInfo {
    wxString name;
    wxString version;
    wxString description;
    wxString iconName; // a picture of the program's resources
};

// The dialogs that commands of the editing core open: the playlist dialog,
// the about box and the album look-up. The application installs the windows;
// without them each question is answered "Cancel" and nothing is shown.
class CommandDialogs {
public:
    virtual ~CommandDialogs();

    // The installed dialogs; never null (the fallback when none are).
    static CommandDialogs* Instance();
    // Installs dialogs (null puts the fallback back); returns the previous.
    static CommandDialogs* SetInstance(CommandDialogs* dialogs);

    // Asks where and how to write a playlist; choices holds the proposed path
    // and copy folder and receives the answer. False when the user cancelled.
    virtual bool askPlaylist(PlaylistChoices& choices);
    virtual void showAbout(const AboutInfo& info);
    // Shows the album look-up, modally, for the files of the selection.
    virtual void showAlbumLookup(SelFnums& files);
};
