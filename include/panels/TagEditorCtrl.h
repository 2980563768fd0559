#pragma once

#include "panels/PropertyRow.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/event.h>

class EditorPropertyGrid;
class MP3File;
class TagEditorWindow;
class wxMenu;
class wxPropertyGridEvent;

// The rows of the editor page's grids: the ID3v1 list in the ID3v1 mode, the
// ID3v2 list in the others.
extern const PropertyRow (&EditorFieldsV1)[10];
extern const PropertyRow (&EditorFieldsV2)[37];

// The "Editor" page of the processor pane: one set of field values for many
// files. Apply writes the rows that are set or emptied into the files
// selected in the file table (all files when none is selected), as one
// undoable task; "&Fill" takes the values of the current file, "&Clear" puts
// every row back to "<don't change>". The row states are kept between runs.
//
// The controller is no window: its window (window()) belongs to the parent
// given, and the edit commands of its context menu, or those that the
// processor pane routes to it while the focus is in an editor of its grid,
// reach its event table.
class TagEditorCtrl : public wxEvtHandler {
public:
    static const char* const V1Key; // "/TE/v1"
    static const char* const V2Key; // "/TE/v2"

    explicit TagEditorCtrl(wxWindow* parent);
    ~TagEditorCtrl() override;

    TagEditorWindow* window() const { return m_window; }
    // The grid of the current tag mode.
    EditorPropertyGrid* grid() const { return m_pg; }
    EditorPropertyGrid* v1Grid() const { return m_v1pg; }
    EditorPropertyGrid* v2Grid() const { return m_v2pg; }
    wxMenu* menu() const { return m_menu; }

    void setMode(TagMode mode);
    void onCurrentFileChanged(MP3File* file);

    void apply();
    void clear();
    void fill();

private:
    void buildMenu();
    void OnPropertyRightClick(wxPropertyGridEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnChangeRegister(wxCommandEvent& event);

    EditorPropertyGrid* m_pg = nullptr;
    EditorPropertyGrid* m_v1pg = nullptr;
    EditorPropertyGrid* m_v2pg = nullptr;
    wxMenu* m_menu = nullptr;
    TagEditorWindow* m_window = nullptr;

    boost::signals2::scoped_connection m_onApply;
    boost::signals2::scoped_connection m_onClear;
    boost::signals2::scoped_connection m_onFill;
    boost::signals2::scoped_connection m_onMode;
    boost::signals2::scoped_connection m_onFile;

    wxDECLARE_EVENT_TABLE();
};
