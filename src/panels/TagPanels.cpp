/*
 * Owns the tag-related panes behind the ProcessorPanes interface: one file processor, one patterns
 * prompt and any number of tag pages. Each pane is made on demand and held by unique_ptr. Tag
 * pages are keyed by their panel window so destroyTagPane can find them. Focus questions and edit
 * commands go to the processor when it exists.
 */
#include "panels/TagPanels.h"

#include "panels/FileProcessorCtrl.h"
#include "panels/PatternsPromptPane.h"
#include "panels/TagCtrl.h"

#include <wx/aui/auibook.h>
#include <wx/panel.h>

namespace {

// The object made by Install, kept so Uninstall can delete it.
TagPanels* s_installed = nullptr;

} // namespace

TagPanels::TagPanels() = default;
TagPanels::~TagPanels() = default;

// Does nothing when some ProcessorPanes instance is already set.
void TagPanels::Install()
{
    if (ProcessorPanes::Instance())
        return;
    s_installed = new TagPanels;
    ProcessorPanes::SetInstance(s_installed);
}

void TagPanels::Uninstall()
{
    delete s_installed;
    s_installed = nullptr;
}

// A second call returns the existing notebook and ignores the new parent.
wxWindow* TagPanels::createProcessor(wxWindow* parent)
{
    if (!m_processor)
        m_processor = std::make_unique<FileProcessorCtrl>(parent);
    return m_processor->notebook();
}

void TagPanels::destroyProcessor()
{
    m_processor.reset();
}

bool TagPanels::hasEditFocus() const
{
    return m_processor && m_processor->hasEditFocus();
}

void TagPanels::editCommand(wxCommandEvent& event)
{
    if (m_processor)
        m_processor->processCommand(event);
}

// The map key is the page's panel, the window the caller later passes back to destroyTagPane.
wxWindow* TagPanels::createTagPane(const wxString& name, wxWindow* parent)
{
    auto page = std::make_unique<TagCtrl>(name, parent);
    wxWindow* window = page->panel();
    m_tagPanes[window] = std::move(page);
    return window;
}

void TagPanels::destroyTagPane(wxWindow* pane)
{
    if (!pane)
        return;
    // The page keeps its settings while its windows are still there.
    m_tagPanes.erase(pane);
    // Erasing first destroys the TagCtrl, which writes its settings and destroys its views, before
    // the panel itself goes.
    pane->Destroy();
}

// Linear search; with duplicate names the first in map order wins.
TagCtrl* TagPanels::tagPane(const wxString& name) const
{
    for (const auto& [window, page] : m_tagPanes)
        if (page->name() == name)
            return page.get();
    return nullptr;
}

wxWindow* TagPanels::createPromptPane(wxWindow* parent)
{
    if (!m_promptPane)
        m_promptPane = std::make_unique<PatternsPromptPane>(parent);
    return m_promptPane->panel();
}

void TagPanels::destroyPromptPane()
{
    // The prompt is deleted before the pane object is released.
    if (m_promptPane)
        m_promptPane->deletePrompt();
    m_promptPane.reset();
}
