/*
 * Shows the pictures of the current file's tag as thumbnails, with a toolbar of picture commands.
 * The panel follows CurrentFileHub and TagModeHolder through signal connections: a new file, a
 * refresh, a change to the Art field or a change of tag mode rebuilds the list from the tag. Each
 * tool turns into a command that the undo history runs, except saving to files, which runs
 * directly. Commands receive the panel and read the selected thumbnail indexes, which match the
 * tag's cover indexes.
 */
#include "panels/CoverListCtrl.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "core/CoverCommand.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "panels/ArtThumbnailItem.h"
#include "panels/PanelToolbar.h"
#include "panels/wxThumbnailCtrl.h"
#include "tags/MP3File.h"
#include "tags/MP3Tag.h"

#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/sizer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CoverListCtrl, wxPanel)
    EVT_MENU(ID_Menu_CoverAdd, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverSave, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverRemoveSelected, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverRemoveAll, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverAddOnline, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverEditProperties, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverEmbed, CoverListCtrl::OnTool)
    EVT_MENU(ID_Menu_CoverLink, CoverListCtrl::OnTool)
    EVT_UPDATE_UI_RANGE(ID_Menu_CoverAdd, ID_Menu_CoverRemoveAll, CoverListCtrl::OnUpdateTool)
    EVT_UPDATE_UI_RANGE(ID_Menu_CoverRemoveSelected, ID_Menu_CoverEmbed, CoverListCtrl::OnUpdateTool)
wxEND_EVENT_TABLE()
// clang-format on

CoverListCtrl::CoverListCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, "panel"), m_name(name)
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    // The tools come in two groups: adding, saving and removing, then editing and switching
    // between embedding and linking.
    m_toolbar = NewPanelToolbar(this, {{ID_Menu_CoverAdd, ID_Menu_CoverSave, ID_Menu_CoverRemoveSelected,
                                        ID_Menu_CoverRemoveAll, ID_Menu_CoverAddOnline},
                                       {ID_Menu_CoverEditProperties, ID_Menu_CoverEmbed, ID_Menu_CoverLink}});
    m_toolbar->Realize();
    m_sizer->Add(m_toolbar, 0, wxEXPAND);

    // Several pictures can be selected at once, and each one has text lines above and below it,
    // which ArtThumbnailItem fills.
    m_thumbnails = new wxThumbnailCtrl(this, TC_MULTI_SELECT | TC_LABELS_BELOW | TC_LABELS_ABOVE);
    m_thumbnails->setImageSize(wxSize(200, 200));
    m_thumbnails->setGap(10);
    m_sizer->Add(m_thumbnails, 1, wxEXPAND);
    SetSizer(m_sizer);
    m_sizer->SetSizeHints(this);
    m_thumbnails->Bind(wxEVT_THUMB_LEFT_DCLICK, &CoverListCtrl::OnThumbnailDClick, this);

    CurrentFileHub* hub = CurrentFileHub::Instance();
    // The lambdas capture this, so the destructor disconnects them all before the panel goes away.
    m_onFile = hub->fileSignal.connect([this](MP3File* file) { onCurrentFileChanged(file); });
    m_onReload = hub->refreshSignal.connect([this] { reload(); });
    m_onField = hub->fieldSignal.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_onMode = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
    // A panel made while a file is current shows it at once.
    onCurrentFileChanged(hub->file());
}

CoverListCtrl::~CoverListCtrl()
{
    m_onMode.disconnect();
    m_onField.disconnect();
    m_onFile.disconnect();
    m_onReload.disconnect();
}

// ---------------------------------------------------------------- following the current file

void CoverListCtrl::onCurrentFileChanged(MP3File* file)
{
    if (file == m_mp3File)
        return;
    // The thumbnails are cleared even when the new file is null, so a panel with no file shows
    // nothing.
    m_thumbnails->Clear();
    m_mp3File = file;
    if (m_mp3File)
        fill();
}

void CoverListCtrl::reload()
{
    if (!m_mp3File)
        return;
    // fill freezes the control as well; freezes nest, so the clear and the refill are drawn as one
    // update.
    m_thumbnails->Freeze();
    m_thumbnails->Clear();
    fill();
    m_thumbnails->Thaw();
}

void CoverListCtrl::onFieldChanged(MP3FieldCode code)
{
    // Only a change to pictures matters; other fields leave the thumbnails as they are.
    if (m_mp3File && code == MP3FieldCode::Art)
        reload();
}

void CoverListCtrl::onTagModeChanged(TagMode)
{
    // The mode decides which tag CurrentTag picks, so the list is rebuilt for it; with no file,
    // reload returns at once.
    reload();
}

void CoverListCtrl::fill()
{
    m_thumbnails->Freeze();
    // The folder is given to each item, which resolves relative picture links against it.
    const wxString folder = wxFileName(FilesChanger::Instance()->filePath(m_mp3File)).GetPath(wxPATH_GET_VOLUME);
    // The thumbnail order is the cover index order, which the commands depend on when they read
    // selection().
    for (int i = 0; i < m_mp3File->chooseTag(CurrentTag)->coversCount(); ++i)
        m_thumbnails->Append(new ArtThumbnailItem(m_mp3File->getCover(CurrentTag, std::size_t(i)), folder));
    m_thumbnails->Thaw();
}

// ---------------------------------------------------------------- selection for the commands

std::vector<int> CoverListCtrl::selection() const
{
    const wxArrayInt& selected = m_thumbnails->GetSelections();
    return std::vector<int>(selected.begin(), selected.end());
}

void CoverListCtrl::select(int index)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < m_thumbnails->GetCount())
        m_thumbnails->Select(index, true);
}

int CoverListCtrl::count() const
{
    return m_thumbnails->GetCount();
}

// ---------------------------------------------------------------- tools

std::unique_ptr<Command> CoverListCtrl::commandFor(int id)
{
    switch (id) {
    case ID_Menu_CoverAdd:
        return std::make_unique<CommandCoverAdd>(m_mp3File);
    case ID_Menu_CoverSave:
        return std::make_unique<CommandCoverSave>(m_mp3File, this);
    case ID_Menu_CoverRemoveSelected:
        return std::make_unique<CommandCoverRemoveSelected>(m_mp3File, this);
    case ID_Menu_CoverRemoveAll:
        // Removing all pictures needs no selection, so the panel is not passed.
        return std::make_unique<CommandCoverRemoveAll>(m_mp3File, -1);
    case ID_Menu_CoverAddOnline:
        return std::make_unique<CommandCoverAddOnline>(m_mp3File, this);
    case ID_Menu_CoverEditProperties:
        return std::make_unique<CommandCoverEditProperties>(m_mp3File, this);
    case ID_Menu_CoverEmbed:
        return std::make_unique<CommandCoverEmbed>(m_mp3File, this);
    case ID_Menu_CoverLink:
        return std::make_unique<CommandCoverLink>(m_mp3File, this);
    default:
        return nullptr;
    }
}

void CoverListCtrl::runTool(int id)
{
    // With no current file, no tool runs; toolShouldBeEnabled keeps every tool disabled in that
    // case too.
    if (!m_mp3File)
        return;
    std::unique_ptr<Command> command = commandFor(id);
    if (!command)
        return;
    // Saving pictures to files changes no tag: nothing to undo.
    if (id == ID_Menu_CoverSave)
        command->execute();
    else
        UndoHistory::Instance()->submit(std::move(command));
}

void CoverListCtrl::OnTool(wxCommandEvent& event)
{
    runTool(event.GetId());
}

void CoverListCtrl::OnThumbnailDClick(wxThumbnailEvent&)
{
    runTool(ID_Menu_CoverEditProperties);
}

bool CoverListCtrl::toolShouldBeEnabled(int id) const
{
    if (!m_mp3File)
        return false;
    switch (id) {
    case ID_Menu_CoverAdd:
    case ID_Menu_CoverAddOnline:
    case ID_Menu_CoverRemoveAll:
        return true;
    case ID_Menu_CoverRemoveSelected:
    case ID_Menu_CoverEditProperties:
    case ID_Menu_CoverSave:
        // GetSelection returns -1 when nothing is selected.
        return m_thumbnails->GetSelection() != -1;
    case ID_Menu_CoverEmbed:
    case ID_Menu_CoverLink: {
        if (m_thumbnails->GetSelection() == -1 || TagModeHolder::Instance()->mode() == Id3v1Tag)
            return false;
        // In the general view the ID3v2 pictures come first: the index test
        // keeps the links of the ID3v1 side out.
        const int id3v2Count = m_mp3File->id3v2().coversCount();
        // Embed is offered when a selected picture is linked, and Link is offered when a selected
        // one is embedded.
        const bool wantLinked = id == ID_Menu_CoverEmbed;
        for (int i : m_thumbnails->GetSelections())
            if (i < id3v2Count && m_mp3File->getCover(CurrentTag, std::size_t(i)).isLinked() == wantLinked)
                return true;
        return false;
    }
    default:
        return false;
    }
}

void CoverListCtrl::OnUpdateTool(wxUpdateUIEvent& event)
{
    // The same test enables both the toolbar buttons and any menu items with these ids.
    UpdateToolEnabled(m_toolbar, event.GetId(), toolShouldBeEnabled(event.GetId()));
}
