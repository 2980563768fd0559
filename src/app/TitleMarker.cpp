#include "app/TitleMarker.h"

#include <wx/frame.h>

void TitleMarker::set(bool modified)
{
    if (modified)
        add();
    else
        remove();
}

void TitleMarker::add()
{
    const wxString title = m_frame->GetTitle();
    if (!title.empty() && title.Last() == '*')
        return;
    m_frame->SetTitle(title + " *");
}

void TitleMarker::remove()
{
    const wxString title = m_frame->GetTitle();
    if (!title.empty() && title.Last() == '*')
        m_frame->SetTitle(title.Left(title.size() >= 2 ? title.size() - 2 : 0));
}

bool TitleMarker::shown() const
{
    const wxString title = m_frame->GetTitle();
    return !title.empty() && title.Last() == '*';
}
