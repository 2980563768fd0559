/*
 * Tests RatingCtrl inside a small frame and panel, driving it by simulated mouse presses and typed
 * keys, by key-down events handed straight to its event handler, and by its text setter, then
 * checking its text, its best size and the stars it paints on screen. The fixture binds the update
 * event on the panel and records each event's id and the control's text at that moment, so tests
 * can count the updates a change sent and see the value they carried. Events are settled after
 * each action so clicks and paints arrive before the checks.
 */
#include "app/RatingCtrl.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <vector>

namespace {

// A gold star pixel, as opposed to the white inside of an empty star.
bool isStarPixel(const wxImage& image, int x, int y)
{
    // Gold needs strong red and little blue; the white inside of an empty star has high blue and
    // fails the test.
    return image.GetRed(x, y) > 180 && image.GetBlue(x, y) < 110;
}

class RatingCtrlTest : public ::testing::Test {
protected:
    RatingCtrlTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Rating", wxPoint(40, 40), wxSize(200, 80));
        m_panel = new wxPanel(m_frame);
        m_ctrl = new RatingCtrl(m_panel, 4321, wxPoint(10, 10));
        // The handler sits on the panel, so it sees the control's updates as they travel up from
        // it.
        m_panel->Bind(EVT_UPDATED_RATING_CTRL, [this](UpdatedRatingCtrlEvent& event) {
            m_events.push_back(event.GetId());
            m_texts.push_back(static_cast<RatingCtrl*>(event.GetEventObject())->getValueAsString());
        });
        m_frame->Show();
        // Settled so the frame is on screen before any press or screen grab.
        testutil::settleEvents();
    }
    // Destroy only schedules the deletion of a top-level window; settling lets it finish before
    // the next test builds its own.
    ~RatingCtrlTest() override { m_frame->Destroy(); testutil::settleEvents(); }

    // A press at x pixels from the control's left edge.
    void pressAt(int x)
    {
        wxUIActionSimulator sim;
        // y = 8 is mid-height of the control's 16 pixels.
        sim.MouseMove(m_ctrl->ClientToScreen(wxPoint(x, 8)));
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }

    bool keyHandled(int keyCode)
    {
        // A hand-made key-down; ProcessEvent returns whether a handler took it, so false means the
        // control left the key to others.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = keyCode;
        key.SetEventObject(m_ctrl);
        return m_ctrl->GetEventHandler()->ProcessEvent(key);
    }

    wxFrame* m_frame;
    wxPanel* m_panel;
    RatingCtrl* m_ctrl;
    std::vector<int> m_events;
    std::vector<wxString> m_texts;
};

TEST_F(RatingCtrlTest, StartsUnratedAtFiveStarWidthsPlusTwo)
{
    EXPECT_EQ(m_ctrl->getValueAsString(), "");
    // 57 = 5 stars of 11 pixels plus 2.
    EXPECT_EQ(m_ctrl->GetBestSize(), wxSize(57, 16));
}

TEST_F(RatingCtrlTest, PressSetsTheStarUnderThePointerCountedFromTheLeftEdge)
{
    // Cells of one star width from x = 0; the first five pixels of a cell
    // still count as the lower number of stars.
    const struct { int x; const char* text; } cases[] = {
        {4, ""}, {5, "51"}, {15, "51"}, {16, "102"}, {49, "255"}, {60, "255"}, {27, "153"},
    };
    // Wider than the stars' 57 pixels, so a press at x = 60 still lands inside the control.
    m_ctrl->SetSize(wxSize(80, 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // 200 equals none of the expected results, so each press really changes the value and must
        // send exactly one event.
        m_ctrl->setValueFromString("200"); // so that every press changes something
        m_events.clear();
        pressAt(c.x);
        EXPECT_EQ(m_ctrl->getValueAsString(), c.text);
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0], 4321);
    }
}

TEST_F(RatingCtrlTest, ArrowKeysStepBy51WithinTheByte)
{
    // Steps of 51, clamped to the byte: 100 goes to 151 or 49, 30 left falls below zero to
    // unrated, 230 right stops at 255. Each key still sends one event, even when the value stays
    // the same, as with "" left or 255 right.
    const struct { const char* start; int key; const char* text; } cases[] = {
        {"30", WXK_LEFT, ""},        {"230", WXK_RIGHT, "255"},       {"100", WXK_RIGHT, "151"},
        {"100", WXK_LEFT, "49"},     {"", WXK_LEFT, ""},               {"255", WXK_RIGHT, "255"},
        {"51", WXK_NUMPAD_LEFT, ""}, {"204", WXK_NUMPAD_RIGHT, "255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("%s key %d", c.start, c.key).ToStdString());
        m_ctrl->setValueFromString(c.start);
        m_events.clear();
        EXPECT_TRUE(keyHandled(c.key));
        EXPECT_EQ(m_ctrl->getValueAsString(), c.text);
        EXPECT_EQ(m_events.size(), 1u);
    }
}

TEST_F(RatingCtrlTest, OtherKeysArePassedOnUntouched)
{
    m_ctrl->setValueFromString("102");
    m_events.clear();
    for (int key : {int('a'), int(WXK_UP), int(WXK_DOWN), int(WXK_RETURN), int(WXK_TAB)}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(keyHandled(key));
    }
    EXPECT_EQ(m_ctrl->getValueAsString(), "102");
    EXPECT_TRUE(m_events.empty());
}

TEST_F(RatingCtrlTest, TypedArrowsReachTheFocusedControl)
{
    // x = 27 is pixel 5 of the third 11-pixel cell, so three stars (153); right then gives 204,
    // two lefts 102.
    pressAt(27); // three stars, and the focus
    m_ctrl->SetFocus();
    testutil::settleEvents();
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    testutil::settleEvents();
    EXPECT_EQ(m_ctrl->getValueAsString(), "204");
    sim.Char(WXK_LEFT);
    sim.Char(WXK_LEFT);
    testutil::settleEvents();
    EXPECT_EQ(m_ctrl->getValueAsString(), "102");
}

TEST_F(RatingCtrlTest, TextSetterClampsAndSendsOneEventEach)
{
    // Text that is not a whole number, or is negative, leaves it unrated; numbers too big for the
    // byte clamp to 255. One event follows each call, even for "" to "".
    const struct { const char* in; const char* out; } cases[] = {
        {"300", "255"}, {"abc", ""}, {"", ""}, {"51", "51"}, {"-5", ""}, {"12a", ""}, {"99999999999999999999", "255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        m_events.clear();
        m_texts.clear();
        m_ctrl->setValueFromString(c.in);
        EXPECT_EQ(m_ctrl->getValueAsString(), c.out);
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_texts[0], c.out);
    }
}

TEST_F(RatingCtrlTest, PaintsFilledStarsThenEmptyOnes)
{
    // Ratings at the edges of the star rule: 20 shows none, 21 one, 71 one,
    // 72 two, 224 four, 225 five.
    const struct { const char* rating; int stars; } cases[] = {
        {"20", 0}, {"21", 1}, {"71", 1}, {"72", 2}, {"224", 4}, {"225", 5}, {"255", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        m_ctrl->setValueFromString(c.rating);
        m_ctrl->Update();
        testutil::settleEvents();
        const wxImage shot = testutil::grabScreen(m_ctrl->GetScreenRect());
        ASSERT_TRUE(shot.IsOk());
        // Star n is sampled at x = 3 + 11n + 5 on row 9, near its centre: x = 8 for the first
        // star, 52 for the fifth.
        for (int star = 0; star < 5; ++star)
            EXPECT_EQ(isStarPixel(shot, 3 + star * 11 + 5, 1 + 8), star < c.stars) << "star " << star;
        // The grey top edge of the frame.
        EXPECT_EQ(shot.GetRed(30, 0), 192);
    }
}

// A control whose star images failed to load.
class StarlessRatingCtrl : public RatingCtrl {
public:
    explicit StarlessRatingCtrl(wxWindow* parent) : RatingCtrl(parent, wxID_ANY, wxPoint(10, 40))
    {
        // Null bitmaps give no star width, so the best size drops to 2 by 0.
        useStarImages(wxNullBitmap, wxNullBitmap);
    }
};

TEST_F(RatingCtrlTest, WithoutStarImagesPressesAreIgnored)
{
    auto* starless = new StarlessRatingCtrl(m_panel);
    starless->SetSize(wxSize(60, 16));
    testutil::settleEvents();
    EXPECT_EQ(starless->GetBestSize(), wxSize(2, 0));
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = 30;
    press.m_y = 5;
    press.SetEventObject(starless);
    m_events.clear();
    // Sent straight to the handler, so no screen position is involved; a press at x = 30 must
    // neither set a value nor send an event.
    starless->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(starless->getValueAsString(), "");
    EXPECT_TRUE(m_events.empty());
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the control.
TEST_F(RatingCtrlTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    // Runs only when a screenshot folder is given.
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    m_ctrl->setValueFromString("153");
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "rating-ctrl"));
}

} // namespace
