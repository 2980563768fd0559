/*
 * Draws each of the file table's three cell renderers into a 24-bit bitmap for a cell of a real
 * grid and reads pixels back. It checks the row shading of the plain renderer, the star count of
 * the rating renderer, the icon marks of the art renderer, and their best sizes and clones. draw()
 * sets the cell's text, floods the bitmap with magenta and hands the renderer the grid's own
 * attribute for that cell. Colour checks then compare against the grid's default background, a
 * fixed grey shade or the icon's own pixels. Tests make their own renderers, and each test gets a
 * new frame with a 9 by 3 grid that is destroyed after it.
 */
#include "filetable/FTGridCellArtRenderer.h"
#include "filetable/FTGridCellRatingRenderer.h"
#include "filetable/FTGridCellRenderer.h"

#include "app/ResourceImages.h"

#include "../app/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdlib>

namespace {

// An 80 by 20 cell at the bitmap's origin; probe points such as (70, 10), (75, 18) or (60, 10) lie
// in its right part, away from text, stars or icon drawn at the left.
const wxRect CellRect(0, 0, 80, 20);

// Renderers drawn into a bitmap for a cell of a real grid.
class CellRenderersTest : public ::testing::Test {
protected:
    CellRenderersTest()
    {
        // The frame is shown so the grid has real windows and colours; the destructor's Destroy()
        // removes the frame together with the grid it owns.
        m_frame = new wxFrame(nullptr, wxID_ANY, "Renderers", wxPoint(0, 0), wxSize(500, 300));
        m_grid = new wxGrid(m_frame, wxID_ANY);
        m_grid->CreateGrid(9, 3);
        m_frame->Show();
    }
    ~CellRenderersTest() override { m_frame->Destroy(); }

    // The cell (row, 0) with the text drawn by the renderer, on a bitmap filled
    // with magenta first, so that every pixel the renderer leaves shows.
    wxImage draw(wxGridCellRenderer& renderer, int row, const wxString& text, bool selected = false)
    {
        m_grid->SetCellValue(row, 0, text);
        wxBitmap bitmap(CellRect.width, CellRect.height, 24);
        {
            // The memory DC ends with this block, so the bitmap is no longer selected into it when
            // ConvertToImage reads it.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
            dc.Clear();
            wxGridCellAttrPtr attr = m_grid->GetOrCreateCellAttrPtr(row, 0);
            renderer.Draw(*m_grid, *attr, dc, CellRect, row, 0, selected);
        }
        return bitmap.ConvertToImage();
    }

    wxFrame* m_frame;
    wxGrid* m_grid;
};

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The gold of a filled star at its centre, as opposed to the background.
bool isStar(const wxImage& image, int x, int y)
{
    // Red above 180 with blue below 110: magenta and the 240-grey shade both fail on blue, so only
    // a gold pixel passes.
    return image.GetRed(x, y) > 180 && image.GetBlue(x, y) < 110;
}

TEST_F(CellRenderersTest, EveryThirdRowIsShadedUnlessSelected)
{
    FTGridCellRenderer renderer;
    const wxColour normal = m_grid->GetDefaultCellBackgroundColour();
    // The shaded rows in the cases are 2, 5 and 8, where row % 3 == 2; rows 0, 1 and 3 keep the
    // grid's default background.
    const struct { int row; bool selected; wxColour background; } cases[] = {
        {0, false, normal},
        {1, false, normal},
        {2, false, wxColour(240, 240, 240)},
        {3, false, normal},
        {5, false, wxColour(240, 240, 240)},
        {8, false, wxColour(240, 240, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("row %d%s", c.row, c.selected ? " selected" : "").ToStdString());
        const wxImage image = draw(renderer, c.row, "x", c.selected);
        EXPECT_EQ(pixel(image, 70, 10), c.background);
        // The attribute, shared by other cells, keeps its own colour.
        wxGridCellAttrPtr attr = m_grid->GetOrCreateCellAttrPtr(c.row, 0);
        // Drawing a shaded row must not leave a background colour set on the cell's attribute.
        EXPECT_FALSE(attr->HasBackgroundColour());
    }
    // A selected row shows the selection colour (the grid's inactive one
    // while it has no focus), not the shade.
    const wxColour selected = pixel(draw(renderer, 2, "x", true), 70, 10);
    EXPECT_NE(selected, wxColour(240, 240, 240));
    EXPECT_NE(selected, normal);
}

TEST_F(CellRenderersTest, ShadingPutsBackAColourTheAttributeHad)
{
    FTGridCellRenderer renderer;
    // Row 2 is a shaded row, so the shading meets a cell that has a colour of its own; after
    // drawing, the grid must still report that colour.
    m_grid->SetCellBackgroundColour(2, 0, wxColour(10, 20, 30));
    draw(renderer, 2, "x");
    EXPECT_EQ(m_grid->GetCellBackgroundColour(2, 0), wxColour(10, 20, 30));
}

TEST_F(CellRenderersTest, RatingShowsStarsByTheRatingRule)
{
    FTGridCellRatingRenderer renderer;
    // Boundaries taken from the cases: 20 gives no star and 21 one, 71 one and 72 two, 224 four
    // and 225 five; 255 and 300 give five, while empty, non-numeric and negative text give none.
    const struct { const char* text; int stars; } cases[] = {
        {"", 0}, {"abc", 0}, {"20", 0}, {"21", 1}, {"71", 1}, {"72", 2}, {"153", 3},
        {"224", 4}, {"225", 5}, {"255", 5}, {"300", 5}, {"-51", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Six positions are probed for every case, so a sixth gold star would fail even for 300.
        const wxImage image = draw(renderer, 0, c.text);
        // Stars 11 pixels wide from x = 2; a star's centre is 5 pixels in.
        for (int star = 0; star < 6; ++star)
            EXPECT_EQ(isStar(image, 2 + star * 11 + 5, 8), star < c.stars) << "star " << star;
        // No magenta left: the renderer filled the background.
        EXPECT_EQ(pixel(image, 75, 18), m_grid->GetDefaultCellBackgroundColour());
    }
}

TEST_F(CellRenderersTest, RatingOnAShadedRowKeepsTheShadeBesideTheStars)
{
    FTGridCellRatingRenderer renderer;
    // 102 lies between 72 and 153, so two stars; (75, 10) is past the 57 pixels of five stars and
    // must show the grey shade of row 5.
    const wxImage image = draw(renderer, 5, "102");
    EXPECT_TRUE(isStar(image, 2 + 5, 8));
    EXPECT_TRUE(isStar(image, 2 + 11 + 5, 8));
    EXPECT_EQ(pixel(image, 75, 10), wxColour(240, 240, 240));
}

// A pixel where both icons are opaque and of different colours.
wxPoint distinguishingPixel(const wxImage& a, const wxImage& b)
{
    // Scans row by row over a's size, so b must be at least as large; returns (-1, -1) when no
    // pixel qualifies, which the caller's ASSERT catches. Pixels that are not fully opaque are
    // skipped because drawn over the background they would no longer match the icon's colour.
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if ((!a.HasAlpha() || a.GetAlpha(x, y) == 255) && (!b.HasAlpha() || b.GetAlpha(x, y) == 255) &&
                pixel(a, x, y) != pixel(b, x, y))
                return wxPoint(x, y);
    return wxPoint(-1, -1);
}

TEST_F(CellRenderersTest, MarksShowTheirIconOnlyWhenTheCellHoldsSomething)
{
    const wxImage cover = LoadPngResource("cover_16.png").ConvertToImage();
    const wxImage lyrics = LoadPngResource("lyrics_16.png").ConvertToImage();
    const wxPoint at = distinguishingPixel(cover, lyrics);
    ASSERT_GE(at.x, 0);
    // Any non-empty text, not only "1", shows the icon; empty text leaves the probed icon pixel at
    // the background colour.
    const struct { int kind; const char* text; const wxImage* icon; } cases[] = {
        {FTGridCellArtRenderer::Cover, "1", &cover},
        {FTGridCellArtRenderer::Lyrics, "1", &lyrics},
        {FTGridCellArtRenderer::Cover, "anything", &cover},
        {FTGridCellArtRenderer::Cover, "", nullptr},
        {FTGridCellArtRenderer::Lyrics, "", nullptr},
    };
    const wxColour background = m_grid->GetDefaultCellBackgroundColour();
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("kind %d '%s'", c.kind, c.text).ToStdString());
        FTGridCellArtRenderer renderer(c.kind);
        const wxImage image = draw(renderer, 0, c.text);
        // The icon's top-left corner is one pixel into the cell.
        const wxColour drawn = pixel(image, 1 + at.x, 1 + at.y);
        EXPECT_EQ(drawn, c.icon ? pixel(*c.icon, at.x, at.y) : background);
        EXPECT_EQ(pixel(image, 60, 10), background);
    }
}

TEST_F(CellRenderersTest, BestSizes)
{
    FTGridCellRatingRenderer rating;
    FTGridCellArtRenderer art(FTGridCellArtRenderer::Lyrics);
    wxGridCellAttrPtr attr = m_grid->GetOrCreateCellAttrPtr(0, 0);
    wxClientDC dc(m_grid->GetGridWindow());
    // Width 5 * 11 + 2 is five 11-pixel stars after the 2-pixel left margin; the height matches
    // the 16-pixel icons.
    EXPECT_EQ(rating.GetBestSize(*m_grid, *attr, dc, 0, 0), wxSize(5 * 11 + 2, 16));
    EXPECT_EQ(art.GetBestSize(*m_grid, *attr, dc, 0, 0), wxSize(16, 16));
}

TEST_F(CellRenderersTest, ClonesKeepTheirKind)
{
    FTGridCellArtRenderer lyrics(FTGridCellArtRenderer::Lyrics);
    // Clone() returns a new reference-counted renderer, released with DecRef() at the end of the
    // test.
    wxGridCellRenderer* clone = lyrics.Clone();
    ASSERT_NE(dynamic_cast<FTGridCellArtRenderer*>(clone), nullptr);
    const wxImage fromClone = draw(*clone, 0, "1");
    const wxImage fromOriginal = draw(lyrics, 0, "1");
    // (8, 8) lies inside the 16-pixel icon, which starts one pixel into the cell, so the clone
    // must draw the same icon there as the original.
    EXPECT_EQ(pixel(fromClone, 8, 8), pixel(fromOriginal, 8, 8));
    clone->DecRef();
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of a grid drawn by the renderers.
TEST_F(CellRenderersTest, Screenshot)
{
    // Without the variable the test is skipped; with it, the grid is drawn with all three
    // renderers in their own columns and saved into that folder.
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    m_grid->SetDefaultRenderer(new FTGridCellRenderer);
    auto* art = new wxGridCellAttr;
    art->SetRenderer(new FTGridCellArtRenderer(FTGridCellArtRenderer::Cover));
    m_grid->SetColAttr(1, art);
    auto* rating = new wxGridCellAttr;
    rating->SetRenderer(new FTGridCellRatingRenderer);
    m_grid->SetColAttr(2, rating);
    m_grid->SetColLabelValue(0, "Title");
    m_grid->SetColLabelValue(1, "Art");
    m_grid->SetColLabelValue(2, "Rating");
    for (int row = 0; row < 9; ++row) {
        m_grid->SetCellValue(row, 0, wxString::Format("Track %d", row + 1));
        // Odd rows get an art mark and even rows none; ratings run 0, 32, ... 256 down the column
        // so the star count steps up, and row 4 is selected to show the selection colour.
        m_grid->SetCellValue(row, 1, row % 2 ? "1" : "");
        m_grid->SetCellValue(row, 2, wxString::Format("%d", row * 32));
    }
    m_grid->SelectRow(4);
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "renderers"));
}

} // namespace
