#pragma once

#include <wx/bitmap.h>
#include <wx/grid.h>

// Draws a rating cell as up to five stars, by the rating control's rule.
class FTGridCellRatingRenderer : public wxGridCellRenderer {
public:
    FTGridCellRatingRenderer();
    ~FTGridCellRatingRenderer() override;

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellRatingRenderer; }

    // The cell without the row shading.
    virtual void drawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected);

private:
    wxBitmap m_rating;
    wxBitmap m_ratingBlank;
};
