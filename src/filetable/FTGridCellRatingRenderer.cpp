/*
 * Draws a rating cell as a row of star bitmaps. RatingCtrl turns the cell text into a star count,
 * and the stars start 2 pixels in from the cell's left edge. Like the other renderers, Draw runs
 * drawContent through DrawShaded. The size asked for always leaves room for the largest rating.
 */
#include "filetable/FTGridCellRatingRenderer.h"

#include "app/RatingCtrl.h"
#include "app/ResourceImages.h"
#include "filetable/FTGridCellRenderer.h"

#include <wx/dc.h>

FTGridCellRatingRenderer::FTGridCellRatingRenderer()
    : m_rating(LoadPngResource("rating_16.png")), m_ratingBlank(LoadPngResource("ratingblank_16.png"))
{
    wxASSERT(m_rating.IsOk());
    wxASSERT(m_ratingBlank.IsOk());
}

FTGridCellRatingRenderer::~FTGridCellRatingRenderer() = default;

void FTGridCellRatingRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                    int col, bool isSelected)
{
    FTGridCellRenderer::DrawShaded(attr, row, [&] { drawContent(grid, attr, dc, rect, row, col, isSelected); });
}

void FTGridCellRatingRenderer::drawContent(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                                           int row, int col, bool isSelected)
{
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    if (!m_rating.IsOk())
        return;
    // Stars that go past a narrow cell are cut off at its border.
    wxDCClipper clip(dc, rect);
    // Each star sits one bitmap width right of the last: with 16-pixel-wide bitmaps, the third
    // starts at rect.x + 2 + 32.
    const int stars = RatingCtrl::StarsOf(RatingCtrl::ParseRating(grid.GetCellValue(row, col)));
    for (int i = 0; i < stars; ++i)
        dc.DrawBitmap(m_rating, rect.x + 2 + i * m_rating.GetWidth(), rect.y, false);
}

wxSize FTGridCellRatingRenderer::GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int)
{
    if (!m_rating.IsOk())
        return wxSize(2, 0);
    // Room for MaxStars stars plus the 2-pixel left inset. Without the bitmap, only the inset is
    // asked for.
    return wxSize(RatingCtrl::MaxStars * m_rating.GetWidth() + 2, m_rating.GetHeight());
}
