/*
 * Tests the collapsible section widget as it sits in a scrolled window: it starts folded, its
 * header button toggles it, it raises change events, and the scrolled parent's virtual size
 * follows it. The fixture stacks two panes, each holding a tall multiline text box, and adds an
 * extra button to the lower pane. It records, on the scrolled window, every pane-change event's
 * state and source and every button event that reaches it. Clicks go through a simulated mouse, so
 * events are settled after the move and again after the click. The screenshot test runs only when
 * its directory variable is set.
 */
#include "app/CollapsiblePane.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <vector>

namespace {

// Two sections stacked in a scrolled window, as the tag panels stack them.
class CollapsiblePaneTest : public ::testing::Test {
protected:
    CollapsiblePaneTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Sections", wxPoint(0, 0), wxSize(320, 260));
        m_scrolled = new wxScrolledWindow(m_frame, wxID_ANY);
        // Scrolls vertically only, so content taller than the frame makes the virtual size exceed
        // the client height.
        m_scrolled->SetScrollRate(0, 10);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_result = new CollapsiblePane(m_scrolled, "Result for current file");
        m_prompt = new CollapsiblePane(m_scrolled, "Prompt");
        for (CollapsiblePane* pane : {m_result, m_prompt}) {
            auto* content = new wxBoxSizer(wxVERTICAL);
            // Each text box asks for 180 pixels of height; the unfolding test relies on that
            // number when it checks how far the pane grows.
            content->Add(new wxTextCtrl(pane->GetPane(), wxID_ANY, "", wxDefaultPosition, wxSize(200, 180),
                                        wxTE_MULTILINE),
                         1, wxEXPAND | wxALL, 4);
            pane->GetPane()->SetSizer(content);
            sizer->Add(pane, 0, wxEXPAND | wxALL, 2);
        }
        // The fixed ID 777 lets the pass-through test find this button's event among the recorded
        // button IDs.
        m_inner = new wxButton(m_prompt->GetPane(), 777, "Inner");
        m_prompt->GetPane()->GetSizer()->Add(m_inner);
        m_scrolled->SetSizer(sizer);
        // Bound on the parent, so only change events that propagate out of a pane are recorded, in
        // arrival order, with the pane that sent them.
        m_scrolled->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent& event) {
            m_events.push_back(event.GetCollapsed());
            m_sources.push_back(event.GetEventObject());
        });
        // Collects the ID of every button event that reaches the scrolled window; the header test
        // expects none here and the inner-button test expects one.
        m_scrolled->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { m_buttons.push_back(event.GetId()); });
        m_frame->Show();
        m_frame->Layout();
        // Lets showing and layout finish before any test reads a size or position.
        testutil::settleEvents();
    }
    // Settling after Destroy lets the frame actually go away before the next test builds its own.
    ~CollapsiblePaneTest() override { m_frame->Destroy(); testutil::settleEvents(); }

    wxButton* headerButton(CollapsiblePane* pane)
    {
        // Finds the header button by its window name; the result is null if no such window exists
        // or it is not a wxButton.
        return dynamic_cast<wxButton*>(pane->FindWindow("button"));
    }

    void click(wxWindow* window)
    {
        wxUIActionSimulator sim;
        // Aims at the window's centre in screen coordinates; for example, a 30x24 button at (100,
        // 50) is clicked at (115, 62).
        sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }

    wxFrame* m_frame;
    wxScrolledWindow* m_scrolled;
    CollapsiblePane* m_result;
    CollapsiblePane* m_prompt;
    wxButton* m_inner;
    // One entry per change event: false when a pane unfolded, true when it folded.
    std::vector<bool> m_events;
    std::vector<wxObject*> m_sources;
    std::vector<int> m_buttons;
};

TEST_F(CollapsiblePaneTest, StartsCollapsedAsItsHeaderRow)
{
    EXPECT_TRUE(m_result->IsCollapsed());
    EXPECT_FALSE(m_result->GetPane()->IsShown());
    ASSERT_NE(headerButton(m_result), nullptr);
    EXPECT_EQ(headerButton(m_result)->GetLabel(), "+");
    EXPECT_EQ(m_result->GetName(), "CollapsiblePane");
    EXPECT_EQ(m_result->GetLabel(), "Result for current file");
    // The header row only: the button is its tallest part.
    EXPECT_EQ(m_result->GetBestSize().y, headerButton(m_result)->GetSize().y);
}

TEST_F(CollapsiblePaneTest, TheButtonFoldsAndUnfoldsAndTellsTheParent)
{
    const int folded = m_result->GetSize().y;
    click(headerButton(m_result));
    EXPECT_FALSE(m_result->IsCollapsed());
    EXPECT_TRUE(m_result->GetPane()->IsShown());
    EXPECT_EQ(headerButton(m_result)->GetLabel(), "-");
    // The unfolded pane must grow by more than the 180-pixel text box.
    EXPECT_GT(m_result->GetSize().y, folded + 180);
    // The section below made room.
    EXPECT_GE(m_prompt->GetPosition().y, m_result->GetRect().GetBottom());

    click(headerButton(m_result));
    EXPECT_TRUE(m_result->IsCollapsed());
    EXPECT_EQ(headerButton(m_result)->GetLabel(), "+");
    EXPECT_EQ(m_result->GetSize().y, folded);
    // Two clicks give two events, unfold then fold, and both come from m_result.
    EXPECT_EQ(m_events, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_sources, (std::vector<wxObject*>{m_result, m_result}));
    EXPECT_TRUE(m_buttons.empty()); // the header button's own click goes no further
}

TEST_F(CollapsiblePaneTest, CollapseOnAFoldedPaneDoesNothing)
{
    const wxSize before = m_result->GetSize();
    const wxSize virtualBefore = m_scrolled->GetVirtualSize();
    // Folding an already folded pane must change no size and raise no event.
    m_result->Collapse(true);
    testutil::settleEvents();
    EXPECT_EQ(m_result->GetSize(), before);
    EXPECT_EQ(m_scrolled->GetVirtualSize(), virtualBefore);
    EXPECT_TRUE(m_events.empty());
    // An owner's Collapse is not announced either way.
    m_result->Collapse(false);
    // A second unfold on an open pane is also silent, so only the header button announces changes.
    m_result->Collapse(false);
    EXPECT_FALSE(m_result->IsCollapsed());
    EXPECT_TRUE(m_events.empty());
}

TEST_F(CollapsiblePaneTest, UnfoldingGrowsTheScrolledParentsVirtualSize)
{
    const int before = m_scrolled->GetVirtualSize().y;
    m_result->Collapse(false);
    m_prompt->Collapse(false);
    testutil::settleEvents();
    const int after = m_scrolled->GetVirtualSize().y;
    // Both text boxes now count; the lower section is reached by scrolling.
    EXPECT_GT(after, before);
    EXPECT_GE(after, m_prompt->GetRect().GetBottom());
    // The lower section now ends more than 150 pixels below the visible area, so it is reached by
    // scrolling.
    EXPECT_GT(after, m_scrolled->GetClientSize().y + 150);
    m_prompt->Collapse(true);
    testutil::settleEvents();
    EXPECT_LT(m_scrolled->GetVirtualSize().y, after);
}

TEST_F(CollapsiblePaneTest, ButtonsInsideThePanePassThroughUnchanged)
{
    m_prompt->Collapse(false);
    testutil::settleEvents();
    // The press is sent straight to the button's handler, so the test needs no mouse; it must
    // arrive at the parent with ID 777 and leave the pane open.
    wxCommandEvent press(wxEVT_BUTTON, 777);
    press.SetEventObject(m_inner);
    m_inner->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(m_buttons, std::vector<int>{777});
    EXPECT_FALSE(m_prompt->IsCollapsed());
    EXPECT_TRUE(m_events.empty());
}

TEST_F(CollapsiblePaneTest, SetLabelChangesTheShownLabel)
{
    m_prompt->SetLabel("Pattern");
    EXPECT_EQ(m_prompt->GetLabel(), "Pattern");
    auto* text = dynamic_cast<wxStaticText*>(m_prompt->FindWindow("staticText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Pattern");
    EXPECT_EQ(headerButton(m_prompt)->GetLabel(), "+");
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the sections.
TEST_F(CollapsiblePaneTest, Screenshot)
{
    // Skips when the variable is unset, so ordinary runs write no files.
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "collapsible-folded"));
    m_result->Collapse(false);
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "collapsible-open"));
}

} // namespace
