/*
 * Gives the file table's text cells a rich text control, and holds the key rules the other editors
 * reuse to decide whether a key press starts editing.
 */
#include "filetable/FTGridCellTextEditor.h"

#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/wxcrt.h>

void FTGridCellTextEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    DoCreate(parent, id, evtHandler, wxTE_RICH);
}

bool FTGridCellTextEditor::IsShortcut(const wxKeyEvent& event)
{
    // Ctrl or Alt alone marks a shortcut. Both together, as AltGr often arrives, still count as
    // typing.
    return event.ControlDown() != event.AltDown();
}

bool FTGridCellTextEditor::IsAcceptedTextKey(const wxKeyEvent& event)
{
    if (IsShortcut(event))
        return false;
    const wxChar ch = event.GetUnicodeKey();
    // Backspace or any printable character opens the editor.
    return ch == WXK_BACK || (ch != WXK_NONE && wxIsprint(ch));
}

bool FTGridCellTextEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return IsAcceptedTextKey(event);
}
