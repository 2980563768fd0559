// The column labels the user sees stand over the columns they name, whatever
// happened to the table: drags (vetoed ones too), sideways scrolling followed
// by a change of the tag mode or a folder load, hidden and shown columns.
// Each label is found where the user finds it: by pointing at it. A right
// click at the left edge, the middle and the right edge of every column's
// cells, made in the label row, must name that column.
#include "FileTableFixture.h"

#include "app/MenuIds.h"

#include <wx/menu.h>

#include <cstdlib>

namespace {

class HeaderInStepTest : public FileTableTest {
protected:
    HeaderInStepTest()
    {
        // Narrow enough that the columns do not fit: the table scrolls sideways.
        frame->SetSize(wxSize(460, 420));
        testutil::settleEvents();
        grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [this](wxGridEvent& evt) {
            // Recorded, not passed on: the header menu would open.
            pointed = evt.GetCol();
        });
    }

    // Long names and titles make wide columns.
    void loadWide(const std::string& sub = "music")
    {
        std::vector<TrackSpec> tracks;
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            tracks.push_back({"track number " + n + " with a rather long file name.mp3",
                              "A title long enough to need room " + n, "Artist " + n, n});
        }
        folder = dir.path(sub);
        wxMkdir(wxString::FromUTF8(folder));
        for (const TrackSpec& t : tracks)
            fixture::writeFile(folder + "/" + t.name, mp3(t));
        CommandFillCollection fill(wxString::FromUTF8(folder), false);
        fill.execute();
        testutil::settleEvents();
    }

    // The column whose label the header reports at a screen point; -1 for none.
    int labelAt(const wxPoint& screen)
    {
        pointed = -2;
        sim.MouseMove(screen);
        testutil::settleEvents();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        testutil::settleEvents();
        return pointed;
    }

    // Every column with a part in view: the label over its left edge, middle
    // and right edge names it. Returns the number of columns checked.
    int expectLabelsOverTheirColumns(const char* when)
    {
        SCOPED_TRACE(when);
        wxWindow* labels = grid->GetGridColLabelWindow();
        const int viewWidth = grid->GetGridWindow()->GetClientSize().x;
        const int y = grid->GetColLabelSize() / 2;
        int checked = 0;
        for (int c = 0; c < grid->GetNumberCols(); ++c) {
            const wxRect rect = grid->CellToRect(0, c);
            const int left = grid->CalcScrolledPosition(rect.GetPosition()).x;
            const int right = left + rect.width - 1;
            if (right < 0 || left >= viewWidth)
                continue;
            ++checked;
            for (int x : {left + 8, left + rect.width / 2, right - 8}) {
                if (x < 8 || x >= viewWidth - 8)
                    continue;
                // The grid's own cells and its label row share the x origin.
                const wxPoint screen = labels->ClientToScreen(wxPoint(x, y));
                EXPECT_EQ(labelAt(screen), c) << "label of \"" << grid->GetColLabelValue(c) << "\" at x " << x;
            }
        }
        EXPECT_GT(checked, 0);
        return checked;
    }

    void scrollToTheRight()
    {
        int ppuX = 0, ppuY = 0;
        grid->GetScrollPixelsPerUnit(&ppuX, &ppuY);
        grid->Scroll(grid->GetVirtualSize().x / std::max(1, ppuX), -1);
        testutil::settleEvents();
        int x = 0, yStart = 0;
        grid->GetViewStart(&x, &yStart);
        ASSERT_GT(x, 0) << "the table did not scroll sideways";
    }

    void altDragLabel(int from, const wxPoint& to)
    {
        const wxRect rect = grid->CellToRect(0, from);
        const int x = grid->CalcScrolledPosition(rect.GetPosition()).x + rect.width / 2;
        const wxPoint start = grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2));
        sim.MouseMove(start);
        testutil::settleEvents();
        sim.KeyDown(WXK_ALT);
        sim.MouseDown();
        testutil::settleEvents();
        for (int step = 1; step <= 10; ++step) {
            sim.MouseMove(start + (to - start) * step / 10);
            testutil::settleEvents();
        }
        sim.MouseUp();
        sim.KeyUp(WXK_ALT);
        testutil::settleEvents();
    }

    // Shows or hides a column of the current set as its header menu item does.
    void toggle(int code, bool shown)
    {
        FTColumnHeaderBase* base = ctrl->m_colHeader->current();
        ColumnsManager& mgr = base->colMgr();
        int index = -1;
        for (int i = 0; i < mgr.colCount(); ++i)
            if (mgr.col(i)->code == code)
                index = i;
        ASSERT_NE(index, -1);
        wxCommandEvent evt(wxEVT_MENU, ID_Menu_ColMin + index);
        evt.SetInt(shown ? 1 : 0);
        base->menu()->Check(ID_Menu_ColMin + index, shown);
        base->ProcessEvent(evt);
        testutil::settleEvents();
    }

    std::vector<std::string> captions() const
    {
        std::vector<std::string> result;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            result.push_back(grid->GetColLabelValue(c).utf8_string());
        return result;
    }

    void shoot(const char* name)
    {
        if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
            EXPECT_TRUE(testutil::saveScreenshot(frame, shots, name));
        }
    }

    int pointed = -2;
};

} // namespace

TEST_F(HeaderInStepTest, LabelsStayOverTheirColumnsAfterDrags)
{
    frame->SetSize(wxSize(1200, 420));
    testutil::settleEvents();
    loadWide();
    expectLabelsOverTheirColumns("after the load");

    // Title dropped onto Album's label: the column set moves it, the grid's
    // own order stays, and so must the labels.
    const std::vector<std::string> before = captions();
    const wxRect album = grid->CellToRect(0, col(MP3FieldCode::Album));
    altDragLabel(col(MP3FieldCode::Title),
                 grid->GetGridColLabelWindow()->ClientToScreen(
                     wxPoint(grid->CalcScrolledPosition(album.GetPosition()).x + album.width * 3 / 4,
                             grid->GetColLabelSize() / 2)));
    ASSERT_NE(captions(), before) << "the drag moved nothing";
    shoot("header-after-drag");
    expectLabelsOverTheirColumns("after a column drag");

    // A drag the column set refuses: dropped back onto its own place.
    const std::vector<std::string> moved = captions();
    const wxRect own = grid->CellToRect(0, 1);
    altDragLabel(1, grid->GetGridColLabelWindow()->ClientToScreen(
                        wxPoint(grid->CalcScrolledPosition(own.GetPosition()).x + own.width / 2 + 3,
                                grid->GetColLabelSize() / 2)));
    EXPECT_EQ(captions(), moved);
    expectLabelsOverTheirColumns("after a drag onto its own place");
}

TEST_F(HeaderInStepTest, LabelsStayOverTheirColumnsAfterScrollingAndReloads)
{
    // The ID3v1 set fits the window; the General set with its long
    // Directory column does not.
    frame->SetSize(wxSize(1150, 420));
    testutil::settleEvents();
    loadWide("a folder whose name is long enough to make the Directory column wider than the window");
    toggle(MP3FieldCode::Directory, true);
    scrollToTheRight();
    expectLabelsOverTheirColumns("scrolled sideways");

    TagModeHolder::Instance()->setMode(Id3v1Tag);
    testutil::settleEvents();
    shoot("header-after-scroll-and-mode-change");
    expectLabelsOverTheirColumns("scrolled, then the ID3v1 mode");

    TagModeHolder::Instance()->setMode(GeneralTag);
    testutil::settleEvents();
    expectLabelsOverTheirColumns("back in the General mode");

    scrollToTheRight();
    loadWide("other");
    expectLabelsOverTheirColumns("scrolled, then another folder");
}

TEST_F(HeaderInStepTest, LabelsStayOverTheirColumnsWhenColumnsAreHiddenAndShown)
{
    loadWide();
    scrollToTheRight();
    toggle(MP3FieldCode::Title, false);
    expectLabelsOverTheirColumns("Title hidden");
    toggle(MP3FieldCode::Directory, true);
    expectLabelsOverTheirColumns("Directory shown");
    toggle(MP3FieldCode::Title, true);
    expectLabelsOverTheirColumns("Title shown again");
}
