#include "panels/TagCtrl.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "panels/CoverListCtrl.h"
#include "panels/LyricsCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "panels/TagPropertiesWindow.h"
#include "panels/TagPropertyGrid.h"

#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

namespace {

// The tag views in toolbar order: their tag modes and name suffixes.
struct TagViewInfo {
    TagMode mode;
    const char* suffix;
};
const TagViewInfo TagViews[] = {
    {CurrentTag, "/Cur"},
    {GeneralTag, "/Com"},
    {Id3v1Tag, "/id3v1"},
    {Id3v2Tag, "/id3v2"},
};

// True when window lies inside ancestor (not when it is ancestor itself).
bool isInside(const wxWindow* window, const wxWindow* ancestor)
{
    if (!window || !ancestor || window == ancestor)
        return false;
    for (const wxWindow* w = window->GetParent(); w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

wxString TagCtrl::SettingKey(const wxString& name)
{
    return wxString::Format("/TC/%s/st", name);
}

TagCtrl::TagCtrl(const wxString& name, wxWindow* parent) : m_name(name)
{
    long stored = CurrentView;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Read(SettingKey(m_name), &stored, long(CurrentView));
    // The settings can hold any number; one that names no view shows the
    // current tag rather than failing the page.
    m_view = stored >= CurrentView && stored < ViewCount ? int(stored) : CurrentView;

    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL);
    m_sizer = new wxBoxSizer(wxVERTICAL);
    createToolbar();
    createViews();
}

TagCtrl::~TagCtrl()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(SettingKey(m_name), long(m_view));
    // The tag views save their grids while the grids are still there.
    if (m_coverList)
        m_coverList->Destroy();
    if (m_lyricsView)
        m_lyricsView->Destroy();
    for (TagPropertiesCtrl* view : m_tagViews)
        delete view; // null for a view never made
    m_toolbar->Unbind(wxEVT_TOOL, &TagCtrl::switchView, this);
}

void TagCtrl::createToolbar()
{
    m_toolbar = new wxAuiToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT);
    for (int id = ID_Menu_ViewCurrentTag; id <= ID_Menu_ViewLyrics; ++id)
        AddCheckTool16(id, m_toolbar);
    const int tool = ID_Menu_ViewCurrentTag + m_view;
    wxASSERT_MSG(tool >= ID_Menu_ViewCurrentTag && tool <= ID_Menu_ViewLyrics,
                 "idx >= ID_Menu_ViewCurrentTag && idx <= ID_Menu_ViewLyrics");
    m_toolbar->ToggleTool(tool, true);
    m_toolbar->Bind(wxEVT_TOOL, &TagCtrl::switchView, this);
    m_toolbar->Realize();
}

void TagCtrl::createViews()
{
    m_tagViews.assign(std::size(TagViews), nullptr);
    m_views.assign(ViewCount, nullptr);
    m_sizer->Add(m_toolbar, 0, wxEXPAND);
    // The shown view alone: hidden ones would not count in the size anyway.
    m_sizer->Show(ensureView(m_view));
    m_panel->SetSizer(m_sizer);
    m_sizer->SetSizeHints(m_panel);
    // Its grids' state again, now that they are laid out.
    if (TagPropertiesCtrl* view = m_view < int(m_tagViews.size()) ? m_tagViews[std::size_t(m_view)] : nullptr)
        view->loadState();
}

wxWindow* TagCtrl::ensureView(int index)
{
    wxWindow*& window = m_views.at(std::size_t(index));
    if (window)
        return window;
    if (index < int(m_tagViews.size())) {
        const TagViewInfo& info = TagViews[index];
        auto* view = new TagPropertiesCtrl(m_panel, info.mode, m_name + info.suffix);
        m_tagViews[std::size_t(index)] = view;
        window = view->window();
    } else if (index == ArtView) {
        m_coverList = new CoverListCtrl(m_panel, m_name + "/Cover");
        window = m_coverList;
    } else {
        m_lyricsView = new LyricsCtrl(m_panel, m_name + "/Lyrics");
        window = m_lyricsView;
    }
    // The sizer holds the toolbar, then the views made, in toolbar order.
    std::size_t place = 1;
    for (int i = 0; i < index; ++i)
        place += m_views[std::size_t(i)] ? 1 : 0;
    m_sizer->Insert(place, window, 1, wxEXPAND);
    m_sizer->Hide(window);
    return window;
}

wxWindow* TagCtrl::viewWindow(int index)
{
    return ensureView(index);
}

TagPropertiesCtrl* TagCtrl::tagView(int index)
{
    ensureView(index);
    return m_tagViews.at(std::size_t(index));
}

CoverListCtrl* TagCtrl::coverList()
{
    ensureView(ArtView);
    return m_coverList;
}

LyricsCtrl* TagCtrl::lyricsView()
{
    ensureView(LyricsView);
    return m_lyricsView;
}

void TagCtrl::switchView(wxCommandEvent& event)
{
    const int index = event.GetId() - ID_Menu_ViewCurrentTag;
    if (index < CurrentView || index >= ViewCount) {
        event.Skip();
        return;
    }
    if (index == m_view)
        return;
    const bool made = hasView(index);
    {
        wxWindowUpdateLocker freeze(m_panel);
        m_sizer->Hide(m_views[std::size_t(m_view)]);
        m_sizer->Show(ensureView(index));
        m_sizer->Layout();
    }
    // A grid made just now takes its stored state once it has its size.
    if (!made && index < int(m_tagViews.size()))
        m_tagViews[std::size_t(index)]->loadState();
    m_view = index;
    // A tool chosen other than by a click (a test, the keyboard) turns on too.
    if (!m_toolbar->GetToolToggled(event.GetId()))
        m_toolbar->ToggleTool(event.GetId(), true);
}

wxTextCtrl* TagCtrl::lyricsText() const
{
    return m_lyricsView ? m_lyricsView->textCtrl() : nullptr;
}

TagPropertiesCtrl* TagCtrl::focusedTagView() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    for (TagPropertiesCtrl* view : m_tagViews)
        if (view && isInside(focus, view->grid()))
            return view;
    return nullptr;
}

bool TagCtrl::hasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focusedTagView() || (focus && focus == lyricsText());
}

void TagCtrl::processCommand(wxCommandEvent& event)
{
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus == lyricsText())
        m_lyricsView->processCommand(event);
    else if (TagPropertiesCtrl* view = focusedTagView())
        view->ProcessEvent(event);
}
