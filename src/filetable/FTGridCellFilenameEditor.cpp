#include "filetable/FTGridCellFilenameEditor.h"

#include "filetable/FTGridCellTextEditor.h"

#include <wx/event.h>
#include <wx/textctrl.h>

// The same characters that the file-name field refuses when a value is
// written: typing them would only turn them into "_" later.
FTGridCellFilenameEditor::FTGridCellFilenameEditor()
    : m_validator(wxFILTER_EXCLUDE_CHAR_LIST), m_excluded("<>:\"|?*\\/")
{
    wxString excludes = m_excluded;
    for (wxChar ch = 1; ch <= 31; ++ch)
        excludes += ch;
    m_validator.SetCharExcludes(excludes);
}

FTGridCellFilenameEditor::~FTGridCellFilenameEditor() = default;

void FTGridCellFilenameEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    DoCreate(parent, id, evtHandler, wxTE_RICH);
    Text()->SetValidator(m_validator);
    // A refused character simply does not appear; a bell for every one would
    // only annoy.
    wxValidator::SuppressBellOnError(true);
}

bool FTGridCellFilenameEditor::IsAcceptedKey(wxKeyEvent& event)
{
    if (FTGridCellTextEditor::IsShortcut(event))
        return false;
    const wxChar ch = event.GetUnicodeKey();
    if (ch == WXK_BACK)
        return true;
    // Only a character opens the editor. Function keys, Pause and the
    // keypad's movement keys carry no character, only a key code above 31:
    // they belong to the window's shortcuts (F10 switches the tag mode).
    if (ch == WXK_NONE || ch < 32)
        return false;
    return m_excluded.find(ch) == wxString::npos;
}
