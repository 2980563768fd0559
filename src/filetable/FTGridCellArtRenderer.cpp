/*
 * Draws a grid cell as one icon, lyrics or cover, chosen by the kind given at construction, and
 * only when the cell holds text. Draw hands the work to drawContent through DrawShaded. A cell
 * with no text, or an icon that failed to load, shows only what the base renderer paints.
 */
#include "filetable/FTGridCellArtRenderer.h"

#include "app/ResourceImages.h"

#include <wx/dc.h>

FTGridCellArtRenderer::FTGridCellArtRenderer(int kind)
    : m_kind(kind), m_imgIcon(LoadPngResource("cover_16.png")), m_lyrIcon(LoadPngResource("lyrics_16.png"))
{
    wxASSERT(m_imgIcon.IsOk());
    wxASSERT(m_lyrIcon.IsOk());
}

FTGridCellArtRenderer::~FTGridCellArtRenderer() = default;

void FTGridCellArtRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                 int col, bool isSelected)
{
    DrawShaded(attr, row, [&] { drawContent(grid, attr, dc, rect, row, col, isSelected); });
}

void FTGridCellArtRenderer::drawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                        int col, bool isSelected)
{
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    if (grid.GetCellValue(row, col).empty())
        return;
    // Any kind other than Lyrics shows the cover icon.
    const wxBitmap& icon = m_kind == Lyrics ? m_lyrIcon : m_imgIcon;
    if (!icon.IsOk())
        return;
    // The clipper keeps the icon inside the cell when the column is narrower than the icon.
    wxDCClipper clip(dc, rect);
    dc.DrawBitmap(icon, rect.x + 1, rect.y + 1, false);
}

wxSize FTGridCellArtRenderer::GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int)
{
    // The size comes from the cover icon whichever kind is drawn; if it failed to load, 0x0 is
    // returned.
    return m_imgIcon.IsOk() ? m_imgIcon.GetSize() : wxSize(0, 0);
}
