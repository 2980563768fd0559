#include "app/GridLook.h"

#include <wx/grid.h>

int ApplyGridLook(wxGrid& grid)
{
    grid.EnableDragRowSize(false);
    grid.EnableDragGridSize(false);
    // The labels are drawn in the native header's style by the grid itself,
    // from the grid's own columns and scroll position. A native header
    // control keeps a column order and a scroll offset of its own, which
    // fall out of step with the cells when a drag is vetoed (the file table's
    // column set holds the order) or when a reload scrolls the cells back.
    // First: it sets the label height of the native header, which the height
    // below replaces.
    grid.SetUseNativeColLabels(true);

    grid.SetSelectionBackground(wxColour(255, 255, 128));
    grid.SetSelectionForeground(wxColour("BLACK"));
    grid.SetGridLineColour(wxColour("LIGHT GREY"));

    grid.SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    wxFont labelFont = grid.GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    grid.SetLabelFont(labelFont);

    const wxFont cellFont = grid.GetDefaultCellFont();
    int width = 0, height = 0;
    grid.GetTextExtent("Wg", &width, &height, nullptr, nullptr, &cellFont);
    const int rowHeight = height + 8;
    grid.SetDefaultRowSize(rowHeight, true);
    grid.SetColLabelSize(rowHeight);
    return rowHeight;
}
