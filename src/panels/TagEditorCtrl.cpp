/*
 * Runs the Editor page, where values typed into a property grid are applied to files as one task.
 * Two grids, one for ID3v1 fields and a larger one for ID3v2, sit in a TagEditorWindow. m_pg
 * points at the grid that matches the global tag mode, and every command acts on it. Button
 * signals from the window lead to apply, clear and fill, and the mode signal swaps the grids. The
 * current-file signal enables Apply and Fill only while a file is current. Grid state is loaded at
 * construction and saved at destruction under fixed keys.
 */
#include "panels/TagEditorCtrl.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "core/CommandMain.h"
#include "core/CurrentFileHub.h"
#include "core/TagModeHolder.h"
#include "core/Task.h"
#include "core/Utilities.h"
#include "panels/EditorPropertyGrid.h"
#include "panels/TagEditorWindow.h"

#include <wx/button.h>
#include <wx/menu.h>

#include <memory>

namespace {

using Item = FieldListItem;
using Code = MP3FieldCode;

// The fields the Editor page sets on many files at once: what can be typed.
const PropertyRows<10> EditorRowsV1 = fixedFieldRows<10>({"Main", Item::field(Code::Filename), TagFields,
                                                          Item::field(Code::Writer)});
// The ID3v2 rows add the "Additional" and "Web pages" categories to the main ones, 37 rows in all.
const PropertyRows<37> EditorRowsV2 = fixedFieldRows<37>({"Main", Item::field(Code::Filename), TagFields, "Additional",
                                                          AdditionalFields, "Web pages", WebPageFields});

} // namespace

// Plain array views of the row tables, sized 10 and 37 so std::size gives the count passed to
// populate.
const PropertyRow (&EditorFieldsV1)[10] = EditorRowsV1.rows;
const PropertyRow (&EditorFieldsV2)[37] = EditorRowsV2.rows;

// Config keys under which each grid's state is loaded in the constructor and saved in the
// destructor.
const char* const TagEditorCtrl::V1Key = "/TE/v1";
const char* const TagEditorCtrl::V2Key = "/TE/v2";

// clang-format off
wxBEGIN_EVENT_TABLE(TagEditorCtrl, wxEvtHandler)
    EVT_MENU(wxID_CUT, TagEditorCtrl::OnCut)
    EVT_MENU(wxID_COPY, TagEditorCtrl::OnCopy)
    EVT_MENU(wxID_PASTE, TagEditorCtrl::OnPaste)
    EVT_MENU(wxID_CLEAR, TagEditorCtrl::OnDelete)
    EVT_MENU_RANGE(ID_Menu_CaseUpper, ID_Menu_CaseAllWords, TagEditorCtrl::OnChangeRegister)
wxEND_EVENT_TABLE()
// clang-format on

TagEditorCtrl::TagEditorCtrl(wxWindow* parent)
{
    // Order matters: the grids need the window as parent, layout needs both grids, and loadState
    // runs after populate so the rows it restores exist.
    m_menu = new wxMenu;
    m_window = new TagEditorWindow(parent);
    m_v1pg = new EditorPropertyGrid(m_window);
    m_v2pg = new EditorPropertyGrid(m_window);
    const TagMode mode = TagModeHolder::Instance()->mode();
    m_window->layout(m_v1pg, m_v2pg, mode);
    m_v1pg->populate(EditorFieldsV1, std::size(EditorFieldsV1));
    m_v2pg->populate(EditorFieldsV2, std::size(EditorFieldsV2));
    m_v1pg->Bind(wxEVT_PG_RIGHT_CLICK, &TagEditorCtrl::OnPropertyRightClick, this);
    m_v2pg->Bind(wxEVT_PG_RIGHT_CLICK, &TagEditorCtrl::OnPropertyRightClick, this);
    // Any mode other than Id3v1Tag selects the ID3v2 grid.
    m_pg = mode == Id3v1Tag ? m_v1pg : m_v2pg;
    m_v1pg->loadState(V1Key);
    m_v2pg->loadState(V2Key);
    m_window->applyButton()->Disable();
    m_window->fillButton()->Disable();
    buildMenu();

    // The connections are kept so the destructor can cut them before the grids are saved and the
    // menu is deleted.
    m_onApply = m_window->m_applySignal.connect([this] { apply(); });
    m_onClear = m_window->m_clearSignal.connect([this] { clear(); });
    m_onFill = m_window->m_fillSignal.connect([this] { fill(); });
    m_onMode = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode m) { setMode(m); });
    CurrentFileHub* hub = CurrentFileHub::Instance();
    m_onFile = hub->fileSignal.connect([this](MP3File* file) { onCurrentFileChanged(file); });
    // The page may come after the table already has a current file.
    onCurrentFileChanged(hub->file());
}

// Disconnecting first means no signal reaches this object while it is being torn down.
TagEditorCtrl::~TagEditorCtrl()
{
    m_onApply.disconnect();
    m_onClear.disconnect();
    m_onFill.disconnect();
    m_onMode.disconnect();
    m_onFile.disconnect();
    m_v1pg->saveState(V1Key);
    m_v2pg->saveState(V2Key);
    delete m_menu;
}

void TagEditorCtrl::buildMenu()
{
    AppendMenuItem(m_menu, wxID_CUT);
    AppendMenuItem(m_menu, wxID_COPY);
    AppendMenuItem(m_menu, wxID_PASTE);
    AppendMenuItem(m_menu, wxID_CLEAR);
    m_menu->AppendSeparator();
    auto* cases = new wxMenu;
    AppendMenuItem(cases, ID_Menu_CaseUpper);
    AppendMenuItem(cases, ID_Menu_CaseLower);
    AppendMenuItem(cases, ID_Menu_CaseFirst);
    AppendMenuItem(cases, ID_Menu_CaseAllWords);
    // Only the top menu is stored in m_menu; the case submenu is attached to it.
    m_menu->AppendSubMenu(cases, "C&hange case");
    // The menu's commands go to the controller's event table.
    m_menu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ProcessEvent(event); });
}

void TagEditorCtrl::setMode(TagMode mode)
{
    m_window->setMode(mode);
    m_pg = mode == Id3v1Tag ? m_v1pg : m_v2pg;
}

// With no current file there is nothing to apply to or fill from, so both buttons are off.
void TagEditorCtrl::onCurrentFileChanged(MP3File* file)
{
    m_window->applyButton()->Enable(file != nullptr);
    m_window->fillButton()->Enable(file != nullptr);
}

void TagEditorCtrl::apply()
{
    // A value still being typed is part of what the user applies.
    m_pg->CommitChangesFromEditor();
    // The task takes the global tag mode, not a mode of its own.
    auto task = std::make_unique<TaskEditor>(TagModeHolder::Instance()->mode());
    for (wxPropertyGridIterator it = m_pg->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        const wxPGProperty* p = *it;
        // Only rows the user changed since the last clear or fill go into the task.
        if (p->HasFlag(wxPG_PROP_MODIFIED))
            task->addItem(p->GetValueAsString(), EditorPropertyGrid::getMP3Code(p));
    }
    // With no changed row nothing runs, and the unique_ptr deletes the empty task.
    if (task->count() == 0)
        return;
    // release means the unique_ptr no longer deletes the task when apply returns.
    CommandTaskEditorApply(task.release()).execute();
}

void TagEditorCtrl::clear()
{
    m_pg->clear();
    m_pg->SetFocus();
}

void TagEditorCtrl::fill()
{
    m_pg->fillFromFile(CurrentFileHub::Instance()->file());
    m_pg->SetFocus();
}

// ---------------------------------------------------------------- menu

void TagEditorCtrl::OnPropertyRightClick(wxPropertyGridEvent& event)
{
    // Categories and disabled rows get no menu.
    wxPGProperty* p = event.GetProperty();
    if (!p || p->IsCategory() || !p->IsEnabled())
        return;
    // Selecting the clicked row first makes the menu's commands act on it rather than on an
    // earlier selection.
    if (m_pg->GetSelection() != p)
        m_pg->SelectProperty(p, false);
    m_pg->PopupMenu(m_menu);
}

void TagEditorCtrl::OnCut(wxCommandEvent&)
{
    m_pg->cutSelected();
}

void TagEditorCtrl::OnCopy(wxCommandEvent&)
{
    m_pg->copySelected();
}

void TagEditorCtrl::OnPaste(wxCommandEvent&)
{
    m_pg->pasteSelected();
}

void TagEditorCtrl::OnDelete(wxCommandEvent&)
{
    m_pg->deleteSelected();
}

// Read-only rows, categories and empty values are left alone. An id in the range that matches no
// case keeps CaseUnchanged.
void TagEditorCtrl::OnChangeRegister(wxCommandEvent& event)
{
    wxPGProperty* p = m_pg->GetSelection();
    if (!p || p->IsCategory() || EditorPropertyGrid::isReadOnly(p))
        return;
    const wxString text = p->GetValueAsString();
    if (text.empty())
        return;
    int kind = CaseUnchanged;
    switch (event.GetId()) {
    case ID_Menu_CaseUpper:
        kind = CaseUpper;
        break;
    case ID_Menu_CaseLower:
        kind = CaseLower;
        break;
    case ID_Menu_CaseFirst:
        kind = CaseFirst;
        break;
    case ID_Menu_CaseAllWords:
        kind = CaseWords;
        break;
    }
    // changeAsUser goes through the grid as if the user typed the new text, so the row counts as
    // modified for apply.
    m_pg->changeAsUser(p, ChangeCase(text, kind));
}
