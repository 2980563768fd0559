#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>

class FTColumnHeader;
class FTGrid;
class FTRowHeader;
class wxCommandEvent;
class wxMenu;

// The sort state of the file table: the field and the direction, the sort
// mark on the column label and the "Sort by" menu the main window shows.
class FTGridSortController {
public:
    FTGridSortController(FTRowHeader* rowHdr, FTColumnHeader* colHdr, FTGrid* grid);
    ~FTGridSortController();

    MP3FieldCode field() const { return m_field; }
    bool isAscending() const { return m_ascending; }
    // Handed to the main window's menu bar, which deletes it.
    wxMenu* menu() const { return m_menu; }

    void sort(MP3FieldCode field, bool ascending);
    // The direction opposite to the current one when the column shows the
    // sorted field, else ascending.
    void sortByColumn(int visIndex);
    void reset();
    void onTagModeChanged(TagMode mode);
    void onColumnsChanged();
    void buildMenu();
    void updateMenu();
    void clearMenu();
    void onSortEvent(wxCommandEvent& evt);

private:
    void markColumn();

    FTRowHeader* m_rowHdr;
    FTColumnHeader* m_colHdr;
    FTGrid* m_grid;
    MP3FieldCode m_field;
    bool m_ascending;
    wxMenu* m_menu;
    boost::signals2::scoped_connection m_onModeChanged;
};
