/*
 * Opens web addresses in a browser. A configured browser command is tried first, split into
 * arguments like a Unix shell line. The platform's default opener is used when that command is not
 * set, cannot be found or fails to start.
 */
#include "web/Browser.h"

#include "core/Launcher.h"
#include "web/WebConfig.h"

#include <wx/cmdline.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

// Whether name is a program that can be started: a path, or found through PATH.
bool isProgram(const wxString& name)
{
    // A name holding a slash is checked as a path as it stands; any other name is searched along
    // PATH.
    if (name.Contains("/"))
        return wxFileName::IsFileExecutable(name);
    wxPathList paths;
    paths.AddEnvList("PATH");
    const wxString found = paths.FindAbsoluteValidPath(name);
    return !found.empty() && wxFileName::IsFileExecutable(found);
}

} // namespace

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
        // Only the first argument holding %1 gets the address, and only at its first %1. With no
        // %1 the address is appended, so "firefox --new-tab" runs with the address as its last
        // argument.
        if (arg.Replace("%1", address, false) > 0)
            return argv;
    }
    argv.push_back(address);
    return argv;
}

bool StartBrowserCommand(const wxString& url)
{
    const wxArrayString argv = GetBrowserCommandLine(url);
    // An unstartable program returns false, so OpenUrlInBrowser falls back to the default opener.
    return !argv.empty() && isProgram(argv[0]) && Launcher::Instance()->start(argv);
}

bool OpenUrlInBrowser(const wxString& url)
{
    if (!Launcher::IsWebAddress(url))
        return false;
    return StartBrowserCommand(url) || Launcher::Instance()->openUrl(url);
}
