#pragma once

#include <wx/grid.h>

class wxKeyEvent;

// The text editor of the file table's cells.
class FTGridCellTextEditor : public wxGridCellTextEditor {
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    // A key typed on a cell opens the editor when it is a printable character
    // or Backspace; Ctrl or Alt alone make it a shortcut, not text.
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellTextEditor; }

    // Whether exactly one of Ctrl and Alt is held: a shortcut. Both together
    // are AltGr on many keyboards and type characters.
    static bool IsShortcut(const wxKeyEvent& event);
    // The rule shared with the genre editor.
    static bool IsAcceptedTextKey(const wxKeyEvent& event);
};
