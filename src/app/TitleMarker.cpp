/*
 * Marks a frame's title as modified by appending " *" and strips it again. The title's own last
 * character is the only record, so a title that already ends in '*' counts as marked.
 */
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
    if (!shown())
        m_frame->SetTitle(m_frame->GetTitle() + " *");
}

void TitleMarker::remove()
{
    if (!shown())
        return;
    const wxString title = m_frame->GetTitle();
    // Drops the two characters add() appended; a title of just "*" becomes empty.
    m_frame->SetTitle(title.Left(title.size() >= 2 ? title.size() - 2 : 0));
}

bool TitleMarker::shown() const
{
    const wxString title = m_frame->GetTitle();
    return !title.empty() && title.Last() == '*';
}
