#pragma once

#include "filetable/ColumnsManager.h"
#include "filetable/WidthManager.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/event.h>

class wxGrid;
class wxGridSizeEvent;
class wxMenu;

// Interim column header, until the column header of branch table1 lands:
// only what the grid needs of it.
class FTColumnHeaderBase : public wxEvtHandler {
public:
    FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns);
    ~FTColumnHeaderBase() override;

    boost::signals2::signal<void(MP3FieldCode, bool)> sort;
    boost::signals2::signal<void()> columnsChanged;
    boost::signals2::signal<void(bool)> noColumns;

    void setGrid(wxGrid* grid);
    ColumnsManager& colMgr() { return m_colMgr; }
    wxMenu* menu() { return m_menu; }
    void setClickedCol(int col) { m_clickedCol = col; }
    void setAttached(bool attached) { m_attached = attached; }
    void applyColumnAttrs();
    void setColAttr(int visIndex);
    void fitSize();
    // Shows or hides the column at a table index and updates the grid.
    void setColumnVisible(int index, bool shown);

private:
    wxGrid* m_grid = nullptr;
    wxString m_name;
    int m_clickedCol = -1;
    bool m_attached = false;
    ColumnsManager m_colMgr;
    WidthManager* m_widthMgr = nullptr;
    wxMenu* m_menu = nullptr;
};

class FTColumnHeader {
public:
    explicit FTColumnHeader(wxWindow* parent);
    ~FTColumnHeader();

    boost::signals2::signal<void(MP3FieldCode, bool)> sortRequest;
    boost::signals2::signal<void()> columnsChanged;
    boost::signals2::signal<void(bool)> noColumns;

    FTColumnHeaderBase* current() { return m_current; }
    FTColumnHeaderBase* v1() { return m_v1; }
    FTColumnHeaderBase* v2() { return m_v2; }
    void setTagMode(TagMode mode);
    void onColSize(wxGridSizeEvent& event);

private:
    wxWindow* m_parent;
    FTColumnHeaderBase* m_current;
    FTColumnHeaderBase* m_v1;
    FTColumnHeaderBase* m_v2;
    boost::signals2::scoped_connection m_modeConn;
    std::vector<boost::signals2::scoped_connection> m_conns;
};
