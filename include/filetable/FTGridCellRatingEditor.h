#pragma once

#include <wx/grid.h>

class RatingCtrl;

// The editor of the "Rating" cells: a rating control whose 0-5 stars stand
// for the ratings 0, 51, ..., 255.
class FTGridCellRatingEditor : public wxGridCellEditor {
public:
    FTGridCellRatingEditor() = default;
    ~FTGridCellRatingEditor() override;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    wxGridCellEditor* Clone() const override { return new FTGridCellRatingEditor; }
    wxString GetValue() const override;

private:
    RatingCtrl* ratingCtrl() const;

    // The cell text when the edit began, then the last accepted value.
    wxString m_value;
    // What the control showed for m_value.
    wxString m_shown;
};
