#pragma once

#include <wx/grid.h>

class wxKeyEvent;

// The editor of the "Genre" cells: an editable combo box of the ID3v1 genre
// names in alphabetical order; a name that is not in the list may be typed.
class FTGridCellGenreEditor : public wxGridCellChoiceEditor {
public:
    FTGridCellGenreEditor();

    // Shows the cell's genre selected as a whole, so that typing replaces it.
    void Reset() override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellGenreEditor; }
};
