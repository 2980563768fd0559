// The picture that tools/screenshot.sh asks for: the main window filling the
// screen with a folder loaded, the Tag page on the first file and the "Tag 2" pane beside
// it on the pictures, saved as a PNG. Skipped unless the script sets the
// folder and the file.
#include "app/DirTreeCtrl.h"
#include "app/MainAuiManager.h"
#include "app/MenuIds.h"
#include "app/VarlowApp.h"
#include "app/VarlowFrame.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

TEST(MainWindowScreenshot, FolderGivenByTheScript)
{
    wxString folder, out;
    if (!wxGetEnv("MIVOLT_SCREENSHOT_FOLDER", &folder) || !wxGetEnv("MIVOLT_SCREENSHOT_OUT", &out))
        GTEST_SKIP() << "run by tools/screenshot.sh";
    VarlowFrame* frame = VarlowApp::Start(*wxTheApp);
    // As a window manager maximises it: the whole screen the script chose.
    frame->SetSize(wxDisplay(0u).GetClientArea());
    testutil::settleEvents();

    // Chosen in the folder tree, as a user does.
    DirTreeCtrl* tree = frame->auiManager().dirTree();
    auto* box = wxDynamicCast(tree->panel()->FindWindow(DirTreeCtrl::IdPathBox), wxComboBox);
    ASSERT_NE(box, nullptr);
    box->SetValue(wxFileName::DirName(folder).GetPath());
    wxWindow* button = tree->panel()->FindWindow(DirTreeCtrl::IdOpen);
    wxCommandEvent click(wxEVT_BUTTON, DirTreeCtrl::IdOpen);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testutil::settleEvents();
    FTGrid* grid = frame->auiManager().filesTable()->m_grid;
    EXPECT_GT(grid->GetNumberRows(), 0) << "no MP3 file in " << folder.utf8_string();
    grid->SetGridCursor(0, 0);
    grid->SetFocus();
    // "Tag 2" from the View menu, switched to the pictures by its tool.
    wxCommandEvent show(wxEVT_MENU, ID_Menu_Tag2);
    frame->GetEventHandler()->ProcessEvent(show);
    testutil::settleEvents();
    if (wxWindow* pane = frame->auiManager().manager().GetPane("Tag 2").window)
        for (wxWindow* child : pane->GetChildren())
            if (auto* tools = wxDynamicCast(child, wxAuiToolBar); tools && tools->FindTool(ID_Menu_ViewArt)) {
                wxCommandEvent art(wxEVT_TOOL, ID_Menu_ViewArt);
                art.SetEventObject(tools);
                tools->GetEventHandler()->ProcessEvent(art);
            }
    testutil::settleEvents();

    const wxFileName file(out);
    EXPECT_TRUE(testutil::saveScreenshot(frame, file.GetPath(), file.GetName()));

    frame->Destroy();
    for (int i = 0; i < 10; ++i)
        wxTheApp->ProcessIdle();
    VarlowApp::Finish();
}

} // namespace
