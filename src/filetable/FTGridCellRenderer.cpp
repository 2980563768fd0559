#include "filetable/FTGridCellRenderer.h"

void FTGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                              bool isSelected)
{
    DrawShaded(attr, row, [&] { wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected); });
}
