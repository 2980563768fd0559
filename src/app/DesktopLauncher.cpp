/*
 * Opens files and web addresses through the desktop; Install registers one function-static
 * instance that lives until the program ends.
 */
#include "app/DesktopLauncher.h"

#include "web/Browser.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

void DesktopLauncher::Install()
{
    static DesktopLauncher launcher;
    SetInstance(&launcher);
}

bool DesktopLauncher::openDefault(const wxString& path)
{
    return wxLaunchDefaultApplication(path);
}

bool DesktopLauncher::openBrowser(const wxString& url)
{
    // The browser command is tried first, then the system default; only when both fail is the
    // address put on the clipboard and an error shown.
    if (StartBrowserCommand(url) || wxLaunchDefaultBrowser(url))
        return true;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(url));
        wxTheClipboard->Close();
    }
    wxMessageBox(wxString::Format("%s\n\n%s\n\n%s\n%s", "Can not find a browser to open the following URL:", url,
                                  "This URL was copied to the clipboard.",
                                  "You can paste it in the address line of your browser by yourself."),
                 "Error", wxOK | wxICON_ERROR);
    return false;
}
