#pragma once

#include "core/Launcher.h"

// Starts programs through the desktop: a file without an open command of its
// own type opens in the desktop's default application, a web address in the
// user's browser. The main window installs it while it exists.
class DesktopLauncher : public Launcher {
protected:
    bool openDefault(const wxString& path) override;
    bool openBrowser(const wxString& url) override;
};
