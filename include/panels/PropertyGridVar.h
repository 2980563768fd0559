#pragma once

#include "panels/PropertyGridFix.h"
#include "panels/PropertyRow.h"

#include <wx/string.h>

#include <cstddef>

class wxPGEditor;
class wxPGProperty;

// A property grid built from a field list: a category row for each row of
// code PropertyRow::CategoryCode, a choice row for the genre and a text row
// for every other field. Its state (selection, expanded groups, scroll
// position, splitter) is kept in the settings.
class PropertyGridVar : public PropertyGridFix {
public:
    PropertyGridVar(wxWindow* parent, long style);

    // Every value row back to the grid's empty state.
    virtual void clear() {}
    // The grid's editable state, as one text under key.
    virtual void saveState(const wxString& key);
    // Restores what saveState wrote; nothing when key holds nothing.
    virtual void loadState(const wxString& key);
    virtual void addTextProperty(const PropertyRow& row) {}
    virtual void addChoiceProperty(const PropertyRow& row) {}

    // Appends the rows of a list, clears them and fits the splitter to the
    // captions.
    void populate(const PropertyRow* rows, std::size_t count);
    // Disables (true) or enables every value row.
    void disableProperties(bool disable);

    // The splitter position held in an editable-state text: the first
    // "splitterpos" entry whose first item is a decimal number above 0, on
    // the pages the grid has; 0 when there is none.
    static int splitterPosOf(const wxString& state, std::size_t pageCount = 1);
    // The state text with the first page's splitter position set to position.
    static wxString withSplitterPos(const wxString& state, int position);

    // The one editor of type Editor, made and registered on first use; the
    // framework keeps the registered editors for the life of the program. An
    // editor is never made twice: the framework's own editors clear its
    // pointer to their kind when any of them is destroyed, so deleting a
    // duplicate would leave the plain rows of every later grid without one.
    template <class Editor> static Editor* registeredEditor()
    {
        static Editor* const editor = static_cast<Editor*>(RegisterEditorClass(new Editor));
        return editor;
    }

protected:
    // The genre row of a list, as every grid of fields shows it: an editable
    // choice of the known genres with the row's field code and read-only
    // state. The caller gives it the editor of its grid.
    wxPGProperty* appendGenreProperty(const PropertyRow& row);

private:
    // The caption column's width that shows every value row's caption.
    int captionsWidth() const;
    // Makes position the caption column's width and sets the splitter as
    // the user would, as far as the grid's width lets it (see fitSplitter).
    void placeSplitter(int position);
    // Sets the splitter to the caption width wanted, as far as the grid's
    // width lets it: a narrow grid (one not laid out yet or hidden included)
    // gives its value column the room for an editor first. With narrowOnly,
    // the splitter only moves left.
    void fitSplitter(bool narrowOnly = false);
    // The caption width wanted follows a splitter moved since the grid last
    // placed it (a drag of the user, a position set by code).
    void followMovedSplitter();
    void onSize(wxSizeEvent& event);
    // The open editor sized to the value column, or to the least width it
    // can be drawn at when the column is narrower.
    void fitEditor();
    // Whether the value column is wide enough to make an editor in.
    bool hasRoomForEditor() const;
    // Selects the row of a restored state that waited for the grid's size,
    // once the grid has room for its editor.
    void selectPending();
    // state with its first page's entry of that name taken from from (added
    // when state has none); state itself when from has none.
    static wxString withEntryOf(const wxString& state, const wxString& from, const wxString& name);

    // The caption column's width as it was set, dragged or restored; 0 while
    // it was never set, and the grid keeps the framework's splitter.
    int m_wantedSplitter = 0;
    // Where the grid last put the splitter itself.
    int m_placedSplitter = 0;
    // A restored state whose selection waits for the grid's size.
    wxString m_pendingSelection;
};
