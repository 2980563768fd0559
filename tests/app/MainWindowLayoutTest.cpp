// The main window's panes at the width of a first start: however many side
// panes are shown, the file table keeps a usable width and its header stays
// inside it.
#include "MainWindowFixture.h"

#include <cstdlib>
#include <string>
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

// The file table's share of the window when a tag pane is opened beside the
// Processor: a third of the width, the side panes giving way.
constexpr int TableShareDivisor = 3;

// The program's own panels, as a user starts it for the first time, at the
// size of a small display.
TEST(MainWindowFirstStart, ATagPaneOpenedAt1024x768LeavesTheTableAThirdOfTheWidth)
{
    fixture::TempDir dir;
    const std::string home = dir.path("home");
    wxMkdir(wxString::FromUTF8(home));
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(music));
    for (const char* name : {"a.mp3", "b.mp3"})
        fixture::writeFile(music + "/" + name, MainWindowTest::mp3({name, "title", "artist", "1"}));

    VarlowFrame* frame = VarlowApp::Start(*wxTheApp);
    frame->SetSize(0, 0, 1024, 768);
    testutil::settleEvents();
    frame->onFolderChosen(wxString::FromUTF8(music), false);
    testutil::settleEvents();
    wxCommandEvent show(wxEVT_MENU, ID_Menu_Tag2);
    frame->GetEventHandler()->ProcessEvent(show);
    testutil::settleEvents();
    MainAuiManager& panes = frame->auiManager();
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdTag2));
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::saveScreenshot(frame, wxString::FromUTF8(shots), "tag-pane-1024x768");

    FTGrid* grid = panes.filesTable()->m_grid;
    const wxRect table = screenRect(grid);
    EXPECT_GE(table.width, frame->GetSize().x / TableShareDivisor);
    // The panes gave way, not the window: it is as wide as it was, and no
    // pane lies over the table.
    EXPECT_EQ(frame->GetSize().x, 1024);
    for (const char* name : {"Folders", "Processor", "Tag 2"}) {
        SCOPED_TRACE(name);
        wxWindow* pane = panes.manager().GetPane(name).window;
        EXPECT_TRUE(pane && pane->GetSize().x > 0);
        EXPECT_FALSE(pane && table.Intersects(screenRect(pane)));
    }

    frame->Destroy();
    for (int i = 0; i < 10; ++i)
        wxTheApp->ProcessIdle();
    VarlowApp::Finish();
}

// The first window's size on displays of several sizes (their free areas).
TEST(MainWindowFirstStart, FirstSizeIsTakenFromTheDisplay)
{
    struct Case {
        const char* name;
        wxSize area;
        wxSize expected;
    };
    const Case cases[] = {
        {"a small display: the whole width, today's height", {1024, 768}, {1024, 720}},
        {"a wide display: nine tenths", {1600, 1000}, {1440, 900}},
        {"the test display", {1280, 1024}, {1152, 921}},
        {"a display smaller than the usual start: all of it", {800, 600}, {800, 600}},
        {"a display smaller than the minimum size", {500, 300}, {VarlowFrame::MinWidth, VarlowFrame::MinHeight}},
        {"a large display", {3840, 2160}, {3456, 1944}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarlowFrame::FirstSize(c.area), c.expected);
    }
}

} // namespace
