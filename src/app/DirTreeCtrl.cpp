#include "app/DirTreeCtrl.h"

#include "app/ConfigEx.h"
#include "app/FileChooserFit.h"
#include "app/ResourceImages.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {

const char* const CurPathKey = "/Folders/curPath";
const char* const SubfoldersKey = "/Folders/subfolders";
const char* const HistoryDirsKey = "/Folders/history/dirs";
const char* const HistoryLensKey = "/Folders/history/lens";

// In the order of the folder control's icon indices: folder, open folder,
// computer, drive, CD-ROM, floppy, removable, file, executable.
const char* const TreeIcons[] = {
    "folder_16.png", "folderopen_16.png", "computer_16.png", "harddrive_16.png", "cdrom_16.png",
    "floppy_16.png", "removable_16.png",  "normalfile_16.png", "exefile_16.png",
};

bool sameFolder(const wxString& a, const wxString& b)
{
    return wxFileName::DirName(a).SameAs(wxFileName::DirName(b));
}

} // namespace

DirTreeCtrl::DirTreeCtrl(wxWindow* parent) : m_parent(parent)
{
    createControls();
    restore();
}

DirTreeCtrl::~DirTreeCtrl()
{
    save();
    // The tree outlives this object for a moment; it must not paint with a
    // deleted image list.
    if (m_dirCtrl)
        m_dirCtrl->GetTreeCtrl()->SetImageList(nullptr);
    delete m_imageList;
}

void DirTreeCtrl::createControls()
{
    m_panel = new wxPanel(m_parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
                          "panel");
    m_panel->SetName("Folders");

    m_pathBox = new wxComboBox(m_panel, IdPathBox, wxEmptyString, wxDefaultPosition, wxSize(40, -1), 0, nullptr,
                               wxCB_DROPDOWN | wxTE_PROCESS_ENTER, wxDefaultValidator, "comboBox");
    m_pathBox->SetHint("Enter a path here");
    m_openButton = new wxBitmapButton(m_panel, IdOpen, LoadPngResource("go_16.png"), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    m_openButton->SetToolTip("Open folder");
    m_subfolders = new wxCheckBox(m_panel, IdSubfolders, "&Search in subfolders", wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "check");
    m_refreshButton = new wxBitmapButton(m_panel, IdRefresh, LoadPngResource("refreshtree_16.png"),
                                         wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    m_refreshButton->SetToolTip("Refresh Folders Tree");
    m_dirCtrl = new wxGenericDirCtrl(m_panel, wxID_ANY, "/", wxDefaultPosition, wxSize(200, 400),
                                     wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL | wxSUNKEN_BORDER, wxEmptyString, 0,
                                     "treeCtrl");

    m_imageList = new wxImageList(16, 16, true);
    for (const char* name : TreeIcons)
        m_imageList->Add(LoadPngResource(name));
    m_dirCtrl->GetTreeCtrl()->SetImageList(m_imageList);
    m_dirCtrl->ShowHidden(true);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_pathBox, 1, wxALL | wxEXPAND, 1);
    pathRow->Add(m_openButton, 0, wxALL | wxEXPAND, 1);
    auto* flagRow = new wxBoxSizer(wxHORIZONTAL);
    flagRow->Add(m_subfolders, 1, wxALL | wxEXPAND, 1);
    // At the right end: the box before it stretches.
    flagRow->Add(m_refreshButton, 0, wxALL | wxEXPAND, 1);
    sizer->Add(pathRow, 0, wxALL | wxEXPAND, 1);
    sizer->Add(flagRow, 0, wxALL | wxEXPAND, 1);
    sizer->Add(m_dirCtrl, 1, wxALL | wxEXPAND, 1);
    m_panel->SetSizer(sizer);
    sizer->SetSizeHints(m_panel);

    m_openButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnOpen(event); });
    // Enter after a typed path does what the open button beside it does.
    m_pathBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& event) { OnOpen(event); });
    m_refreshButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnRefresh(event); });
    // Handled here completely: the folder control's own handling of an
    // activated item does not run.
    m_dirCtrl->GetTreeCtrl()->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) { OnItemActivated(event); });
}

void DirTreeCtrl::restore()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    wxString path;
    if (config && config->Read(CurPathKey, &path)) {
        m_dirCtrl->SetPath(path);
        wxTreeCtrl* tree = m_dirCtrl->GetTreeCtrl();
        const wxTreeItemId selected = tree->GetSelection();
        if (selected.IsOk())
            tree->Collapse(selected);
    }
    bool subfolders = false;
    if (config && config->Read(SubfoldersKey, &subfolders))
        m_subfolders->SetValue(subfolders);
    wxArrayString entries;
    wxString current;
    if (ConfigEx::Get()->readTextList(HistoryDirsKey, HistoryLensKey, &entries, &current)) {
        m_pathBox->Set(entries);
        m_pathBox->SetValue(current);
    }
}

void DirTreeCtrl::save()
{
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(CurPathKey, m_dirCtrl->GetPath());
        config->Write(SubfoldersKey, m_subfolders->GetValue());
    }
    ConfigEx::Get()->writeTextList(HistoryDirsKey, HistoryLensKey, m_pathBox->GetStrings(), m_pathBox->GetValue());
}

bool DirTreeCtrl::selectFolder(const wxString& path)
{
    const wxString before = m_dirCtrl->GetPath();
    m_dirCtrl->SetPath(path);
    if (sameFolder(m_dirCtrl->GetPath(), path))
        return true;
    // The tree reads a folder's subfolders once, when it first opens it, so a
    // folder made since then is not among them: the deepest folder reached
    // is read again and the path tried once more.
    if (wxDirExists(path)) {
        m_dirCtrl->CollapsePath(m_dirCtrl->GetPath());
        m_dirCtrl->SetPath(path);
        if (sameFolder(m_dirCtrl->GetPath(), path))
            return true;
    }
    if (!before.empty())
        m_dirCtrl->SetPath(before);
    return false;
}

void DirTreeCtrl::OnOpen(wxCommandEvent&)
{
    const wxString typed = m_pathBox->GetValue();
    if (typed.empty())
        return;
    // The tree would stop at the deepest folder that exists along the path and
    // load that one instead: a typo must not open an ancestor (perhaps the
    // whole disk, with its subfolders).
    if (!wxDirExists(typed)) {
        wxMessageBox(wxString::Format("The folder %s does not exist", typed), "Error", wxOK | wxICON_ERROR, m_parent);
        return;
    }
    // Also the folder the tree already shows: it is selected at start
    // without being loaded, and opening it again reads it again.
    if (!selectFolder(typed))
        return;
    addToHistory();
    announce();
}

void DirTreeCtrl::addToHistory()
{
    const wxString typed = m_pathBox->GetValue();
    if (m_pathBox->FindString(typed, true) != wxNOT_FOUND)
        return;
    m_pathBox->Insert(typed, 0);
    if (m_pathBox->GetCount() > MaxHistory)
        m_pathBox->Delete(m_pathBox->GetCount() - 1);
    // Changing the list may clear the text field on GTK.
    m_pathBox->SetValue(typed);
}

void DirTreeCtrl::OnRefresh(wxCommandEvent&)
{
    m_dirCtrl->ReCreateTree();
}

void DirTreeCtrl::OnItemActivated(wxTreeEvent& event)
{
    const wxString path = m_dirCtrl->GetPath();
    if (path == m_lastPath) {
        wxTreeCtrl* tree = m_dirCtrl->GetTreeCtrl();
        const wxTreeItemId item = event.GetItem();
        if (item.IsOk() && tree->IsExpanded(item))
            tree->Collapse(item);
        else
            m_dirCtrl->ExpandPath(path);
        return;
    }
    m_dirCtrl->ExpandPath(path);
    announce();
}

void DirTreeCtrl::announce()
{
    // The last path is set first: a slot that refuses the folder puts the
    // tree and the last path back with showFolder.
    const wxString path = m_dirCtrl->GetPath();
    m_lastPath = path;
    (*this)(path, m_subfolders->GetValue());
}

void DirTreeCtrl::showFolder(const wxString& path)
{
    m_dirCtrl->SetPath(path);
    m_lastPath = path;
}

void DirTreeCtrl::openFolder()
{
    wxDirDialog dialog(m_parent, "Choose folder:", m_dirCtrl->GetPath(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    FileChooserFit::Arrange(dialog);
    if (dialog.ShowModal() == wxID_OK)
        openChosenFolder(dialog.GetPath());
}

void DirTreeCtrl::openChosenFolder(const wxString& path)
{
    if (selectFolder(path))
        announce();
}

void DirTreeCtrl::rescan()
{
    if (m_lastPath.empty())
        m_lastPath = m_dirCtrl->GetPath();
    (*this)(m_lastPath, m_subfolders->GetValue());
}
