#pragma once

#include "core/CommandDialogs.h"

class wxAboutDialogInfo;

// The windows behind the editing core's dialog requests: the playlist dialog
// and the about box. The album look-up comes with the web look-ups; until
// then the core's fallback answers it.
class AppCommandDialogs : public CommandDialogs {
public:
    // Installs one instance for the rest of the process.
    static void Install();

    // What the about box shows for the core's description.
    static wxAboutDialogInfo AboutDialogInfo(const AboutInfo& info);

    bool askPlaylist(PlaylistChoices& choices) override;
    void showAbout(const AboutInfo& info) override;
};
