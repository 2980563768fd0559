#include "filetable/FTGridCellRenderer.h"

#include <wx/dc.h>

#include <algorithm>

namespace {

// The room wxGrid leaves between a cell's border and its text.
constexpr int TextMargin = 1;

} // namespace

void FTGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                              bool isSelected)
{
    DrawShaded(attr, row, [&] { drawText(grid, attr, dc, rect, row, col, isSelected); });
}

wxString FTGridCellRenderer::ShownText(const wxString& value, int width)
{
    // One line, as a row is one line high.
    wxString line = value.BeforeFirst('\n');
    if (line.EndsWith("\r"))
        line.RemoveLast();
    // Every character the text layout is given is shaped and measured, also
    // those far beyond the cell's border: a long comment cost most of a
    // repaint. No character is narrower than a pixel, so what lies beyond
    // width characters is never seen.
    const std::size_t most = std::size_t(std::max(width, 0)) + 1;
    if (line.length() > most)
        line.Truncate(most);
    return line;
}

void FTGridCellRenderer::drawText(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rectCell, int row,
                                  int col, bool isSelected)
{
    // The file table never lets text overflow; should a column allow it,
    // the framework's drawing takes the neighbours into account.
    if (attr.CanOverflow()) {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
        return;
    }
    wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
    wxRect rect = rectCell;
    rect.Inflate(-1);
    const wxString text = ShownText(grid.GetCellValue(row, col), rect.width);
    if (text.empty())
        return;
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_BOTTOM;
    attr.GetAlignment(&hAlign, &vAlign);

    // The framework measures the text three times before it draws it; the
    // line height is the font's, and only centred or right-aligned text
    // needs its width.
    const int lineHeight = dc.GetCharHeight();
    int y = rect.y + TextMargin;
    if (vAlign == wxALIGN_BOTTOM)
        y = rect.GetBottom() + 1 - lineHeight - TextMargin;
    else if (vAlign == wxALIGN_CENTRE)
        y = rect.y + (rect.height - lineHeight) / 2;
    int x = rect.x + TextMargin;
    if (hAlign == wxALIGN_RIGHT || hAlign == wxALIGN_CENTRE) {
        const int width = dc.GetTextExtent(text).x;
        x = hAlign == wxALIGN_RIGHT ? rect.GetRight() + 1 - width - TextMargin : rect.x + (rect.width - width) / 2;
    }
    wxDCClipper clip(dc, rect);
    dc.DrawText(text, x, y);
}
