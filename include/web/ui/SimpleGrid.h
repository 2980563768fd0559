#pragma once

#include <wx/grid.h>

#include <vector>

// A read-only grid with the look and keys the album look-up's grids share:
// Tab leaves the grid at its first and last column, Ctrl+C copies the cursor
// cell as text.
class SimpleGrid : public wxGrid {
public:
    SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name);

    // Gives the existing rows the default height too.
    void applyRowHeight();
    // Sizes the columns to their contents, then narrows the widest of the
    // flexible ones (never below their label) until every column fits the
    // visible width: what was cut stays readable in the others. Columns of
    // width 0 stay hidden; a column in capped is no wider than maxWidth.
    void fitColumns(const std::vector<int>& flexible, const std::vector<int>& capped = {}, int maxWidth = 0);

protected:
    // The keys of the grid; a subclass handles its own first.
    virtual void keyDown(wxKeyEvent& event);
    // Whether the key was Ctrl+C over a cursor cell, copied.
    bool copyCursorCell();
};
