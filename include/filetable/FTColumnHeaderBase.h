#pragma once

#include "filetable/ColumnsManager.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/event.h>
#include <wx/string.h>

class WidthManager;
class wxGrid;
class wxMenu;

// Binds one column set to the file table's grid: owns the set's columns and
// width managers, gives every grid column its editor, renderer, alignment and
// read-only look, inserts and deletes grid columns when the user shows or
// hides a field, and owns the menu that pops up over the column labels. Only
// the attached base (the one of the current tag mode) changes the grid; the
// other keeps its model and menu up to date.
class FTColumnHeaderBase : public wxEvtHandler {
public:
    using VoidSignal = boost::signals2::signal<void()>;
    using ShownSignal = boost::signals2::signal<void(wxString, bool)>;
    using SortSignal = boost::signals2::signal<void(MP3FieldCode, bool)>;
    using BoolSignal = boost::signals2::signal<void(bool)>;

    FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns);
    ~FTColumnHeaderBase() override;

    // The user chose "Customize columns...".
    VoidSignal customize;
    // The user showed or hid a column through the menu (caption, shown).
    ShownSignal columnShown;
    // Sort by the field of the clicked column (field, ascending).
    SortSignal sort;
    // The visible columns of the grid changed.
    VoidSignal columnsChanged;
    // The grid lost its last column (true) or got its first one back (false).
    BoolSignal noColumns;

    // Creates the width manager and the menu over the grid.
    void setGrid(wxGrid* grid);
    wxGrid* grid() const { return m_grid; }
    const wxString& name() const { return m_name; }

    ColumnsManager& colMgr() { return m_colMgr; }
    WidthManager* widthMgr() const { return m_widthMgr; }
    wxMenu* menu() const { return m_menu; }

    // The visible index of the label that was right-clicked, before the menu
    // pops up.
    void setClickedCol(int visIndex) { m_clickedCol = visIndex; }
    int clickedCol() const { return m_clickedCol; }
    void setAttached(bool attached) { m_attached = attached; }
    bool isAttached() const { return m_attached; }

    // Every visible column's attribute; the sort items work only over rows.
    void applyColumnAttrs();
    void setColAttr(int visIndex);
    void fitSize();
    void initMenu();

    // Shows or hides the column with the caption, as the columns dialog asks;
    // touches the grid only while attached.
    void showColumn(wxString caption, bool show);
    // Inserts or deletes grid column visIndex after a column was shown or hidden.
    void updateGridColumn(int visIndex, bool shown);

private:
    void OnAutosizing(wxCommandEvent& event);
    void OnSizeByDefault(wxCommandEvent& event);
    void OnCustomize(wxCommandEvent& event);
    void OnColumnItem(wxCommandEvent& event);
    void OnSort(wxCommandEvent& event);

    wxGrid* m_grid = nullptr;
    wxString m_name;
    int m_clickedCol = -1;
    bool m_attached = false;
    ColumnsManager m_colMgr;
    WidthManager* m_widthMgr = nullptr;
    wxMenu* m_menu = nullptr;

    wxDECLARE_EVENT_TABLE();
};
