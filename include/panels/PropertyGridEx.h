#pragma once

#include <wx/propgrid/propgrid.h>

// A property grid with the keyboard of the program's panels: Tab and
// Shift+Tab walk the value rows (and leave the grid past the first and last),
// Enter opens and closes the row's editor with its text selected, Home, End,
// Page Up and Page Down jump to the first or last value row, and Ctrl+C,
// Ctrl+X, Ctrl+V and Delete work on the whole value of the selected row while
// no editor has the focus. Every value these keys change goes through the
// grid's change path, as a value the user typed would.
//
// Each property carries the attributes "MP3Code" (the field code of its row),
// "ReadOnly" (the value cannot be edited here) and "isUnicode" (the value is
// written in Unicode).
class PropertyGridEx : public wxPropertyGrid {
public:
    PropertyGridEx(wxWindow* parent, long style);

    static int getMP3Code(const wxPGProperty* property);
    static void setMP3Code(wxPGProperty* property, int code);
    static bool isReadOnly(const wxPGProperty* property);
    static void setReadOnly(wxPGProperty* property, bool readOnly);
    static bool isUnicode(const wxPGProperty* property);
    static void setUnicode(wxPGProperty* property, bool unicode);

    // A key pressed in the grid, or (fromChild) in the editor of its selected
    // row. Keys it does not take are skipped to the framework's own handling.
    void HandleKeyEvent(wxKeyEvent& event, bool fromChild);
    virtual bool HandleMouseClick(int x, unsigned y, wxMouseEvent& event);

    // The whole value of the selected row and the clipboard, as the keys and
    // the panels' edit menus use them. Copy and cut put the value text on the
    // clipboard; cut and delete then empty a row that is not read-only; paste
    // sets a row that is not read-only to the clipboard's text, and changes
    // nothing when the clipboard holds no text or an empty one. False when
    // nothing was done.
    bool copySelected();
    bool cutSelected();
    bool pasteSelected();
    virtual bool deleteSelected();

    // Sets a property's value as if the user had typed it: the grid validates
    // it, marks the row modified and sends its changed event.
    bool changeAsUser(wxPGProperty* property, const wxString& value);

    // Whether the keyboard focus lies in the editor of the selected row (a
    // combo box's text field is a grandchild of the grid).
    bool isEditorFocused() const;

    // The value rows (categories passed over) around a row in display order;
    // null past either end.
    wxPGProperty* nextValueRow(wxPGProperty* from) const;
    wxPGProperty* previousValueRow(wxPGProperty* from) const;
    wxPGProperty* firstValueRow() const;
    wxPGProperty* lastValueRow() const;

protected:
    // Sets the splitter as a drag of the user would.
    void moveSplitter(int position);

private:
    void onCharHook(wxKeyEvent& event);
    // Tab (forward) and Shift+Tab.
    void tabTo(bool forward);
    void onEnter();
    void selectRow(wxPGProperty* property);
    // Gives the focus to the editor of the selected row and selects its text.
    void focusEditor();
    // Takes the focus from the editor, committing what was typed there.
    void leaveEditor();
};
