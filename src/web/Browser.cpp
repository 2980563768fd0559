#include "web/Browser.h"

#include "core/Launcher.h"
#include "web/WebConfig.h"

#include <wx/cmdline.h>

wxString GetBrowserCommand()
{
    return wxString(WebConfig::Get().value(WebConfig::BrowserCommand)).Trim(true).Trim(false);
}

wxArrayString GetBrowserCommandLine(const wxString& url)
{
    const wxString command = GetBrowserCommand();
    if (command.empty() || !Launcher::IsWebAddress(url))
        return wxArrayString();
    const wxString address = wxString(url).Trim(true).Trim(false);
    wxArrayString argv = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    for (wxString& arg : argv) {
        if (arg.Replace("%1", address, false) > 0)
            return argv;
    }
    argv.push_back(address);
    return argv;
}

bool OpenUrlInBrowser(const wxString& url)
{
    if (!Launcher::IsWebAddress(url))
        return false;
    const wxArrayString argv = GetBrowserCommandLine(url);
    if (!argv.empty())
        return Launcher::Instance()->start(argv);
    return Launcher::Instance()->openUrl(url);
}
