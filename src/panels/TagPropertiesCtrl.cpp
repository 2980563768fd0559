/*
 * Shows the tags of the current file in one of two property grids (ID3v1 or ID3v2) and turns user
 * edits into undoable commands. A view has a fixed tag mode or CurrentTag; a CurrentTag view
 * follows the global mode and swaps m_pg between the grids. Signals from the current-file hub, the
 * mode holder and the view charset refill, refresh or enable rows. During runEdit, m_lock blocks
 * those refills. A lazily built context menu and the event table route cut, copy, paste, case,
 * trimming, encoding and whole-tag commands to the selected row or the current file.
 */
#include "panels/TagPropertiesCtrl.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "core/CharsetConv.h"
#include "core/CommandMain.h"
#include "core/CommandTag.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/ShellServices.h"
#include "core/TagClipboard.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "core/Utilities.h"
#include "core/ViewCharsetHolder.h"
#include "panels/CommandPropertyAssignValue.h"
#include "panels/TagPropertiesWindow.h"
#include "panels/TagPropertyGrid.h"
#include "tags/Id3Genres.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"
#include "tags/Mcdi.h"

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/wupdlock.h>

#include <memory>
#include <string>

// clang-format off
wxBEGIN_EVENT_TABLE(TagPropertiesCtrl, wxEvtHandler)
    EVT_MENU(ID_Menu_PlayFiles, TagPropertiesCtrl::OnPlay)
    EVT_MENU(wxID_CUT, TagPropertiesCtrl::OnCut)
    EVT_MENU(wxID_COPY, TagPropertiesCtrl::OnCopy)
    EVT_MENU(wxID_PASTE, TagPropertiesCtrl::OnPaste)
    EVT_MENU(wxID_CLEAR, TagPropertiesCtrl::OnDelete)
    EVT_MENU(ID_Menu_CutTag, TagPropertiesCtrl::OnTagCommand)
    EVT_MENU(ID_Menu_CopyTag, TagPropertiesCtrl::OnCopyTag)
    EVT_MENU(ID_Menu_PasteTag, TagPropertiesCtrl::OnTagCommand)
    EVT_MENU_RANGE(ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, TagPropertiesCtrl::OnTagCommand)
    EVT_MENU(ID_Menu_GoUrl, TagPropertiesCtrl::OnGoUrl)
    EVT_MENU_RANGE(ID_Menu_CaseUpper, ID_Menu_CaseAllWords, TagPropertiesCtrl::OnChangeRegister)
    EVT_MENU_RANGE(ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, TagPropertiesCtrl::OnModify)
    EVT_MENU_RANGE(ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, TagPropertiesCtrl::OnChangeEncoding)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Codes 36 through 42 inclusive count as web-page rows: they get the Go URL menu item and open on
// double-click.
bool isWebPage(MP3FieldCode code)
{
    return code >= 36 && code <= 42;
}

} // namespace

// For example, the name "X/Cur" gives "/TP/X/Cur/st/v1" for the ID3v1 grid and "/TP/X/Cur/st/v2"
// for the ID3v2 grid.
wxString TagPropertiesCtrl::StateKey(const wxString& name, bool v1)
{
    return wxString::Format(v1 ? "/TP/%s/st/v1" : "/TP/%s/st/v2", name);
}

TagPropertiesCtrl::TagPropertiesCtrl(wxWindow* parent, TagMode mode, const wxString& name)
    : m_name(name), m_mode(mode)
{
    m_window = new TagPropertiesWindow(parent, mode);
    m_v1pg = new TagPropertyGrid(m_window, mode);
    m_v2pg = new TagPropertyGrid(m_window, mode);
    m_window->layout(m_v1pg, m_v2pg);
    m_v1pg->populate(TagPropertiesFieldsV1, std::size(TagPropertiesFieldsV1));
    m_v2pg->populate(TagPropertiesFieldsV2, std::size(TagPropertiesFieldsV2));
    for (TagPropertyGrid* grid : {m_v1pg, m_v2pg}) {
        grid->Bind(wxEVT_PG_CHANGING, &TagPropertiesCtrl::OnPropertyGridChanging, this);
        grid->Bind(wxEVT_PG_CHANGED, &TagPropertiesCtrl::OnPropertyGridChanged, this);
        grid->Bind(wxEVT_PG_RIGHT_CLICK, &TagPropertiesCtrl::OnPropertyRightClick, this);
        grid->Bind(wxEVT_PG_DOUBLE_CLICK, &TagPropertiesCtrl::OnDoubleClick, this);
    }
    // A fixed GeneralTag or Id3v2Tag view uses the ID3v2 grid; a CurrentTag view picks by the
    // global mode.
    m_pg = effectiveMode() == Id3v1Tag ? m_v1pg : m_v2pg;
    loadState();
    // Every row starts disabled; showFile enables them once a file is shown.
    m_v1pg->disableProperties(true);
    m_v2pg->disableProperties(true);

    m_onMode = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode m) { setMode(m); });
    CurrentFileHub* hub = CurrentFileHub::Instance();
    m_onFile = hub->fileSignal.connect([this](MP3File* file) { onCurrentFileChanged(file); });
    m_onRefresh = hub->refreshSignal.connect([this] { onCurrentFileRefreshed(); });
    m_onField = hub->fieldSignal.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    // A charset change is handled like a refresh, since non-Unicode rows are shown through the
    // view charset.
    m_onCharset = ViewCharsetHolder::Instance()->sigCharsetChanged().connect([this] { onCurrentFileRefreshed(); });
    // The view may come after the table already has a current file.
    if (hub->file())
        onCurrentFileChanged(hub->file());
}

// Signals are cut before saving so no refill runs on a view being destroyed.
TagPropertiesCtrl::~TagPropertiesCtrl()
{
    m_onMode.disconnect();
    m_onFile.disconnect();
    m_onRefresh.disconnect();
    m_onField.disconnect();
    m_onCharset.disconnect();
    m_v1pg->saveState(StateKey(m_name, true));
    m_v2pg->saveState(StateKey(m_name, false));
    delete m_menu;
}

// Public so TagCtrl can apply the stored state again once the grids have their laid-out size.
void TagPropertiesCtrl::loadState()
{
    m_v1pg->loadState(StateKey(m_name, true));
    m_v2pg->loadState(StateKey(m_name, false));
}

// CurrentTag resolves to the global mode; any other mode is returned as it is.
TagMode TagPropertiesCtrl::effectiveMode() const
{
    return m_mode == CurrentTag ? TagModeHolder::Instance()->mode() : m_mode;
}

// The menu is built on first use and deleted in the destructor.
wxMenu* TagPropertiesCtrl::menu()
{
    if (!m_menu)
        buildMenu();
    return m_menu;
}

// Calls menu() so the item pointer exists even before any popup.
wxMenuItem* TagPropertiesCtrl::encodingItem()
{
    menu();
    return m_encItem;
}

void TagPropertiesCtrl::buildMenu()
{
    m_menu = new wxMenu;
    AppendMenuItem(m_menu, ID_Menu_PlayFiles);
    m_menu->AppendSeparator();
    auto* cases = new wxMenu;
    for (int id : {ID_Menu_CaseUpper, ID_Menu_CaseLower, ID_Menu_CaseFirst, ID_Menu_CaseAllWords})
        AppendMenuItem(cases, id);
    m_menu->AppendSubMenu(cases, "C&hange case");
    auto* modify = new wxMenu;
    for (int id : {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores})
        AppendMenuItem(modify, id);
    m_menu->AppendSubMenu(modify, "Modi&fy");
    // The item is kept so updateEncodingItem can relabel and enable it when the mode changes.
    m_encItem = m_menu->AppendSubMenu(CreateChangeEncodingMenu(), "Change &Encoding");
    updateEncodingItem();
    m_menu->AppendSeparator();
    for (int id : {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR})
        AppendMenuItem(m_menu, id);
    m_menu->AppendSeparator();
    for (int id : {ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag})
        AppendMenuItem(m_menu, id);
    m_menu->AppendSeparator();
    auto* deleteTag = new wxMenu;
    for (int id : {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag})
        AppendMenuItem(deleteTag, id);
    m_menu->AppendSubMenu(deleteTag, "Delete ta&g");
    // The menu's commands go to the controller's event table.
    m_menu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ProcessEvent(event); });
}

// Off for GeneralTag, labelled "Charset" for Id3v2Tag and "Encoding" otherwise. Before the menu is
// built there is no item and nothing to do.
void TagPropertiesCtrl::updateEncodingItem()
{
    if (!m_encItem)
        return;
    const TagMode mode = effectiveMode();
    m_encItem->Enable(mode != GeneralTag);
    m_encItem->SetItemLabel(mode == Id3v2Tag ? "Change &Charset" : "Change &Encoding");
}

// ---------------------------------------------------------------- following the current file

void TagPropertiesCtrl::setMode(TagMode mode)
{
    // Views with a fixed mode ignore the global mode.
    if (m_mode != CurrentTag)
        return;
    m_window->setMode(mode);
    m_pg = mode == Id3v1Tag ? m_v1pg : m_v2pg;
    // While m_lock is set, an edit of this view is being submitted; the rows then only change
    // their enabled state and are not refilled.
    showFile(CurrentFileHub::Instance()->file(), !m_lock);
    updateEncodingItem();
}

void TagPropertiesCtrl::onCurrentFileChanged(MP3File* file)
{
    showFile(file, true);
}

void TagPropertiesCtrl::showFile(MP3File* file, bool fill)
{
    // Frozen: otherwise the grid repaints itself, and with it the whole
    // frame, on the spot for every row enabled or set, a tenth of a second
    // per visible view for the first file of a folder. It is drawn once when
    // thawed.
    wxWindowUpdateLocker freeze(m_pg);
    // A null file disables every row of the active grid.
    m_pg->disableProperties(file == nullptr);
    if (fill)
        m_pg->fill(file);
}

// Refresh and field signals are ignored while this view's own edit runs, so the row being edited
// is not rewritten under the user.
void TagPropertiesCtrl::onCurrentFileRefreshed()
{
    if (!m_lock)
        m_pg->fill(CurrentFileHub::Instance()->file());
}

void TagPropertiesCtrl::onFieldChanged(MP3FieldCode code)
{
    if (!m_lock)
        m_pg->refreshField(CurrentFileHub::Instance()->file(), code);
}

// ---------------------------------------------------------------- edits

void TagPropertiesCtrl::runEdit(wxPGProperty* row, const wxString& value)
{
    // Needs a current file with a non-negative number; otherwise the edit is dropped.
    const int fnum = CurrentFileHub::Instance()->fnum();
    if (fnum < 0 || !CurrentFileHub::Instance()->file())
        return;
    // The selection is deleted when runEdit returns; the command receives only its address.
    std::unique_ptr<PropertiesSelFields> sel(new PropertiesSelFields(fnum, TagPropertyGrid::getMP3Code(row)));
    m_lock = true;
    // Kept also when the value stored is the one that was there (execute says
    // true): it is still an edit the user made.
    UndoHistory::Instance()->submit(std::make_unique<CommandPropertyAssignValue>(sel.get(), value, m_mode, m_validate));
    // Resetting m_validate here means a false set by OnChangeEncoding lasts for one edit at most.
    m_lock = false;
    m_validate = true;
}

// Runs before the grid takes the new value, so the edit reaches the undo history even if the row
// is later reset in OnPropertyGridChanged.
void TagPropertiesCtrl::OnPropertyGridChanging(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (!row || !CurrentFileHub::Instance()->file())
        return;
    const wxVariant pending = event.GetValue();
    wxString value;
    // A genre chosen from the list comes as its position in the list.
    if (TagPropertyGrid::getMP3Code(row) == MP3FieldCode::Genre && pending.GetType() == "long")
        value = Id3Genres::SortedName(int(pending.GetLong()));
    else
        value = pending.GetString();
    runEdit(row, value);
}

// Uses this view's own m_mode, so a GeneralTag view reads back the combined value.
void TagPropertiesCtrl::OnPropertyGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    CurrentFileHub* hub = CurrentFileHub::Instance();
    if (!row || !hub->file())
        return;
    // The row shows what was stored, after the field's checks.
    const MP3FieldCode code = TagPropertyGrid::getMP3Code(row);
    wxString text = FilesChanger::Instance()->get(hub->fnum(), code, m_mode);
    // Unicode rows are shown as stored; other rows go through the view charset, as in fill.
    if (!TagPropertyGrid::isUnicode(row))
        text = ViewCharsetHolder::Instance()->toDisplay(text);
    m_pg->SetPropertyValue(row, text);
}

// ---------------------------------------------------------------- menu and clicks

bool TagPropertiesCtrl::prepareMenu(wxPGProperty* row)
{
    // Returns false, and no menu appears, for a missing, category or disabled row, or when there
    // is no current file.
    if (!row || row->IsCategory() || !row->IsEnabled() || !CurrentFileHub::Instance()->file())
        return false;
    if (m_pg->GetSelection() != row)
        m_pg->SelectProperty(row, false);
    // Kept for OnGoUrl, which runs after the row text may have changed.
    m_url = row->GetValueAsString();
    if (isWebPage(TagPropertyGrid::getMP3Code(row)))
        InsertGoUrlMenuItem(menu())->Enable(!m_url.empty());
    return true;
}

// Removing Go URL after each popup keeps it off the menu for rows that are not web pages.
void TagPropertiesCtrl::menuClosed()
{
    if (m_menu && m_menu->FindItem(ID_Menu_GoUrl))
        m_menu->Destroy(ID_Menu_GoUrl);
}

void TagPropertiesCtrl::OnPropertyRightClick(wxPropertyGridEvent& event)
{
    if (!prepareMenu(event.GetProperty()))
        return;
    // PopupMenu returns only after the menu closes, so menuClosed runs after any chosen command.
    m_pg->PopupMenu(menu());
    menuClosed();
}

// Opens the row's text at once, even when it is empty.
void TagPropertiesCtrl::OnDoubleClick(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (!row || row->IsCategory() || !row->IsEnabled() || !isWebPage(TagPropertyGrid::getMP3Code(row)))
        return;
    GoUrlCommand(row->GetValueAsString()).execute();
}

// Null when nothing is selected or a category is.
wxPGProperty* TagPropertiesCtrl::selectedRow() const
{
    wxPGProperty* row = m_pg->GetSelection();
    return row && !row->IsCategory() ? row : nullptr;
}

void TagPropertiesCtrl::OnPlay(wxCommandEvent&)
{
    CurrentFileHub::Instance()->openCurrentFile();
}

void TagPropertiesCtrl::OnCut(wxCommandEvent&)
{
    if (selectedRow())
        m_pg->cutSelected();
}

void TagPropertiesCtrl::OnCopy(wxCommandEvent&)
{
    if (selectedRow())
        m_pg->copySelected();
}

void TagPropertiesCtrl::OnPaste(wxCommandEvent&)
{
    if (selectedRow())
        m_pg->pasteSelected();
}

void TagPropertiesCtrl::OnDelete(wxCommandEvent&)
{
    if (selectedRow())
        m_pg->deleteSelected();
}

// Copy Tag is handled in OnCopyTag, so its id reaches the default case and returns. The selection
// lives on the stack, and its address goes to the command.
void TagPropertiesCtrl::runTagCommand(int id)
{
    const int fnum = CurrentFileHub::Instance()->fnum();
    if (fnum < 0 || !CurrentFileHub::Instance()->file())
        return;
    PropertiesSelFnum sel(fnum);
    std::unique_ptr<Command> command;
    switch (id) {
    case ID_Menu_CutTag:
        command = std::make_unique<CommandTagCut>(&sel);
        break;
    case ID_Menu_PasteTag:
        command = std::make_unique<CommandTagPaste>(&sel);
        break;
    case ID_Menu_DeleteAllTags:
        // The "all tags" item deletes with GeneralTag.
        command = std::make_unique<CommandTagDelete>(&sel, GeneralTag);
        break;
    case ID_Menu_DeleteId3v1Tag:
        command = std::make_unique<CommandTagDelete>(&sel, Id3v1Tag);
        break;
    case ID_Menu_DeleteId3v2Tag:
        command = std::make_unique<CommandTagDelete>(&sel, Id3v2Tag);
        break;
    default:
        return;
    }
    UndoHistory::Instance()->submit(std::move(command));
}

void TagPropertiesCtrl::OnTagCommand(wxCommandEvent& event)
{
    runTagCommand(event.GetId());
}

// Copying changes no file, so it goes straight to the clipboard and not through the undo history.
void TagPropertiesCtrl::OnCopyTag(wxCommandEvent&)
{
    const MP3File* file = CurrentFileHub::Instance()->file();
    if (!file)
        return;
    MP3File* clipboard = TagClipboard::Instance();
    clipboard->copyTag(GeneralTag, *file);
    // The copy must not share the CD table of contents with the file.
    Id3v2TagView& view = clipboard->id3v2().view();
    // make_shared copy-constructs the table, so the clipboard holds its own and later edits of
    // either side leave the other alone.
    if (view.mcdi())
        view.setMcdi(std::make_shared<Mcdi>(*view.mcdi()));
    clipboard->setModified(true);
}

void TagPropertiesCtrl::OnGoUrl(wxCommandEvent&)
{
    GoUrlCommand(m_url).execute();
}

// False for no row, a read-only row or a null function; otherwise the result of changeAsUser.
bool TagPropertiesCtrl::changeSelected(wxString (*change)(const wxString&))
{
    wxPGProperty* row = selectedRow();
    if (!row || TagPropertyGrid::isReadOnly(row) || !change)
        return false;
    return m_pg->changeAsUser(row, change(row->GetValueAsString()));
}

void TagPropertiesCtrl::OnChangeRegister(wxCommandEvent& event)
{
    using Change = wxString (*)(const wxString&);
    // Captureless lambdas convert to plain function pointers, so they fit changeSelected with the
    // named helpers.
    const Change upper = [](const wxString& text) { return text.Upper(); };
    const Change lower = [](const wxString& text) { return text.Lower(); };
    switch (event.GetId()) {
    case ID_Menu_CaseUpper:
        changeSelected(upper);
        break;
    case ID_Menu_CaseLower:
        changeSelected(lower);
        break;
    case ID_Menu_CaseFirst:
        changeSelected(&CapitalizeFirst);
        break;
    // CaseAllWords, and any other id in the range, capitalizes every word.
    default:
        changeSelected(&CapitalizeWords);
        break;
    }
}

// The default case covers UnderscoresToSpaces and any other id in the range.
void TagPropertiesCtrl::OnModify(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_Menu_TrimStart:
        changeSelected(&RemoveLeftSpaces);
        break;
    case ID_Menu_TrimEnd:
        changeSelected(&RemoveRightSpaces);
        break;
    case ID_Menu_SpacesToUnderscores:
        changeSelected(&ReplaceSpaces);
        break;
    default:
        changeSelected(&ReplaceUnderscores);
        break;
    }
}

// Skipped for read-only rows, for GeneralTag views and for the Filename row. A charset the
// converter cannot open also changes nothing and shows no message.
void TagPropertiesCtrl::OnChangeEncoding(wxCommandEvent& event)
{
    wxPGProperty* row = selectedRow();
    if (!row || TagPropertyGrid::isReadOnly(row))
        return;
    const TagMode mode = effectiveMode();
    if (mode == GeneralTag || TagPropertyGrid::getMP3Code(row) == MP3FieldCode::Filename)
        return;
    const wxString charset = GetChangeEncoding(event.GetId());
    const CharsetConv chosen(charset);
    if (!chosen.IsOk())
        return;
    const wxString text = row->GetValueAsString();
    std::string bytes;
    wxString result;
    bool converted = false;
    // The two tag kinds differ in which side the chosen charset is applied to: ID3v1 writes with
    // it and reads with LegacyConv, while ID3v2 writes with the view charset and reads with the
    // chosen one.
    if (mode == Id3v1Tag) {
        // What is shown, written in the chosen charset, becomes the stored bytes.
        converted = chosen.encode(text, &bytes);
        result = LegacyConv::decode(bytes.data(), bytes.size());
    } else {
        // The bytes as the view charset writes them, read in the chosen one.
        converted = ViewCharsetHolder::Instance()->converter().encode(text, &bytes);
        result = chosen.decode(bytes);
    }
    // A value the chosen charset cannot carry is never erased by it.
    if (!text.empty() && (!converted || result.empty())) {
        ShellServices::Instance()->showError(
            wxString::Format("The value can not be converted to the %s charset; it was left as it was.", charset));
        return;
    }
    // The converted text skips the field checks for this change only; runEdit also sets m_validate
    // back.
    m_validate = false;
    m_pg->changeAsUser(row, result);
    m_validate = true;
}
