#pragma once

#include "filetable/FTGridCellRenderer.h"

#include <wx/bitmap.h>

// Draws a small picture or lyrics icon in the "Art" and "Lyrics" cells of the
// files that hold one (the cell is not empty).
class FTGridCellArtRenderer : public FTGridCellRenderer {
public:
    enum Kind { Cover = 0, Lyrics = 1 };

    explicit FTGridCellArtRenderer(int kind);
    ~FTGridCellArtRenderer() override;

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellArtRenderer(m_kind); }

    // The cell without the row shading.
    virtual void drawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                             bool isSelected);

private:
    int m_kind;
    wxBitmap m_imgIcon;
    wxBitmap m_lyrIcon;
};
