/*
 * A property grid for editing tag fields of the selected files, where each row is in one of three
 * states: unchanged (the field is kept), emptied (the field is cleared) or set to a value. The
 * state is kept in the property's modified flag and value, and a hint text shows what an unchanged
 * or emptied row will do. The selected row's editor shows a tick while the row is unchanged.
 * Edited rows can be written to the configuration as "name=value;" pairs and read back, and the
 * base grid stores its own state beside them.
 */
#include "panels/EditorPropertyGrid.h"

#include "core/ViewCharsetHolder.h"
#include "panels/ComboBoxButtonEditor.h"
#include "panels/RatingButtonEditor.h"
#include "panels/SideButton.h"
#include "panels/TextButtonEditor.h"
#include "tags/MP3File.h"

#include <wx/config.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

#include <vector>

namespace {

// Grey text marks read-only rows.
const wxColour ReadOnlyText(120, 120, 120);

// Splits at every "=" and ";", keeping empty pieces (the one after a final
// ";" included).
std::vector<wxString> editedPieces(const wxString& text)
{
    std::vector<wxString> pieces(1);
    for (wxUniChar ch : text) {
        if (ch == '=' || ch == ';')
            pieces.emplace_back();
        else
            pieces.back() += ch;
    }
    return pieces;
}

} // namespace

EditorPropertyGrid::EditorPropertyGrid(wxWindow* parent)
    : PropertyGridVar(parent, wxTAB_TRAVERSAL | wxPG_BOLD_MODIFIED)
{
    SetExtraStyle(GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
    AddActionTrigger(wxPG_ACTION_PRESS_BUTTON, WXK_INSERT);
    AddActionTrigger(wxPG_ACTION_PRESS_BUTTON, WXK_NUMPAD_INSERT);
    // The editors are shared by every grid of the page: the framework keeps
    // one editor per name.
    m_textEditor = registeredEditor<TextButtonEditor>();
    m_comboEditor = registeredEditor<ComboBoxButtonEditor>();
    m_ratingEditor = registeredEditor<RatingButtonEditor>();
    Bind(wxEVT_PG_CHANGED, &EditorPropertyGrid::OnPropertyGridChanged, this);
    Bind(wxEVT_PG_DOUBLE_CLICK, &EditorPropertyGrid::OnDoubleClick, this);
}

void EditorPropertyGrid::addTextProperty(const PropertyRow& row)
{
    // The caption is both the label and the name that the stored "name=value;" text refers to.
    wxPGProperty* p = Append(new wxStringProperty(row.caption, row.caption, wxString()));
    setMP3Code(p, row.code);
    setReadOnly(p, row.readOnly);
    // Rating rows get the rating editor and all other text rows get the text editor.
    SetPropertyEditor(p, row.code == MP3FieldCode::Rating ? static_cast<wxPGEditor*>(m_ratingEditor)
                                                          : static_cast<wxPGEditor*>(m_textEditor));
    if (row.readOnly) {
        p->ChangeFlag(wxPG_PROP_READONLY, true);
        p->SetTextColour(ReadOnlyText);
    }
}

void EditorPropertyGrid::addChoiceProperty(const PropertyRow& row)
{
    SetPropertyEditor(appendGenreProperty(row), m_comboEditor);
}

// ---------------------------------------------------------------- row states

EditorPropertyGrid::RowState EditorPropertyGrid::stateOf(const wxPGProperty* property)
{
    if (!property->HasFlag(wxPG_PROP_MODIFIED))
        return Unchanged;
    // A modified row with empty text is an emptied field; an unmodified row is unchanged whatever
    // it shows.
    return property->GetValueAsString().empty() ? Emptied : Set;
}

void EditorPropertyGrid::setRowState(wxPGProperty* property, RowState state, const wxString& value)
{
    // Only a set row keeps text; unchanged and emptied rows are shown empty, with their hint.
    const wxString text = state == Set ? value : wxString();
    if (property->GetValueAsString() != text)
        SetPropertyValue(property, text);
    property->SetModifiedStatus(state != Unchanged);
    property->SetAttribute(wxPG_ATTR_HINT, state == Emptied ? SideButton::EmptyHint : SideButton::DontChangeHint);
    // DrawItem is skipped while the grid is disabled.
    if (IsEnabled())
        DrawItem(property);
}

void EditorPropertyGrid::showTick(int code, bool tick)
{
    // The tick is drawn by the editor kind of the row: combo for genre, rating for rating, text
    // for the rest.
    if (code == MP3FieldCode::Genre)
        m_comboEditor->showTick(tick, this);
    else if (code == MP3FieldCode::Rating)
        m_ratingEditor->showTick(tick, this);
    else
        m_textEditor->showTick(tick, this);
}

void EditorPropertyGrid::showSelectedMark()
{
    if (wxPGProperty* selected = GetSelection())
        if (!selected->IsCategory())
            showTick(getMP3Code(selected), stateOf(selected) == Unchanged);
}

void EditorPropertyGrid::clear()
{
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        setRowState(*it, Unchanged);
    showSelectedMark();
}

bool EditorPropertyGrid::deleteSelected()
{
    wxPGProperty* p = GetSelection();
    // Categories and read-only rows cannot be deleted.
    if (!p || p->IsCategory() || isReadOnly(p))
        return false;
    // Deleting an unchanged row marks it emptied first; a row already changed is handed to the
    // base grid.
    if (stateOf(p) != Unchanged)
        return PropertyGridVar::deleteSelected();
    setRowState(p, Emptied);
    showSelectedMark();
    return true;
}

void EditorPropertyGrid::fillFromFile(const MP3File* file)
{
    // Clearing first returns rows the file has no value for to unchanged; with no file every row
    // stays that way.
    clear();
    if (!file)
        return;
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        const MP3FieldCode code = getMP3Code(*it);
        wxString value = file->getField(code);
        // Text the tag keeps in single bytes is typed and shown in the view
        // charset: the values go back through it when they are applied.
        if (!code.isFileCode() && !file->isFieldToWriteInUnicode(code, CurrentTag))
            value = ViewCharsetHolder::Instance()->toDisplay(value);
        // An empty value leaves the row unchanged rather than emptied.
        if (!value.empty())
            setRowState(*it, Set, value);
    }
    showSelectedMark();
}

// ---------------------------------------------------------------- stored states

wxString EditorPropertyGrid::editedValues() const
{
    wxString text;
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        const wxPGProperty* p = *it;
        if (!p->HasFlag(wxPG_PROP_MODIFIED))
            continue;
        const wxString value = p->GetValueAsString();
        // A value containing "=" or ";" could not be split back into the same pairs, so it is not
        // stored.
        if (value.find_first_of("=;") != wxString::npos)
            continue;
        text << p->GetName() << '=' << value << ';';
    }
    return text;
}

bool EditorPropertyGrid::restoreEditedValues(const wxString& text)
{
    const std::vector<wxString> pieces = editedPieces(text);
    // Empty text gives one piece and is rejected; "Title=Song;Year=;" gives Title, Song, Year, an
    // empty piece and a final empty piece.
    if (pieces.size() < 2)
        return false;
    // A name that matches no row (a row of an older list, a text changed by
    // hand) is passed over; the other rows keep what was stored for them.
    bool restored = false;
    // Pieces are read as name and value pairs, and an unpaired last piece is dropped; in the
    // example above, Title is set to Song and Year is emptied.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        wxPGProperty* p = GetPropertyByName(pieces[i]);
        if (!p || p->IsCategory())
            continue;
        const wxString& value = pieces[i + 1];
        setRowState(p, value.empty() ? Emptied : Set, value);
        restored = true;
    }
    showSelectedMark();
    return restored;
}

void EditorPropertyGrid::saveState(const wxString& key)
{
    if (wxConfigBase* config = wxConfigBase::Get())
        config->Write(key + "/ed/", editedValues());
    PropertyGridVar::saveState(key + "/st/");
}

void EditorPropertyGrid::loadState(const wxString& key)
{
    wxString edited;
    wxConfigBase* config = wxConfigBase::Get();
    if (config && config->Read(key + "/ed/", &edited))
        restoreEditedValues(edited);
    PropertyGridVar::loadState(key + "/st/");
}

// ---------------------------------------------------------------- events

void EditorPropertyGrid::OnPropertyGridChanged(wxPropertyGridEvent& event)
{
    // Skip lets other handlers of the event see it too.
    event.Skip();
    wxPGProperty* p = event.GetProperty();
    if (!p)
        return;
    const bool empty = p->GetValueAsString().empty();
    // A value the user clears by hand returns the row to unchanged ("don't change") rather than
    // emptied; emptying goes through deleteSelected.
    if (empty) {
        p->SetModifiedStatus(false);
        p->SetAttribute(wxPG_ATTR_HINT, SideButton::DontChangeHint);
        DrawItem(p);
    }
    // The tick follows the edit: it is shown when the selected row becomes empty.
    if (p == GetSelection())
        showTick(getMP3Code(p), empty);
}

void EditorPropertyGrid::OnDoubleClick(wxPropertyGridEvent& event)
{
    event.Skip();
    wxPGProperty* p = event.GetProperty();
    if (!p || p->IsCategory() || !p->IsEnabled())
        return;
    // Selecting first gives the row its editor controls, whose buttons are looked up next.
    if (p != GetSelection())
        SelectProperty(p, false);
    auto* buttons = dynamic_cast<wxPGMultiButton*>(GetEditorControlSecondary());
    if (!buttons || buttons->GetCount() == 0)
        return;
    wxWindow* button = buttons->GetButton(0);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // A double click acts like pressing the row's first side button, as the Insert keys do through
    // the action triggers.
    button->GetEventHandler()->ProcessEvent(click);
}
