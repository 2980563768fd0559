// The main window's panes at the width of a first start: however many side
// panes are shown, the file table keeps a usable width and its header stays
// inside it.
#include "MainWindowFixture.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

using namespace mainwindow;

// The narrowest file table that still shows its first column and the start
// of the next.
constexpr int MinTableWidth = 160;

wxRect screenRect(wxWindow* window)
{
    return wxRect(window->GetScreenPosition(), window->GetSize());
}

TEST_F(MainWindowTest, ThreeTagPanesBesideTheProcessorLeaveTheTableItsWidth)
{
    frame->SetSize(0, 0, 1024, 768);
    testutil::settleEvents();
    for (int id : {int(ID_Menu_Tag2), int(ID_Menu_Tag3), int(ID_Menu_Tag4)})
        command(id);
    MainAuiManager& panes = frame->auiManager();
    for (int id : {int(MainAuiManager::IdFolders), int(MainAuiManager::IdProcessor), int(MainAuiManager::IdTag2),
                   int(MainAuiManager::IdTag3), int(MainAuiManager::IdTag4)})
        ASSERT_TRUE(panes.isPaneShown(id)) << id;
    // Set MIVOLT_SCREENSHOT_DIR to keep a picture of the window.
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::saveScreenshot(frame, wxString::FromUTF8(shots), "three-tag-panes");

    const wxRect table = screenRect(grid());
    EXPECT_GE(table.width, MinTableWidth);
    EXPECT_TRUE(table.Contains(screenRect(grid()->GetGridColLabelWindow())))
        << "the column header is drawn outside the table";
    for (const char* name : {"Folders", "Processor", "Tag 2", "Tag 3", "Tag 4"}) {
        SCOPED_TRACE(name);
        wxWindow* pane = panes.manager().GetPane(name).window;
        ASSERT_NE(pane, nullptr);
        EXPECT_GT(pane->GetSize().x, 0);
        EXPECT_FALSE(table.Intersects(screenRect(pane)));
    }

    // Hiding them again gives the width back to the table.
    for (int id : {int(ID_Menu_Tag2), int(ID_Menu_Tag3), int(ID_Menu_Tag4)})
        command(id);
    EXPECT_GT(grid()->GetSize().x, table.width);
}

// The table and the panes of the names lie side by side, none over another.
void expectSideBySide(wxWindow* table, MainAuiManager& panes, std::initializer_list<const char*> names)
{
    std::vector<wxRect> seen = {screenRect(table)};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        wxWindow* pane = panes.manager().GetPane(name).window;
        ASSERT_NE(pane, nullptr);
        const wxRect rect = screenRect(pane);
        EXPECT_GT(rect.width, 0);
        for (const wxRect& other : seen)
            EXPECT_FALSE(rect.Intersects(other)) << "lies over the table or another pane";
        seen.push_back(rect);
    }
}

TEST_F(MainWindowTest, FiveSidePanesWidenTheNarrowestWindowAndClosingThemNarrowsItAgain)
{
    frame->SetSize(0, 0, VarlowFrame::MinWidth, VarlowFrame::MinHeight);
    testutil::settleEvents();
    ASSERT_EQ(frame->GetSize().x, VarlowFrame::MinWidth);
    MainAuiManager& panes = frame->auiManager();
    expectSideBySide(grid(), panes, {"Folders", "Processor"});

    for (int id : {int(ID_Menu_Tag2), int(ID_Menu_Tag3), int(ID_Menu_Tag4)})
        command(id);
    testutil::settleEvents();
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::saveScreenshot(frame, wxString::FromUTF8(shots), "five-panes-narrowest");
    // The window grew to what the panes need, and a user cannot narrow it
    // below that.
    EXPECT_GT(frame->GetMinSize().x, VarlowFrame::MinWidth);
    EXPECT_GE(frame->GetSize().x, frame->GetMinSize().x);
    frame->SetSize(0, 0, VarlowFrame::MinWidth, VarlowFrame::MinHeight);
    testutil::settleEvents();
    EXPECT_GE(frame->GetSize().x, frame->GetMinSize().x);
    EXPECT_GE(grid()->GetSize().x, MinTableWidth);
    expectSideBySide(grid(), panes, {"Folders", "Processor", "Tag 2", "Tag 3", "Tag 4"});

    // Closed by their own buttons (the framework tells the frame, then hides
    // the pane), the tag panes give the width back: the window may be as
    // narrow as it was built to be.
    for (const char* name : {"Tag 2", "Tag 3", "Tag 4"}) {
        wxAuiPaneInfo& pane = panes.manager().GetPane(name);
        wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
        close.SetManager(&panes.manager());
        close.SetPane(&pane);
        frame->ProcessWindowEvent(close);
        panes.manager().ClosePane(pane);
        panes.manager().Update();
    }
    testutil::settleEvents();
    EXPECT_EQ(frame->GetMinSize().x, VarlowFrame::MinWidth);
    frame->SetSize(0, 0, VarlowFrame::MinWidth, VarlowFrame::MinHeight);
    testutil::settleEvents();
    EXPECT_EQ(frame->GetSize().x, VarlowFrame::MinWidth);
    expectSideBySide(grid(), panes, {"Folders", "Processor"});
}

} // namespace
