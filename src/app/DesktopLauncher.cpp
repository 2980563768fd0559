#include "app/DesktopLauncher.h"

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
    if (wxLaunchDefaultBrowser(url))
        return true;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(url));
        wxTheClipboard->Close();
    }
    wxMessageBox(wxString::Format("No web browser could be started. The address was copied to the clipboard:\n%s", url),
                 "Go by URL", wxOK | wxICON_WARNING);
    return false;
}
