/*
 * Builds a notebook of file-processing pages from the fixed Pages table and keeps two maps from
 * page id to table position and to page window. The constructor creates each page through
 * createPage, restores the tab chosen last time from the config, and registers the object as the
 * ProcessorPages instance. The destructor unregisters it, stores the selected tab's table
 * position, and deletes the page controllers. Commands and Apply requests go to whichever page
 * control applies: by focus for editing commands, and by page for Apply.
 */
#include "panels/FileProcessorCtrl.h"

#include "panels/EditorPropertyGrid.h"
#include "panels/FillTagCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/TagCtrl.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagEditorWindow.h"

#include <wx/aui/auibook.h>
#include <wx/config.h>
#include <wx/panel.h>

// The order here is the tab order, and the value stored under ActiveKey is a position in this
// table, not a page id.
const FileProcessorCtrl::PageInfo FileProcessorCtrl::Pages[4] = {
    {TagPageId, "Tag"},
    {EditorPageId, "Editor"},
    {RenamePageId, "Rename files"},
    {FillTagPageId, "Tags by filenames"},
};
const char* const FileProcessorCtrl::ActiveKey = "/Main/fp/active";

FileProcessorCtrl::FileProcessorCtrl(wxWindow* parent)
{
    m_notebook = new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400),
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    m_notebook->SetName("ProcessorNotebook");
    // A page for which createPage returns null is skipped, so its id gets no entry in either map
    // and showPage ignores it.
    for (int pos = 0; pos < int(std::size(Pages)); ++pos) {
        wxWindow* page = createPage(Pages[pos].id);
        if (!page)
            continue;
        m_pagePos[Pages[pos].id] = pos;
        m_pageWindows[Pages[pos].id] = page;
        addPage(Pages[pos].id);
        // The last argument selects a page only while the notebook is still empty, so the first
        // page added stays selected until restoreSelection picks the stored one.
        m_notebook->AddPage(page, Pages[pos].caption, m_notebook->GetPageCount() == 0);
    }
    // This runs after every page is added, so a stored position can refer to any of them.
    restoreSelection();
    ProcessorPages::SetInstance(this);
}

FileProcessorCtrl::~FileProcessorCtrl()
{
    if (ProcessorPages::Instance() == this)
        ProcessorPages::SetInstance(nullptr);
    // The selection is read before the page controllers are deleted. It is written only when a
    // config object exists and a tab is selected; for example, a selected Rename tab writes 2.
    const int active = activePage();
    if (wxConfigBase* config = wxConfigBase::Get(false); config && active >= 0)
        config->Write(ActiveKey, long(active));
    // Their settings are saved as they go; their windows go with the notebook.
    delete m_tagCtrl;
    delete m_editorCtrl;
    delete m_renameCtrl;
    delete m_fillTagCtrl;
}

// The one place where pages come to be.
wxWindow* FileProcessorCtrl::createPage(int id)
{
    switch (id) {
    case TagPageId:
        m_tagCtrl = new TagCtrl(TagPageName, m_notebook);
        return m_tagCtrl->panel();
    case EditorPageId:
        m_editorCtrl = new TagEditorCtrl(m_notebook);
        return m_editorCtrl->window();
    case RenamePageId:
        m_renameCtrl = new RenameCtrl(m_notebook);
        return m_renameCtrl->panel();
    case FillTagPageId:
        m_fillTagCtrl = new FillTagCtrl(m_notebook);
        return m_fillTagCtrl->panel();
    default:
        return nullptr;
    }
}

void FileProcessorCtrl::restoreSelection()
{
    long stored = -1;
    wxConfigBase* config = wxConfigBase::Get(false);
    // A missing key, or any stored value outside 0..3 (the four table entries), keeps the
    // selection made while the pages were added.
    if (!config || !config->Read(ActiveKey, &stored) || stored < 0 || stored >= long(std::size(Pages)))
        return;
    const int id = Pages[stored].id;
    if (hasPage(id))
        showPage(id);
}

int FileProcessorCtrl::activePage() const
{
    const int selection = m_notebook->GetSelection();
    if (selection == wxNOT_FOUND)
        return -1;
    wxWindow* page = m_notebook->GetPage(size_t(selection));
    // The selected window is mapped back to its id and then to its table position; for example,
    // the Rename panel gives RenamePageId and then 2.
    for (const auto& [id, window] : m_pageWindows)
        if (window == page)
            return m_pagePos.at(id);
    return -1;
}

void FileProcessorCtrl::showPage(int id)
{
    auto page = m_pageWindows.find(id);
    wxCHECK_RET(page != m_pageWindows.end() || (id >= TagPageId && id <= FillTagPageId),
                "m_pagePos.find(id) != m_pagePos.end()");
    if (page == m_pageWindows.end())
        return;
    // The notebook index is looked up each time because wxAUI_NB_TAB_MOVE lets the user reorder
    // tabs, so it need not match the table position.
    const int index = m_notebook->GetPageIndex(page->second);
    if (index != wxNOT_FOUND)
        m_notebook->SetSelection(size_t(index));
}

void FileProcessorCtrl::applyPage(int page)
{
    // Only the Editor, Rename and Tags-by-filenames pages have an apply step; any other page, or a
    // controller that was never created, does nothing.
    if (page == EditorPage && m_editorCtrl)
        m_editorCtrl->apply();
    else if (page == RenamePage && m_renameCtrl)
        m_renameCtrl->apply();
    else if (page == FillTagPage && m_fillTagCtrl)
        m_fillTagCtrl->apply();
}

bool FileProcessorCtrl::hasEditFocus() const
{
    return (m_tagCtrl && m_tagCtrl->hasFocus()) || editorHasFocus();
}

bool FileProcessorCtrl::editorHasFocus() const
{
    // The Editor page's grid takes the commands when the focus is in it or
    // in an editor of its rows (a combo box's text field is a grandchild):
    // its keys act once there, so a menu command chosen with the mouse is the
    // only way they arrive.
    if (!m_editorCtrl)
        return false;
    const wxWindow* grid = m_editorCtrl->grid();
    // Walks up from the focused window through its parents, so a combo box's text field reaches
    // the grid by way of the combo box.
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == grid)
            return true;
    return false;
}

void FileProcessorCtrl::processCommand(wxCommandEvent& event)
{
    // The Tag page takes precedence. When neither the Tag page nor the editor grid has focus, the
    // command is dropped.
    if (m_tagCtrl && m_tagCtrl->hasFocus())
        m_tagCtrl->processCommand(event);
    else if (editorHasFocus())
        m_editorCtrl->ProcessEvent(event);
}
