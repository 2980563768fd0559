#pragma once

#include <wx/grid.h>

// A read-only grid with the look and keys the album look-up's grids share:
// Tab leaves the grid at its first and last column, Ctrl+C copies the cursor
// cell as text.
class SimpleGrid : public wxGrid {
public:
    SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name);

    // Gives the existing rows the default height too.
    void applyRowHeight();

protected:
    // The keys of the grid; a subclass handles its own first.
    virtual void keyDown(wxKeyEvent& event);
    // Whether the key was Ctrl+C over a cursor cell, copied.
    bool copyCursorCell();
};
