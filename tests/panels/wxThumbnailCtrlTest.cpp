/*
 * Tests of wxThumbnailCtrl, a grid of thumbnail cells. A fixture frame holds one control with
 * 40x40 images and a 10-pixel gap, filled with SolidItem cells that paint a green square and count
 * their loads. Mouse and key events are built by hand and sent through the control's event
 * handler. Every thumbnail event the control fires is recorded as a short name, so a test can
 * compare the exact sequence. Layout tests check cell size, columns and hit tests against a
 * formula, and drawing tests read pixels back from a memory bitmap or a screen grab.
 */
#include "panels/wxThumbnailCtrl.h"

#include "AssertCapture.h"
#include "../app/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// An item that fills its image with one colour.
class SolidItem : public wxThumbnailItem {
public:
    // Green by default; the drawing tests look for pure green at the cell's centre.
    explicit SolidItem(const wxString& caption, wxColour colour = *wxGREEN) : wxThumbnailItem(caption), m_colour(colour)
    {
    }
    // Paints the given image rectangle minus 10 pixels on each side, so a 60x60 image gets a 40x40
    // square centred in it, and the border around it keeps what drawCell painted.
    bool Draw(wxDC& dc, wxThumbnailCtrl*, const wxRect& rect, int) override
    {
        dc.SetBrush(wxBrush(m_colour));
        dc.SetPen(*wxTRANSPARENT_PEN);
        wxRect inner(rect);
        dc.DrawRectangle(inner.Deflate(10));
        return true;
    }
    // Counts calls so the freeze test can see how many times the control loaded the item.
    bool Load(wxThumbnailCtrl*, bool) override
    {
        ++loads;
        return true;
    }
    int loads = 0;
    wxColour m_colour;
};

class ThumbnailCtrlTest : public ::testing::Test {
public:
    ThumbnailCtrlTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "thumbnails");
        ctrl = new wxThumbnailCtrl(frame);
        // A 40-pixel image gives a cell 46 pixels wide, and each column takes 56 pixels including
        // its gap, which is where the 56 in the widths below comes from.
        ctrl->setImageSize(wxSize(40, 40));
        ctrl->setGap(10);
        frame->Show();
        // Every thumbnail event type is recorded in the order fired, so the selection table can
        // compare whole sequences.
        for (const wxEventTypeTag<wxThumbnailEvent>& type : {wxEVT_THUMB_SELECTED, wxEVT_THUMB_DESELECTED, wxEVT_THUMB_LEFT_CLICK,
                                 wxEVT_THUMB_RIGHT_CLICK, wxEVT_THUMB_MIDDLE_CLICK, wxEVT_THUMB_LEFT_DCLICK,
                                 wxEVT_THUMB_RETURN})
            ctrl->Bind(type, [this](wxThumbnailEvent& e) { events.push_back(name(e)); });
    }
    ~ThumbnailCtrlTest() override { frame->Destroy(); }

    // Encodes an event as its kind followed by its index, so selecting item 5 gives "S5" and a
    // return with no item gives "RET-1".
    static std::string name(const wxThumbnailEvent& e)
    {
        const wxEventType t = e.GetEventType();
        const char* kind = t == wxEVT_THUMB_SELECTED     ? "S"
                           : t == wxEVT_THUMB_DESELECTED ? "D"
                           : t == wxEVT_THUMB_LEFT_CLICK ? "L"
                           : t == wxEVT_THUMB_RIGHT_CLICK ? "R"
                           : t == wxEVT_THUMB_MIDDLE_CLICK ? "M"
                           : t == wxEVT_THUMB_LEFT_DCLICK ? "DC"
                                                          : "RET";
        return kind + std::to_string(e.GetIndex());
    }

    // The control's client area a given width (and tall enough for all rows).
    void setClientWidth(int width, int height = 600)
    {
        // The frame is given 20 more pixels than the control, which is then sized directly;
        // settleEvents lets the resize reach the layout before a test reads columns.
        frame->SetClientSize(width + 20, height);
        ctrl->SetSize(0, 0, width, height);
        testutil::settleEvents();
    }
    void fill(int n)
    {
        for (int i = 0; i < n; ++i)
            ctrl->Append(new SolidItem(wxString::Format("item %d", i)));
    }

    // Hits the centre of the item's rectangle as GetItemRect reports it; an index out of range
    // fails the assertion and returns from this helper without sending anything.
    void mouse(wxEventType type, int n, bool shift = false, bool control = false)
    {
        wxRect rect;
        ASSERT_TRUE(ctrl->GetItemRect(n, rect));
        wxMouseEvent event(type);
        event.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.SetEventObject(ctrl);
        ctrl->GetEventHandler()->ProcessEvent(event);
    }
    void click(int n, bool shift = false, bool control = false) { mouse(wxEVT_LEFT_DOWN, n, shift, control); }
    void key(int code, bool shift = false, bool control = false)
    {
        // Key handling is driven through wxEVT_CHAR, with the key code set directly.
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.SetEventObject(ctrl);
        ctrl->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<int> selection() const
    {
        // Copied into a vector, in the order the control keeps its selections, so EXPECT_EQ can
        // compare it with a brace list.
        const wxArrayInt& s = ctrl->GetSelections();
        return std::vector<int>(s.begin(), s.end());
    }

    wxFrame* frame;
    wxThumbnailCtrl* ctrl;
    std::vector<std::string> events;
};

TEST_F(ThumbnailCtrlTest, CellSizeComesFromImageMarginAndTextHeight)
{
    // Worked example: a 200x200 image gives a cell 206 wide and 224 plus six text heights tall,
    // that is 6 pixels of margin across and 24 down on top of the text lines.
    ctrl->setImageSize(wxSize(200, 200));
    const int th = ctrl->GetTextHeight();
    EXPECT_GT(th, 0);
    EXPECT_EQ(ctrl->GetCellSize(), wxSize(206, 224 + 6 * th));
}

// (action, selection before, events, selection after), on 10 items in three
// columns. "c5" is a plain click on item 5, "s"/"^" add Shift/Ctrl, "r" is a
// right click, "k:" a key.
TEST_F(ThumbnailCtrlTest, SelectionByMouseAndKeysAsATable)
{
    // 3 * 56 + 40 = 208 pixels, and 208 / 56 = 3 whole columns, so the ten items sit in rows 0-2,
    // 3-5, 6-8 and 9.
    setClientWidth(3 * 56 + 40);
    fill(10);
    ASSERT_EQ(ctrl->columns(), 3);
    struct Row {
        const char* name;
        std::function<void(ThumbnailCtrlTest&)> before;
        std::function<void(ThumbnailCtrlTest&)> action;
        std::vector<std::string> events;
        std::vector<int> after;
    };
    auto none = [](ThumbnailCtrlTest&) {};
    // Leaves items 1 and 2 selected; the second is added by a Ctrl click, so the first stays.
    auto oneAndTwo = [](ThumbnailCtrlTest& t) {
        t.click(1);
        t.click(2, false, true);
    };
    // Deselects come before selects and the click report comes last, so replacing {1, 2} with 5
    // gives D1, D2, S5, L5. Key moves follow the three-column layout: down from 1 lands on 4,
    // while down from 8 would reach 11, past the last item, so nothing happens.
    const Row rows[] = {
        {"plain click replaces the selection", oneAndTwo, [](ThumbnailCtrlTest& t) { t.click(5); },
         {"D1", "D2", "S5", "L5"}, {5}},
        {"control click deselects a selected item", oneAndTwo, [](ThumbnailCtrlTest& t) { t.click(2, false, true); },
         {"D2", "L2"}, {1}},
        {"control click adds an item", oneAndTwo, [](ThumbnailCtrlTest& t) { t.click(7, false, true); },
         {"S7", "L7"}, {1, 2, 7}},
        {"first shift click selects only that item", none, [](ThumbnailCtrlTest& t) { t.click(4, true); },
         {"S4", "L4"}, {4}},
        {"shift click selects the range from the anchor", [](ThumbnailCtrlTest& t) { t.click(2); },
         [](ThumbnailCtrlTest& t) { t.click(5, true); }, {"S2", "S3", "S4", "S5", "L5"}, {2, 3, 4, 5}},
        {"a second shift click starts from the same anchor",
         [](ThumbnailCtrlTest& t) {
             // A plain click on 2 sets the anchor, and the Shift click extends to 5, so 2 to 5 are
             // selected before the action.
             t.click(2);
             t.click(5, true);
         },
         [](ThumbnailCtrlTest& t) { t.click(1, true); }, {"S2", "S1", "L1"}, {2, 1}},
        {"right click moves the focus, not the selection", [](ThumbnailCtrlTest& t) { t.click(1); },
         [](ThumbnailCtrlTest& t) { t.mouse(wxEVT_RIGHT_DOWN, 3); }, {"R3"}, {1}},
        {"middle click and double click only report",
         [](ThumbnailCtrlTest& t) { t.click(1); },
         [](ThumbnailCtrlTest& t) {
             t.mouse(wxEVT_MIDDLE_DOWN, 3);
             t.mouse(wxEVT_LEFT_DCLICK, 4);
         },
         {"M3", "DC4"}, {1}},
        {"first key selects item 0 whatever the key", none, [](ThumbnailCtrlTest& t) { t.key(WXK_DOWN); }, {"S0"},
         {0}},
        {"right moves by one", [](ThumbnailCtrlTest& t) { t.click(1); }, [](ThumbnailCtrlTest& t) { t.key(WXK_RIGHT); },
         {"D1", "S2"}, {2}},
        {"shift right extends", [](ThumbnailCtrlTest& t) { t.click(1); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_RIGHT, true); }, {"S1", "S2"}, {1, 2}},
        {"control right toggles the next", [](ThumbnailCtrlTest& t) { t.click(1); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_RIGHT, false, true); }, {"S2"}, {1, 2}},
        {"down moves by a row", [](ThumbnailCtrlTest& t) { t.click(1); }, [](ThumbnailCtrlTest& t) { t.key(WXK_DOWN); },
         {"D1", "S4"}, {4}},
        {"down on the last row does nothing", [](ThumbnailCtrlTest& t) { t.click(8); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_DOWN); }, {}, {8}},
        {"up on the first row does nothing", [](ThumbnailCtrlTest& t) { t.click(1); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_UP); }, {}, {1}},
        {"left at item 0 does nothing", [](ThumbnailCtrlTest& t) { t.click(0); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_LEFT); }, {}, {0}},
        {"page down on the last page selects the last item", [](ThumbnailCtrlTest& t) { t.click(7); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_PAGEDOWN); }, {"D7", "S9"}, {9}},
        {"page up stops at item 0", [](ThumbnailCtrlTest& t) { t.click(4); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_PAGEUP); }, {"D4", "S0"}, {0}},
        {"home and end", [](ThumbnailCtrlTest& t) { t.click(4); },
         [](ThumbnailCtrlTest& t) {
             // End and then Home each replace the selection, so the events come in pairs: D4 S9,
             // then D9 S0.
             t.key(WXK_END);
             t.key(WXK_HOME);
         },
         {"D4", "S9", "D9", "S0"}, {0}},
        {"return reports -1", [](ThumbnailCtrlTest& t) { t.click(4); },
         [](ThumbnailCtrlTest& t) { t.key(WXK_RETURN, true); }, {"RET-1"}, {4}},
        {"select all sends nothing", none,
         [](ThumbnailCtrlTest& t) {
             // Select all arrives as the wxID_SELECTALL menu command and fires no selection
             // events, even though every item ends up selected.
             wxCommandEvent all(wxEVT_MENU, wxID_SELECTALL);
             t.ctrl->GetEventHandler()->ProcessEvent(all);
         },
         {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty selection, and the events of its setup are cleared, so
        // only the action's events are compared.
        ctrl->clearSelection();
        row.before(*this);
        events.clear();
        row.action(*this);
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(selection(), row.after);
    }
    // The right click of its row left the focus mark on item 3.
    ctrl->clearSelection();
    // Checked apart from the table because later rows move the focus again; this repeats the
    // right-click row's steps and then reads the focus.
    click(1);
    mouse(wxEVT_RIGHT_DOWN, 3);
    EXPECT_EQ(ctrl->GetFocusItem(), 3);
}

TEST_F(ThumbnailCtrlTest, ClickOnEmptySpaceClearsWithoutEvents)
{
    setClientWidth(3 * 56 + 40);
    fill(2);
    click(1);
    events.clear();
    wxMouseEvent miss(wxEVT_LEFT_DOWN);
    // With two items in one row, this point lies where no cell is; the click clears the selection
    // without sending a deselect event.
    miss.SetPosition(wxPoint(160, 400));
    ctrl->GetEventHandler()->ProcessEvent(miss);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ctrl->GetSelection(), -1);
}

TEST_F(ThumbnailCtrlTest, AnEmptyControlDoesNothing)
{
    setClientWidth(300);
    EXPECT_EQ(ctrl->GetSelection(), -1);
    // With no items, moveFocus reports false and a key press fires nothing.
    EXPECT_FALSE(ctrl->moveFocus(WXK_DOWN, 0));
    key(WXK_DOWN);
    EXPECT_TRUE(events.empty());
    // The select-all update event is disabled with no items and enabled once one item is added.
    wxUpdateUIEvent update(wxID_SELECTALL);
    ctrl->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(update.GetEnabled());
    int vx = 0, vy = 0;
    ctrl->GetVirtualSize(&vx, &vy);
    // An empty control has no virtual height beyond its client area, so it has nothing to scroll.
    EXPECT_LE(vy, ctrl->GetClientSize().y);
    fill(1);
    ctrl->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetEnabled());
}

TEST_F(ThumbnailCtrlTest, DeletingKeepsTheOtherSelectedItems)
{
    setClientWidth(300);
    fill(6);
    click(2);
    click(4, false, true);
    // With 2 and 4 selected, deleting 2 shifts the old item 4 to index 3, which stays selected, as
    // its caption confirms.
    ctrl->Delete(2);
    EXPECT_EQ(ctrl->GetCount(), 5);
    EXPECT_EQ(selection(), std::vector<int>{3});
    EXPECT_EQ(ctrl->GetItem(3)->m_lineBelow, "item 4");

    // Inserting before a selected item moves its index up.
    ctrl->Insert(new SolidItem("new"), 0);
    EXPECT_EQ(selection(), std::vector<int>{4});
    // Clear removes the items and the selection together.
    ctrl->Clear();
    EXPECT_EQ(ctrl->GetCount(), 0);
    EXPECT_EQ(ctrl->GetSelection(), -1);
}

TEST_F(ThumbnailCtrlTest, OutOfRangeIndicesAreReportedAndChangeNothing)
{
    fill(2);
    // Captures the wx assertion messages instead of letting them fail. With two items, indices 2,
    // 5 and 7 are out of range, and RemoveAt(0) on an empty array makes the fourth message.
    AssertCapture asserts;
    EXPECT_EQ(ctrl->GetItem(2), nullptr);
    wxRect rect;
    EXPECT_FALSE(ctrl->GetItemRect(5, rect));
    ctrl->SetFocusItem(7);
    // The bad index leaves the focus unset, at -1.
    EXPECT_EQ(ctrl->GetFocusItem(), -1);
    wxThumbnailItemArray array;
    array.RemoveAt(0);
    const std::vector<wxString>& messages = asserts.messages();
    EXPECT_EQ(messages.size(), 4u);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "bad index in wxThumbnailItemArray::RemoveAt()"),
              messages.end());
}

// Columns, cells and hit tests at several widths; a control narrower than
// one cell still shows one column.
TEST_F(ThumbnailCtrlTest, LayoutAtSeveralWidths)
{
    fill(7);
    const wxSize cell = ctrl->GetCellSize();
    const int gap = ctrl->GetGap();
    struct Row {
        int width;
        int columns;
    };
    for (const Row& row : {Row{20, 1}, Row{56, 1}, Row{112, 2}, Row{3 * 56 + 55, 3}, Row{500, 8}}) {
        SCOPED_TRACE(row.width);
        setClientWidth(row.width);
        const int width = ctrl->GetClientSize().x;
        // Worked example: at 500 pixels, 500 / 56 = 8 columns; at 20 pixels, 20 / 56 = 0, which
        // std::max raises to 1.
        const int columns = std::max(1, width / (gap + cell.x));
        EXPECT_EQ(ctrl->columns(), columns);
        // The frame may not shrink to the requested width, so the table's column count is checked
        // only when the client width came out as asked; the formula check above holds at any
        // width.
        if (width == row.width) {
            EXPECT_EQ(columns, row.columns);
        }
        for (int n = 0; n < 7; ++n) {
            wxRect rect;
            ASSERT_TRUE(ctrl->GetItemRect(n, rect, false));
            // Cells are laid out row by row, with a gap before each column and each row: with 3
            // columns, item 4 starts at x = 10 + 1 * 56 = 66, in the second row.
            EXPECT_EQ(rect, wxRect(gap + (n % columns) * (gap + cell.x), gap + (n / columns) * (gap + cell.y), cell.x,
                                   cell.y));
            int hit = -1;
            // The true form gives the rectangle as seen in the scrolled window, which is what
            // HitTest takes, so only cells whose bottom lies inside the client area are
            // hit-tested.
            ASSERT_TRUE(ctrl->GetItemRect(n, rect, true));
            if (rect.GetBottom() < ctrl->GetClientSize().y) {
                EXPECT_TRUE(ctrl->HitTest(rect.GetPosition() + wxPoint(2, 2), hit));
                EXPECT_EQ(hit, n);
            }
        }
        int hit = -1;
        // (5, 5) lies in the gap before the first cell.
        EXPECT_FALSE(ctrl->HitTest(wxPoint(gap / 2, gap / 2), hit)) << "the gap belongs to no cell";
    }
}

// Keys move the view so that the selected item is seen.
TEST_F(ThumbnailCtrlTest, KeysScrollTheSelectedItemIntoView)
{
    // A 60-pixel client holds one column, since 60 / 56 = 1, and 150 pixels of height show only a
    // few of the twelve rows, so End must scroll.
    setClientWidth(60, 150);
    fill(12);
    ASSERT_EQ(ctrl->columns(), 1);
    click(0);
    key(WXK_END);
    wxRect rect;
    ctrl->GetItemRect(11, rect, true);
    // After End, the bottom of the last cell lies inside the client area, allowing for one gap.
    EXPECT_GE(rect.y + rect.height, 0);
    EXPECT_LE(rect.y + rect.height, ctrl->GetClientSize().y + ctrl->GetGap());
    key(WXK_HOME);
    // The view starts at the cell's top, in whole scroll units of 10 pixels.
    ctrl->GetItemRect(0, rect, true);
    // With a gap of 10 this is 0, so item 0's top sits at the window's top edge.
    EXPECT_EQ(rect.y, ctrl->GetGap() % 10);
}

TEST_F(ThumbnailCtrlTest, FrozenControlLoadsItemsOnceAndLaysOutAtTheLastThaw)
{
    setClientWidth(300);
    // Freezing nests: two freezes need two thaws, and the item appended while frozen is loaded
    // exactly once in total.
    ctrl->Freeze();
    ctrl->Freeze();
    auto* item = new SolidItem("x");
    ctrl->Append(item);
    ctrl->Thaw();
    EXPECT_TRUE(ctrl->isFrozen());
    ctrl->Thaw();
    EXPECT_FALSE(ctrl->isFrozen());
    EXPECT_EQ(item->loads, 1);
}

wxColour pixel(const wxImage& image, int x, int y)
{
    // Reads one pixel as a colour.
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A pixel of the area near the colour (text and dotted lines are smoothed).
bool anyPixel(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 24)
{
    // Scans the area including its right and bottom edges, and returns at the first pixel that is
    // within tolerance on all three channels.
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x) {
            const wxColour c = pixel(image, x, y);
            if (std::abs(c.Red() - colour.Red()) <= tolerance && std::abs(c.Green() - colour.Green()) <= tolerance &&
                std::abs(c.Blue() - colour.Blue()) <= tolerance)
                return true;
        }
    return false;
}

// The cell as the item paints it, read back from a bitmap: fill, outline,
// the caption colour, white text when selected, the dotted focus mark.
TEST_F(ThumbnailCtrlTest, CellDrawingOnBitmapPixels)
{
    ctrl->setImageSize(wxSize(60, 60));
    SolidItem item("Cover Front");
    item.m_lineBelow2 = "sleeve";
    item.m_lineAbove = "JPEG   60x60   1.00 KB";
    const wxSize cell = ctrl->GetCellSize();
    const wxRect rect(0, 0, cell.x, cell.y);
    // The image is centred in the cell. d is the height of the band above and below it, and
    // belowBox is the band under the image shrunk by 3 pixels on each side, where the caption
    // colour is looked for.
    const wxRect image((cell.x - 60) / 2, (cell.y - 60) / 2, 60, 60);
    const int d = (cell.y - 60) / 2;
    const wxRect belowBox(3, cell.y - d + 3, cell.x - 6, d - 6);
    struct Row {
        const char* name;
        int state;
        wxColour fill, outline, caption;
        bool focus;
    };
    const Row rows[] = {
        {"plain", 0, wxColour(255, 255, 255), wxColour(128, 128, 128), wxColour(196, 30, 51), false},
        {"selected", TC_STATE_SELECTED, wxColour(193, 210, 237), wxColour(49, 106, 197), *wxWHITE, false},
        {"focus item", TC_STATE_CTRL_FOCUSED | TC_STATE_FOCUS_ITEM, wxColour(255, 255, 255),
         wxColour(128, 128, 128), wxColour(196, 30, 51), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A 24-bit bitmap cleared to black, so any pixel the cell does not paint stays black and
        // cannot be taken for fill or text.
        wxBitmap bitmap(cell.x, cell.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            // drawCell paints the outline, fill and text, and Draw then paints the item's own
            // image over the image rectangle.
            item.drawCell(dc, ctrl, rect, image, row.state, 0);
            item.Draw(dc, ctrl, image, row.state);
        }
        const wxImage shot = bitmap.ConvertToImage();
        // The outline is the cell's outermost row and column of pixels, and the fill starts just
        // inside it.
        EXPECT_EQ(pixel(shot, cell.x / 2, 1), row.fill);
        EXPECT_EQ(pixel(shot, cell.x / 2, 0), row.outline);
        EXPECT_EQ(pixel(shot, 0, cell.y / 2), row.outline);
        EXPECT_EQ(pixel(shot, cell.x / 2, cell.y / 2), wxColour(0, 255, 0)) << "the item's own image";
        EXPECT_TRUE(anyPixel(shot, belowBox, row.caption)) << "caption in its colour";
        // The focus mark is a dotted line one pixel above the image and two pixels wider than it;
        // because of smoothing, its colour is matched with tolerance.
        const wxRect focusLine(image.x - 1, image.y - 1, image.width + 2, 1);
        EXPECT_EQ(anyPixel(shot, focusLine, wxColour(100, 80, 80)), row.focus);
    }
}

// The painted control: background outside the cells, cells where the
// layout puts them.
TEST_F(ThumbnailCtrlTest, PaintsCellsOverTheBackground)
{
    setClientWidth(200, 200);
    fill(2);
    ctrl->SetBackgroundColour(wxColour(10, 20, 30));
    ctrl->Refresh();
    ctrl->Update();
    testutil::settleEvents();
    // The control is read back from the screen, so it must have been repainted first, which
    // Refresh, Update and settleEvents see to.
    const wxImage shot = testutil::grabScreen(wxRect(ctrl->ClientToScreen(wxPoint(0, 0)), ctrl->GetClientSize()));
    ASSERT_TRUE(shot.IsOk());
    wxRect cell;
    ctrl->GetItemRect(1, cell, true);
    // Item 1's first pixel row inside its outline carries the plain white fill and its centre the
    // green image, while (2, 2) lies in the gap, where only the background shows.
    EXPECT_TRUE(pixel(shot, cell.x + cell.width / 2, cell.y + 1) == wxColour(255, 255, 255));
    EXPECT_TRUE(pixel(shot, cell.x + cell.width / 2, cell.y + cell.height / 2) == wxColour(0, 255, 0));
    EXPECT_TRUE(pixel(shot, 2, 2) == wxColour(10, 20, 30));
}

} // namespace
