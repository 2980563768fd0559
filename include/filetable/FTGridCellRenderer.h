#pragma once

#include <wx/grid.h>

// The file table's default renderer: text, with every third row shaded so that
// the eye keeps to a row across many columns.
class FTGridCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new FTGridCellRenderer; }

    // What a cell of width pixels draws of a value: its first line, cut
    // where no character could still be seen.
    static wxString ShownText(const wxString& value, int width);

    // The background of the shaded rows 2, 5, 8, ...
    static wxColour ShadeColour() { return wxColour(240, 240, 240); }
    static bool IsShadedRow(int row) { return (row + 1) % 3 == 0; }

    // Runs draw with the attribute's background set to the shade on a shaded
    // row, and puts the attribute back afterwards (attributes are shared by
    // many cells).
    template <class DrawFunc>
    static void DrawShaded(wxGridCellAttr& attr, int row, DrawFunc draw)
    {
        if (!IsShadedRow(row)) {
            draw();
            return;
        }
        const bool had = attr.HasBackgroundColour();
        const wxColour saved = had ? attr.GetBackgroundColour() : wxNullColour;
        attr.SetBackgroundColour(ShadeColour());
        draw();
        attr.SetBackgroundColour(saved);
    }

private:
    void drawText(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                  bool isSelected);
};
