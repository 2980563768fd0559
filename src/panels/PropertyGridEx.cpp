/*
 * A property grid that adds its own keyboard handling, clipboard commands and per-row attributes
 * to wxPropertyGrid. Each row carries three attributes set and read through static helpers: an MP3
 * code, a read-only flag and a Unicode flag. Every key passes through the char hook into
 * HandleKeyEvent, which selects rows, moves into or out of the selected row's editor, or runs
 * copy, cut, paste and delete. Value rows are found by walking the visible rows and skipping
 * categories. Values are set through changeAsUser, so the grid treats each change as if the user
 * had typed it.
 */
#include "panels/PropertyGridEx.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textentry.h>

namespace {

const char* const MP3CodeAttr = "MP3Code";
const char* const ReadOnlyAttr = "ReadOnly";
const char* const UnicodeAttr = "isUnicode";

bool boolAttribute(const wxPGProperty* property, const char* name)
{
    const wxVariant value = property->GetAttribute(name);
    // An attribute that was never set reads as a null variant, so an unset flag counts as false.
    return !value.IsNull() && value.GetBool();
}

// The plain text of the clipboard; false when it cannot be opened or offers
// no text.
bool clipboardText(wxString* text)
{
    if (!wxTheClipboard->Open())
        return false;
    bool got = false;
    // Either text format is accepted; the clipboard is closed whether or not GetData succeeds.
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        got = wxTheClipboard->GetData(data);
        if (got)
            *text = data.GetText();
    }
    wxTheClipboard->Close();
    return got;
}

bool putClipboardText(const wxString& text)
{
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object; true means only that the clipboard could
    // be opened.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return true;
}

bool isAncestorOrSelf(const wxWindow* ancestor, const wxWindow* window)
{
    // Walks up the parent chain from the window; a null window gives false.
    for (; window; window = window->GetParent())
        if (window == ancestor)
            return true;
    return false;
}

} // namespace

PropertyGridEx::PropertyGridEx(wxWindow* parent, long style)
    : wxPropertyGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "wxPropertyGrid")
{
    // The hook sees a key before the grid and before the editor of the
    // selected row (its control is a child of the grid), and before a menu
    // accelerator: a key taken here acts once.
    Bind(wxEVT_CHAR_HOOK, &PropertyGridEx::onCharHook, this);
}

int PropertyGridEx::getMP3Code(const wxPGProperty* property)
{
    // A row with no code set reads as 0.
    return int(property->GetAttributeAsLong(MP3CodeAttr, 0));
}

void PropertyGridEx::setMP3Code(wxPGProperty* property, int code)
{
    property->SetAttribute(MP3CodeAttr, long(code));
}

bool PropertyGridEx::isReadOnly(const wxPGProperty* property)
{
    return boolAttribute(property, ReadOnlyAttr);
}

void PropertyGridEx::setReadOnly(wxPGProperty* property, bool readOnly)
{
    property->SetAttribute(ReadOnlyAttr, readOnly);
}

bool PropertyGridEx::isUnicode(const wxPGProperty* property)
{
    return boolAttribute(property, UnicodeAttr);
}

void PropertyGridEx::setUnicode(wxPGProperty* property, bool unicode)
{
    property->SetAttribute(UnicodeAttr, unicode);
}

bool PropertyGridEx::HandleMouseClick(int x, unsigned y, wxMouseEvent& event)
{
    return wxPropertyGrid::HandleMouseClick(x, y, event);
}

// ---------------------------------------------------------------- rows

wxPGProperty* PropertyGridEx::firstValueRow() const
{
    return nextValueRow(nullptr);
}

wxPGProperty* PropertyGridEx::lastValueRow() const
{
    return previousValueRow(nullptr);
}

wxPGProperty* PropertyGridEx::nextValueRow(wxPGProperty* from) const
{
    // With a null start the first visible value row is returned; otherwise the first one after the
    // start. A start that is not among the visible rows gives nullptr.
    bool passed = from == nullptr;
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) {
        const wxPGProperty* p = *it;
        if (passed && !p->IsCategory())
            return const_cast<wxPGProperty*>(p);
        if (p == from)
            passed = true;
    }
    return nullptr;
}

wxPGProperty* PropertyGridEx::previousValueRow(wxPGProperty* from) const
{
    // For the rows Cat, A, B, Cat2, D: from D gives B, from A gives nullptr, and a null start
    // gives D.
    wxPGProperty* previous = nullptr;
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) {
        const wxPGProperty* p = *it;
        if (p == from)
            return previous;
        if (!p->IsCategory())
            previous = const_cast<wxPGProperty*>(p);
    }
    // The end was reached without meeting the start, so a non-null start is not visible and has no
    // previous row.
    return from ? nullptr : previous;
}

// ---------------------------------------------------------------- values

bool PropertyGridEx::changeAsUser(wxPGProperty* property, const wxString& value)
{
    if (!property)
        return false;
    const bool changed = ChangePropertyValue(property, wxVariant(value));
    // The open editor would otherwise still show the old value of the selected row.
    if (changed && property == GetSelection())
        RefreshEditor();
    return changed;
}

bool PropertyGridEx::copySelected()
{
    wxPGProperty* p = GetSelection();
    // Read-only rows can be copied as well.
    return p && putClipboardText(p->GetValueAsString());
}

bool PropertyGridEx::cutSelected()
{
    wxPGProperty* p = GetSelection();
    if (!copySelected())
        return false;
    // On a read-only row a cut still copies and reports success, but leaves the value as it was.
    if (!isReadOnly(p))
        changeAsUser(p, wxString());
    return true;
}

bool PropertyGridEx::pasteSelected()
{
    wxString text;
    // Empty clipboard text never overwrites a value.
    if (!clipboardText(&text) || text.empty())
        return false;
    wxPGProperty* p = GetSelection();
    if (!p || p->IsCategory() || isReadOnly(p))
        return false;
    return changeAsUser(p, text);
}

bool PropertyGridEx::deleteSelected()
{
    wxPGProperty* p = GetSelection();
    if (!p || p->IsCategory() || isReadOnly(p))
        return false;
    return changeAsUser(p, wxString());
}

// ---------------------------------------------------------------- keyboard

bool PropertyGridEx::isEditorFocused() const
{
    const wxWindow* editor = GetEditorControl();
    return editor && isAncestorOrSelf(editor, wxWindow::FindFocus());
}

void PropertyGridEx::onCharHook(wxKeyEvent& event)
{
    const wxWindow* focus = wxWindow::FindFocus();
    // True only when focus is inside the grid but not on the grid itself, which in practice means
    // the editor control.
    HandleKeyEvent(event, focus && focus != this && isAncestorOrSelf(this, focus));
}

void PropertyGridEx::selectRow(wxPGProperty* property)
{
    if (property)
        SelectProperty(property, false);
}

void PropertyGridEx::focusEditor()
{
    wxWindow* editor = GetEditorControl();
    if (!editor)
        return;
    editor->SetFocus();
    if (auto* text = dynamic_cast<wxTextEntry*>(editor))
        text->SelectAll();
}

void PropertyGridEx::leaveEditor()
{
    CommitChangesFromEditor();
    SetFocus();
}

void PropertyGridEx::tabTo(bool forward)
{
    wxPGProperty* selected = GetSelection();
    // On an editable row whose editor is not focused, Tab does not move; it only enters that row's
    // editor below.
    if (isReadOnly(selected) || isEditorFocused()) {
        if (isEditorFocused())
            leaveEditor();
        // One row a key: a read-only row is selected on the way (its value
        // can be read and copied there), the next Tab goes on from it.
        wxPGProperty* next = forward ? nextValueRow(selected) : previousValueRow(selected);
        if (!next) {
            // Past the first or last value row, focus leaves the grid for the previous or next
            // control.
            Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
            return;
        }
        selectRow(next);
    }
    // After a move, an editable row's editor is entered straight away, so one Tab goes from editor
    // to editor.
    if (!isEditorFocused() && GetEditorControl() && !isReadOnly(GetSelection()))
        focusEditor();
}

void PropertyGridEx::onEnter()
{
    wxPGProperty* selected = GetSelection();
    if (isReadOnly(selected))
        return;
    if (isEditorFocused())
        leaveEditor();
    else if (selected && GetEditorControl())
        focusEditor();
}

void PropertyGridEx::HandleKeyEvent(wxKeyEvent& event, bool fromChild)
{
    // While the grid is frozen a key is swallowed, not passed on.
    if (IsFrozen())
        return;
    const int key = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    const bool editorFocused = fromChild && isEditorFocused();
    switch (key) {
    case WXK_TAB:
        // With no row selected, Tab goes on to normal dialog navigation.
        if (!GetSelection()) {
            event.Skip();
            return;
        }
        tabTo(!event.ShiftDown());
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        onEnter();
        return;
    case WXK_HOME:
    case WXK_PAGEUP:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_PAGEUP:
        // Inside the editor these keys move within the text instead of between rows.
        if (editorFocused)
            event.Skip();
        else
            selectRow(firstValueRow());
        return;
    case WXK_END:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_PAGEDOWN:
        if (editorFocused)
            event.Skip();
        else
            selectRow(lastValueRow());
        return;
    case WXK_DELETE:
        // Delete clears the selected row only outside the editor; when nothing was cleared, the
        // key goes on.
        if (editorFocused || !deleteSelected())
            event.Skip();
        return;
    case WXK_ALT:
    case WXK_CONTROL:
        event.Skip();
        return;
    default:
        break;
    }
    if (ctrl && (key == 'A' || key == 'C' || key == 'X' || key == 'V')) {
        if (key == 'A') {
            // Calling focusEditor again selects all of the editor's text.
            if (editorFocused)
                focusEditor();
            else
                event.Skip();
            return;
        }
        if (editorFocused) {
            event.Skip(); // the editor's own clipboard
            return;
        }
        // Taken whether or not it changed something: the menu's accelerator
        // must not run the same command a second time.
        if (key == 'C')
            copySelected();
        else if (key == 'X')
            cutSelected();
        else
            pasteSelected();
        return;
    }
    event.Skip();
}

void PropertyGridEx::moveSplitter(int position)
{
    // The move is treated as if the user had dragged the splitter, and the grid is redrawn.
    DoSetSplitterPosition(position, 0, wxPG_SPLITTER_REFRESH | wxPG_SPLITTER_FROM_EVENT);
}
