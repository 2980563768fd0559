#pragma once

#include "core/Launcher.h"

// Starts programs through the desktop's own launchers: the default
// application of a file and the web browser. A browser that cannot be started
// leaves the address on the clipboard and says so.
class DesktopLauncher : public Launcher {
public:
    // Installs one launcher for the rest of the process.
    static void Install();

protected:
    bool openDefault(const wxString& path) override;
    bool openBrowser(const wxString& url) override;
};
