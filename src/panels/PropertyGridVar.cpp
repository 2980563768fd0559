#include "panels/PropertyGridVar.h"

#include "tags/Id3Genres.h"
#include "tags/MP3FieldCode.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <vector>

namespace {

// Splits text at sep; a backslash keeps the next character (a separator
// included) in the piece, as the framework escapes its state texts.
std::vector<wxString> splitEscaped(const wxString& text, wxUniChar sep, std::size_t maxPieces = 0)
{
    std::vector<wxString> pieces(1);
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar ch = *it;
        if (ch == '\\' && it + 1 != text.end()) {
            pieces.back() += ch;
            pieces.back() += *++it;
        } else if (ch == sep && (maxPieces == 0 || pieces.size() < maxPieces)) {
            pieces.emplace_back();
        } else {
            pieces.back() += ch;
        }
    }
    return pieces;
}

// The smallest splitter the grid takes from a stored state: a narrower
// caption column would hide the captions.
const int MinStoredSplitter = 30;
// Room beside the widest caption.
const int CaptionMargin = 30;
// The value column a narrow grid keeps for the editor of a row: an editor
// with a button (a combo box, a side button) needs the button's width and
// some text beside it. The caption column gives way to it, but keeps at least
// NarrowCaptionShare of the grid's width, as long as the value column keeps
// EditorMinimum: below that the toolkit has no room for the editor's text
// field (a field narrower than its own frame is an error there).
const int EditorRoom = 120;
const double NarrowCaptionShare = 0.4;
const int EditorMinimum = 56;
// The least width of an editor with a button: the button and a text field
// the toolkit can draw; the grid puts an editor that far inside the value
// column.
const int EditorLeast = 40;
const int EditorMargin = 4;

} // namespace

PropertyGridVar::PropertyGridVar(wxWindow* parent, long style) : PropertyGridFix(parent, style)
{
    Bind(wxEVT_SIZE, &PropertyGridVar::onSize, this);
}

wxPGProperty* PropertyGridVar::appendGenreProperty(const PropertyRow& row)
{
    wxPGChoices genres;
    for (const wxString& name : Id3Genres::GenresSorted())
        genres.Add(name);
    wxPGProperty* p = Append(new wxEditEnumProperty(row.caption, row.caption, genres, wxString()));
    setMP3Code(p, row.code);
    setReadOnly(p, row.readOnly);
    return p;
}

void PropertyGridVar::populate(const PropertyRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const PropertyRow& row = rows[i];
        if (row.code == PropertyRow::CategoryCode)
            Append(new wxPropertyCategory(row.caption, row.caption));
        else if (row.code == MP3FieldCode::Genre)
            addChoiceProperty(row);
        else
            addTextProperty(row);
    }
    clear();
    const int width = captionsWidth();
    if (width > 0)
        placeSplitter(width + CaptionMargin);
}

int PropertyGridVar::captionsWidth() const
{
    wxClientDC dc(const_cast<PropertyGridVar*>(this));
    dc.SetFont(GetFont());
    int widest = 0;
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        const wxPGProperty* p = *it;
        // What the grid draws left of a caption: the margin, one indent per
        // level below the top and the gap before the text.
        const int indent = GetMarginWidth() + int(p->GetDepth() - 1) * m_subgroup_extramargin + wxPG_XBEFORETEXT;
        widest = std::max(widest, indent + dc.GetTextExtent(p->GetLabel()).x);
    }
    return widest;
}

void PropertyGridVar::disableProperties(bool disable)
{
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        EnableProperty(*it, !disable);
}

void PropertyGridVar::saveState(const wxString& key)
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return;
    wxString state = SaveEditableState(AllStates);
    // A selection still waiting for the grid's size is the one to keep.
    if (!m_pendingSelection.empty())
        state = withEntryOf(state, m_pendingSelection, "selection");
    // A narrow grid (one hidden for the whole run included) holds a caption
    // column narrowed to its width; stored, it would cut every caption at the
    // next start. The width it was to have is kept.
    followMovedSplitter();
    if (m_wantedSplitter > 0)
        state = withSplitterPos(state, m_wantedSplitter);
    config->Write(key, state);
}

wxString PropertyGridVar::withSplitterPos(const wxString& state, int position)
{
    const wxString name = "splitterpos=";
    const size_t at = state.find(name);
    if (at == wxString::npos)
        return state + (state.empty() ? "" : ";") + name + wxString::Format("%d", position);
    const size_t start = at + name.length();
    size_t end = start;
    while (end < state.length() && wxIsdigit(state[end]))
        ++end;
    return state.substr(0, start) + wxString::Format("%d", position) + state.substr(end);
}

void PropertyGridVar::loadState(const wxString& key)
{
    wxConfigBase* config = wxConfigBase::Get();
    wxString state;
    if (!config || !config->Read(key, &state))
        return;
    // A selected row gets its editor at once, sized to the value column: in a
    // grid not laid out yet that column has no width, and the toolkit refuses
    // an editor of a negative width. The row is then selected when the grid
    // has its size.
    m_pendingSelection.clear();
    if (hasRoomForEditor()) {
        RestoreEditableState(state, AllStates);
    } else {
        RestoreEditableState(state, AllStates & ~SelectionState);
        m_pendingSelection = state;
    }
    const int position = splitterPosOf(state, 1);
    if (position >= MinStoredSplitter)
        placeSplitter(position);
    selectPending();
}

bool PropertyGridVar::hasRoomForEditor() const
{
    return GetClientSize().x - GetSplitterPosition() >= EditorLeast + EditorMargin;
}

void PropertyGridVar::selectPending()
{
    if (m_pendingSelection.empty() || !hasRoomForEditor())
        return;
    const wxString state = m_pendingSelection;
    m_pendingSelection.clear();
    RestoreEditableState(state, SelectionState);
}

wxString PropertyGridVar::withEntryOf(const wxString& state, const wxString& from, const wxString& name)
{
    auto entries = [](const wxString& text) { return splitEscaped(splitEscaped(text, '|')[0], ';'); };
    auto named = [&name](const wxString& entry) { return splitEscaped(entry, '=', 2)[0] == name; };
    wxString wanted;
    for (const wxString& entry : entries(from))
        if (named(entry))
            wanted = entry;
    const std::vector<wxString> pages = splitEscaped(state, '|');
    wxString result;
    bool replaced = false;
    for (const wxString& entry : entries(state)) {
        const bool replace = named(entry) && !wanted.empty();
        replaced = replaced || replace;
        result += (result.empty() ? "" : ";") + (replace ? wanted : entry);
    }
    if (!replaced && !wanted.empty())
        result += (result.empty() ? "" : ";") + wanted;
    for (std::size_t page = 1; page < pages.size(); ++page)
        result += "|" + pages[page];
    return result;
}

void PropertyGridVar::placeSplitter(int position)
{
    m_wantedSplitter = position;
    fitSplitter();
}

void PropertyGridVar::followMovedSplitter()
{
    if (m_wantedSplitter > 0 && GetSplitterPosition() != m_placedSplitter)
        m_wantedSplitter = m_placedSplitter = GetSplitterPosition();
}

void PropertyGridVar::fitSplitter(bool narrowOnly)
{
    const int width = GetClientSize().x;
    if (m_wantedSplitter <= 0 || width <= 0)
        return;
    const int room = std::min(std::max(width - EditorRoom, int(width * NarrowCaptionShare)), width - EditorMinimum);
    // The framework takes no splitter left of its margin and its narrowest
    // caption column.
    const int position = std::max(GetMarginWidth() + wxPG_DRAG_MARGIN, std::min(m_wantedSplitter, room));
    if (position < GetSplitterPosition() || (position > GetSplitterPosition() && !narrowOnly))
        moveSplitter(position);
    m_placedSplitter = GetSplitterPosition();
}

void PropertyGridVar::onSize(wxSizeEvent& event)
{
    followMovedSplitter();
    // The grid sizes the open editor to its value column whenever it moves
    // the splitter or handles a new size, and the toolkit takes that size at
    // once: in a grid being narrowed the value column can be narrower than
    // the editor's button for a moment, and the editor's text field is then
    // asked for a negative width. The editor keeps its width while the
    // columns change, and is fitted to the value column once they are set.
    wxWindow* editor = GetEditorControl();
    const bool holdEditor = editor && !HasInternalFlag(wxPG_FL_FIXED_WIDTH_EDITOR);
    if (holdEditor)
        SetInternalFlag(wxPG_FL_FIXED_WIDTH_EDITOR);
    // The caption column is narrowed to the new width before the grid's own
    // handling (a wider one would not fit the columns the grid has yet) and
    // fitted again after its rules moved the splitter.
    fitSplitter(true);
    OnResize(event);
    fitSplitter();
    if (holdEditor) {
        ClearInternalFlag(wxPG_FL_FIXED_WIDTH_EDITOR);
        fitEditor();
    }
    selectPending();
}

void PropertyGridVar::fitEditor()
{
    wxWindow* editor = GetEditorControl();
    if (!editor)
        return;
    if (hasRoomForEditor()) {
        CorrectEditorWidgetSizeX();
        return;
    }
    // A grid narrower than the editor can be drawn at: the editor keeps its
    // least width and runs past the grid's edge.
    SetInternalFlag(wxPG_FL_FIXED_WIDTH_EDITOR);
    CorrectEditorWidgetSizeX();
    ClearInternalFlag(wxPG_FL_FIXED_WIDTH_EDITOR);
    const wxRect rect = editor->GetRect();
    editor->SetSize(rect.x, rect.y, EditorLeast, rect.height);
}

int PropertyGridVar::splitterPosOf(const wxString& state, std::size_t pageCount)
{
    const std::vector<wxString> pages = splitEscaped(state, '|');
    for (std::size_t page = 0; page < pages.size() && page < pageCount; ++page) {
        for (const wxString& entry : splitEscaped(pages[page], ';')) {
            const std::vector<wxString> nameValue = splitEscaped(entry, '=', 2);
            if (nameValue.size() < 2 || nameValue[0] != "splitterpos")
                continue;
            long position = 0;
            const wxString first = splitEscaped(nameValue[1], ',')[0];
            if (first.ToLong(&position) && position > 0 && position <= 100000)
                return int(position);
        }
    }
    return 0;
}
