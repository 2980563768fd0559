#include "app/DesktopLauncher.h"

#include <wx/utils.h>

bool DesktopLauncher::openDefault(const wxString& path)
{
    return wxLaunchDefaultApplication(path);
}

bool DesktopLauncher::openBrowser(const wxString& url)
{
    return wxLaunchDefaultBrowser(url);
}
