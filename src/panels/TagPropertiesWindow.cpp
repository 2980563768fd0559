/*
 * Stacks two tag property grids in one vertical sizer and shows one of them: the first in ID3v1
 * mode, the second in any other mode. layout() must run before setMode(), which does nothing until
 * the sizer exists. setMode() also does nothing unless the window was built for CurrentTag, whose
 * shown grid at layout time comes from the global mode holder.
 */
#include "panels/TagPropertiesWindow.h"

#include "core/TagModeHolder.h"
#include "panels/TagPropertyGrid.h"

#include <wx/sizer.h>
#include <wx/wupdlock.h>

TagPropertiesWindow::TagPropertiesWindow(wxWindow* parent, TagMode mode)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 450), wxTAB_TRAVERSAL, "panel"), m_mode(mode)
{
}

void TagPropertiesWindow::layout(TagPropertyGrid* v1pg, TagPropertyGrid* v2pg)
{
    m_v1pg = v1pg;
    m_v2pg = v2pg;
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_v1pg, wxSizerFlags(1).Expand());
    m_sizer->Add(m_v2pg, wxSizerFlags(1).Expand());
    SetSizer(m_sizer);
    const TagMode shown = m_mode == CurrentTag ? TagModeHolder::Instance()->mode() : m_mode;
    m_sizer->Show(m_v1pg, shown == Id3v1Tag);
    m_sizer->Show(m_v2pg, shown != Id3v1Tag);
    Layout();
}

void TagPropertiesWindow::setMode(TagMode mode)
{
    if (m_mode != CurrentTag || !m_sizer)
        return;
    wxWindowUpdateLocker freeze(this);
    m_sizer->Show(m_v1pg, mode == Id3v1Tag);
    m_sizer->Show(m_v2pg, mode != Id3v1Tag);
    Layout();
}
