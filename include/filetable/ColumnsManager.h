#pragma once

#include "filetable/FTColHeaderStaticArray.h"

#include <wx/string.h>

#include <map>
#include <vector>

// The user's choice of visible columns of one column set and their display
// order; maps field codes to grid columns. A table index numbers the rows of
// the set, a visible index the grid's columns. The order is read from the
// settings ("/FT/idxs/" + name) at construction and written back at
// destruction.
class ColumnsManager {
public:
    ColumnsManager(const FTColHeaderStaticArray& columns, const wxString& name);
    ~ColumnsManager();
    ColumnsManager(const ColumnsManager&) = delete;
    ColumnsManager& operator=(const ColumnsManager&) = delete;

    int colCount() const { return m_columns.size(); }
    int visCount() const { return int(m_visIndexes.size()); }
    FTColumn col(int index) const;
    FTColumn visCol(int visIndex) const;
    // The grid column showing the field; -1 when none does.
    int visIndexOf(MP3FieldCode code) const;
    // The table index shown at a visible index.
    int tableIndexOf(int visIndex) const { return m_visIndexes[std::size_t(visIndex)]; }
    const wxString& name() const { return m_name; }
    const FTColHeaderStaticArray& columns() const { return m_columns; }

    // Shows a hidden row or hides a visible one; returns the visible index at
    // which the column appeared or from which it went.
    int setVisible(int index, bool visible);
    int removeVisIndex(int index);
    // A row shown again lands before the visible column that follows it most
    // closely in table order, wherever that column was moved; last when none.
    int insertVisIndex(int index);
    // Moves a visible column into the gap pos of the order before the move (0
    // before the first column, -1 or visCount after the last). False when
    // nothing moved.
    bool moveCol(int visIndex, int pos);

    void save() const;
    bool load();
    // Takes a stored order; an index out of range, repeated or naming a
    // separator row makes the whole list invalid (false, nothing visible).
    bool validate(const std::vector<int>& list);
    // The rows visible by default, in table order.
    void setDefault();
    void updateMap();

    wxString configKey() const { return "/FT/idxs/" + m_name; }

private:
    FTColHeaderStaticArray m_columns;
    std::vector<int> m_visIndexes;
    std::map<int, int> m_visByCode;
    wxString m_name;
};
