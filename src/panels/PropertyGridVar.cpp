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

} // namespace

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
    // A grid that never got the width for its splitter (one hidden for the
    // whole run) holds the narrow position the framework gave it; stored, it
    // would cut every caption at the next start. What it was to have is kept.
    if (m_pendingSplitter > 0)
        state = withSplitterPos(state, m_pendingSplitter);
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
    RestoreEditableState(state, AllStates);
    const int position = splitterPosOf(state, 1);
    if (position < MinStoredSplitter)
        return;
    placeSplitter(position);
}

void PropertyGridVar::placeSplitter(int position)
{
    moveSplitter(position);
    if (GetSplitterPosition() == position)
        return;
    if (m_pendingSplitter == 0)
        Bind(wxEVT_SIZE, &PropertyGridVar::onSizeForSplitter, this);
    m_pendingSplitter = position;
}

void PropertyGridVar::onSizeForSplitter(wxSizeEvent& event)
{
    event.Skip();
    if (m_pendingSplitter == 0 || GetClientSize().x <= m_pendingSplitter)
        return;
    // After the grid's own handling of the new size, which places the
    // splitter by its rules.
    CallAfter([this] {
        if (m_pendingSplitter == 0 || GetClientSize().x <= m_pendingSplitter)
            return;
        moveSplitter(m_pendingSplitter);
        m_pendingSplitter = 0;
        Unbind(wxEVT_SIZE, &PropertyGridVar::onSizeForSplitter, this);
    });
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
