#include "app/FrameShellServices.h"

#include "app/FileListDialog.h"
#include "app/VarlowApp.h"
#include "core/FileListMessage.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

int FrameShellServices::focusedWindowId() const
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? focus->GetId() : wxID_NONE;
}

void FrameShellServices::restoreFocus(int id)
{
    if (id == wxID_NONE)
        return;
    if (wxWindow* window = wxWindow::FindWindowById(id))
        window->SetFocus();
}

void FrameShellServices::safeYield()
{
    wxSafeYield(nullptr, true);
}

void FrameShellServices::showError(const wxString& message)
{
    wxMessageBox(message, GetAppProductName(), wxOK | wxICON_ERROR, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

void FrameShellServices::showErrorBox(const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

void FrameShellServices::showFileList(const FileListMessage& list)
{
    FileListDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, list, GetAppProductName());
    dialog.ShowModal();
}

void FrameShellServices::showFileListWarning(const FileListMessage& list)
{
    if (!wxTheApp) {
        ShellServices::showFileListWarning(list);
        return;
    }
    // As the log shows its warnings: once the command that noted the files
    // has ended and the table shows what it did, not in the middle of it.
    wxTheApp->CallAfter([list] {
        // The caption the log gives its warnings.
        FileListDialog box(wxTheApp->GetTopWindow(), list, wxString::Format("%s Warning", GetAppProductName()),
                           wxString(), FileListDialog::Kind::Warning);
        box.ShowModal();
    });
}
