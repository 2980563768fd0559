/*
 * Holds the replaceable shell services object and its default behaviour, which sends errors and
 * warnings to the wx log and does nothing for focus and yielding. Instance returns the installed
 * object, or a static fallback when none is installed.
 */
#include "core/ShellServices.h"

#include "core/FileListMessage.h"

#include <wx/log.h>

namespace {

ShellServices s_fallback;
ShellServices* s_services = nullptr;

} // namespace

ShellServices::~ShellServices()
{
    // An installed object that is destroyed unregisters itself, so Instance falls back to
    // s_fallback instead of returning a dangling pointer.
    if (s_services == this)
        s_services = nullptr;
}

ShellServices* ShellServices::Instance()
{
    return s_services ? s_services : &s_fallback;
}

ShellServices* ShellServices::SetInstance(ShellServices* services)
{
    ShellServices* previous = s_services;
    s_services = services;
    return previous;
}

int ShellServices::focusedWindowId() const
{
    return -3;
}

void ShellServices::restoreFocus(int) {}

void ShellServices::safeYield() {}

void ShellServices::showError(const wxString& message)
{
    wxLogError("%s", message);
}

void ShellServices::showErrorBox(const wxString& message, const wxString&)
{
    showError(message);
}

void ShellServices::showFileList(const FileListMessage& list)
{
    showError(list.summary());
}

void ShellServices::showFileListWarning(const FileListMessage& list)
{
    wxLogWarning("%s", list.summary());
}
