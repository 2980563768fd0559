#include "core/CurrentDirGuard.h"

#include <wx/filefn.h>
#include <wx/log.h>

CurrentDirGuard::CurrentDirGuard(const wxString& folder)
    : m_previous(wxGetCwd())
{
    // A folder that is gone is an answer (false), not a message box.
    wxLogNull quiet;
    m_ok = !folder.empty() && wxSetWorkingDirectory(folder);
}

CurrentDirGuard::~CurrentDirGuard()
{
    wxLogNull quiet;
    wxSetWorkingDirectory(m_previous);
}
