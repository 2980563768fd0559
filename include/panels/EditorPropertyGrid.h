#pragma once

#include "panels/PropertyGridVar.h"

#include <wx/string.h>

class ComboBoxButtonEditor;
class MP3File;
class RatingButtonEditor;
class TextButtonEditor;
class wxPropertyGridEvent;

// The grid of the multi-file editor page. Each row is in one of three states:
//
//   unchanged  empty value, not modified, "<don't change>"  the field is left alone
//   emptied    empty value, modified,     "<empty>"         the field is emptied
//   set        the text,    modified (bold)                 the field gets the text
//
// Typing a value sets a row; emptying it returns the row to unchanged; the
// side button beside the editor (or a double click on the row) switches an
// empty row between unchanged and emptied.
class EditorPropertyGrid : public PropertyGridVar {
public:
    enum RowState { Unchanged, Emptied, Set };

    explicit EditorPropertyGrid(wxWindow* parent);

    void clear() override;
    // The rows' states under key + "/ed/", the grid's state under key + "/st/".
    void saveState(const wxString& key) override;
    void loadState(const wxString& key) override;
    void addTextProperty(const PropertyRow& row) override;
    void addChoiceProperty(const PropertyRow& row) override;
    // Delete (the key or the menu) on a row left unchanged empties the field
    // in the files: the row becomes emptied. A set or emptied row goes back
    // to unchanged, as when its text is deleted.
    bool deleteSelected() override;

    // Every row that has a value in the file becomes set to it; the others
    // are unchanged. No file clears the grid.
    void fillFromFile(const MP3File* file);

    // The rows that are not unchanged, as "name=value;" each in row order (an
    // emptied row has no value). A value holding "=" or ";" cannot be read
    // back from this text, so such a row is left out.
    wxString editedValues() const;
    // Puts the rows of a text written by editedValues into their states.
    // Nothing is restored from a text in which a piece that should name a
    // row does not: such a text was not written for this grid, or a value
    // in it held a separator. False then.
    bool restoreEditedValues(const wxString& text);

    static RowState stateOf(const wxPGProperty* property);

private:
    void OnPropertyGridChanged(wxPropertyGridEvent& event);
    void OnDoubleClick(wxPropertyGridEvent& event);

    void setRowState(wxPGProperty* property, RowState state, const wxString& value = wxString());
    // The side button of the selected row's open editor shows the tick for
    // an unchanged row and the cross otherwise.
    void showSelectedMark();
    void showTick(int code, bool tick);

    TextButtonEditor* m_textEditor;
    ComboBoxButtonEditor* m_comboEditor;
    RatingButtonEditor* m_ratingEditor;
};
