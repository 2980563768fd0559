// The main window's panes at the width of a first start: however many side
// panes are shown, the file table keeps a usable width and its header stays
// inside it.
#include "MainWindowFixture.h"

#include <cstdlib>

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

} // namespace
