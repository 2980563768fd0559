#include "app/MainAuiManager.h"

#include "app/AuiDockArt.h"
#include "app/DirTreeCtrl.h"
#include "app/ProcessorPanes.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"

#include <wx/config.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <algorithm>

const char* const MainAuiManager::PerspectiveKey = "/Main/amPerspective";
const char* const MainAuiManager::PaneInfoKey = "/Main/amPI/";

namespace {

bool readSetting(const wxString& key, wxString* value)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    return config && config->Read(key, value);
}

void writeSetting(const wxString& key, const wxString& value)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(key, value);
}

} // namespace

MainAuiManager::MainAuiManager(wxWindow* frame)
    : m_frame(frame)
    , m_manager(frame, wxAUI_MGR_DEFAULT)
{
}

MainAuiManager::~MainAuiManager() = default;

void MainAuiManager::initPaneNames()
{
    m_ids = {{IdFolders, "Folders"},       {IdProcessor, "Processor"}, {IdPrompt, "Patterns prompt"},
             {IdFilesTable, "FilesTable"}, {IdTag2, "Tag 2"},          {IdTag3, "Tag 3"},
             {IdTag4, "Tag 4"}};
    // The lower the layer, the nearer the centre: "Tag 4" sits innermost.
    m_tagPanes = {{IdTag2, {nullptr, 2}}, {IdTag3, {nullptr, 1}}, {IdTag4, {nullptr, 0}}};
}

void MainAuiManager::setDockArt()
{
    wxAuiDockArt* art = new AuiDockArt;
    m_manager.SetArtProvider(art);
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_HORIZONTAL);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxColour(127, 157, 185));
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, wxColour(223, 231, 238));
}

void MainAuiManager::createPanes()
{
    m_dirTree = new DirTreeCtrl(m_frame);
    ProcessorPanes* panels = ProcessorPanes::Instance();
    if (panels && !m_processor)
        m_processor = panels->createProcessor(m_frame);
    FilesTableCtrl::Create(m_frame);
    m_filesTable = FilesTableCtrl::Instance();
    if (panels && !m_prompt)
        m_prompt = panels->createPromptPane(m_frame);
}

void MainAuiManager::addPanes()
{
    // A pane's name, kept in the stored layout, is also its caption.
    auto named = [this](int id) { return wxAuiPaneInfo().Name(paneName(id)).Caption(paneName(id)); };
    m_manager.AddPane(m_filesTable->m_grid, wxAuiPaneInfo().Name(paneName(IdFilesTable)).CenterPane());
    // Wide enough for the path box, its button and a few levels of folders.
    m_manager.AddPane(m_dirTree->panel(),
                      named(IdFolders).Left().Show().BestSize(FoldersWidth, 400).MinSize(FoldersMinWidth, -1));
    if (m_processor)
        m_manager.AddPane(m_processor, named(IdProcessor).Right().Layer(3).Show().BestSize(ProcessorWidth, 400)
                                           .MinSize(ProcessorMinWidth, -1));
    if (m_prompt) {
        // Never smaller than the whole list of placeholders; a floating
        // frame's size counts its caption and borders as well.
        const wxSize list = m_prompt->GetBestSize();
        m_manager.AddPane(m_prompt, named(IdPrompt).Float().Hide().BestSize(list).MinSize(list).FloatingSize(
                                        list + wxSize(FloatingFrameBorder, FloatingFrameCaption)));
    }
    m_frameMinSize = m_frame->GetMinSize();
    loadPerspective();
    addTagPane(IdTag2);
    addTagPane(IdTag3);
    addTagPane(IdTag4);
}

void MainAuiManager::loadPerspective()
{
    wxString perspective;
    if (readSetting(PerspectiveKey, &perspective) && !perspective.empty())
        m_manager.LoadPerspective(perspective, true);
}

void MainAuiManager::addTagPane(int id)
{
    auto entry = m_tagPanes.find(id);
    ProcessorPanes* panels = ProcessorPanes::Instance();
    if (entry == m_tagPanes.end() || entry->second.first || !panels)
        return;
    const wxString name = m_ids[id];
    wxWindow* window = panels->createTagPane(name, m_frame);
    if (!window)
        return;
    entry->second.first = window;
    wxAuiPaneInfo info;
    info.Name(name).Caption(name).Right().Layer(entry->second.second).Dock().Hide();
    wxString saved;
    if (readSetting(PaneInfoKey + name, &saved) && !saved.empty())
        m_manager.LoadPaneInfo(saved, info);
    m_manager.AddPane(window, info);
}

void MainAuiManager::saveTagPane(int id)
{
    auto entry = m_tagPanes.find(id);
    if (entry == m_tagPanes.end() || !entry->second.first)
        return;
    const wxString name = m_ids[id];
    wxAuiPaneInfo& info = m_manager.GetPane(name);
    if (!info.IsOk())
        return;
    writeSetting(PaneInfoKey + name, m_manager.SavePaneInfo(info));
    wxWindow* window = entry->second.first;
    entry->second.first = nullptr;
    // Its layout is kept under its own key, not in the perspective.
    m_manager.DetachPane(window);
    if (ProcessorPanes* panels = ProcessorPanes::Instance())
        panels->destroyTagPane(window);
}

wxString MainAuiManager::paneName(int id) const
{
    auto name = m_ids.find(id);
    wxCHECK_MSG(name != m_ids.end(), wxString(), "m_ids.find(id) != m_ids.end()");
    return name->second;
}

wxAuiPaneInfo& MainAuiManager::pane(int id) const
{
    return m_manager.GetPane(paneName(id));
}

bool MainAuiManager::hasPane(int id) const
{
    return m_ids.count(id) && pane(id).IsOk();
}

void MainAuiManager::showPane(int id, bool show)
{
    wxAuiPaneInfo& info = pane(id);
    // A pane that is not there must not turn the framework's shared empty
    // pane into a hidden one.
    if (!info.IsOk())
        return;
    info.Show(show);
    m_manager.Update();
    // A pane shown beside the others takes its width from them, not from
    // the file table.
    fitSideDocks();
}

void MainAuiManager::showTagPane(int id)
{
    wxAuiPaneInfo& info = pane(id);
    if (!info.IsOk())
        return;
    info.Show(!info.IsShown());
    m_manager.Update();
    fitSideDocks();
}

void MainAuiManager::fitSideDocks()
{
    keepRoomForDocks();
    m_manager.fitSideDocks();
}

void MainAuiManager::keepRoomForDocks()
{
    // Below the docks' narrowest widths the framework lays the panes over
    // each other and over the table.
    const int decoration = m_frame->GetSize().x - m_frame->GetClientSize().x;
    wxSize minimum = m_frameMinSize;
    minimum.x = std::max(minimum.x, m_manager.sideDocksMinWidth() + decoration);
    if (minimum != m_frame->GetMinSize())
        m_frame->SetMinSize(minimum);
    auto* topLevel = wxDynamicCast(m_frame, wxTopLevelWindow);
    if (m_frame->GetSize().x < minimum.x && !(topLevel && (topLevel->IsMaximized() || topLevel->IsFullScreen())))
        m_frame->SetSize(minimum.x, m_frame->GetSize().y);
}

bool MainAuiManager::isPaneShown(int id) const
{
    const wxAuiPaneInfo& info = pane(id);
    return info.IsOk() && info.IsShown();
}

void MainAuiManager::destroyPanes()
{
    saveTagPane(IdTag2);
    saveTagPane(IdTag3);
    saveTagPane(IdTag4);
    ProcessorPanes* panels = ProcessorPanes::Instance();
    if (panels && m_prompt)
        panels->destroyPromptPane();
    m_prompt = nullptr;
    // Before the frame's windows go: the tree keeps its settings from them.
    delete m_dirTree;
    m_dirTree = nullptr;
    if (panels && m_processor)
        panels->destroyProcessor();
    m_processor = nullptr;
    FilesTableCtrl::Destroy();
    m_filesTable = nullptr;
}

void MainAuiManager::savePerspective()
{
    writeSetting(PerspectiveKey, m_manager.SavePerspective());
}
