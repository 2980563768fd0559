// What the toolkit prints while the main window is used: no GTK critical or
// warning may appear.
#include "MainWindowFixture.h"

#include "StderrCapture.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

using namespace mainwindow;

// One step of the mouse wheel over the table, as the X server sends it
// (buttons 4 and 5), through the XTest extension.
void WheelStep(FTGrid* grid, bool down)
{
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    static void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    static auto fake = xtst ? reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    ASSERT_NE(fake, nullptr) << "libXtst";
    wxUIActionSimulator sim;
    sim.MouseMove(grid->GetGridWindow()->GetScreenPosition() + wxPoint(60, 60));
    testutil::settleEvents();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    fake(display, down ? 5 : 4, 1, 0);
    fake(display, down ? 5 : 4, 0, 0);
    XFlush(display);
    XCloseDisplay(display);
    for (int i = 0; i < 5; ++i)
        testutil::settleEvents();
}

TEST_F(MainWindowTest, WheelAfterACellEditorWasOpenedPrintsNothing)
{
    std::vector<TrackSpec> many;
    for (int i = 0; i < 80; ++i)
        many.push_back({wxString::Format("%02d.mp3", i).ToStdString(), "title", "artist", "1"});
    open(writeFolder("many", many));
    testutil::StderrCapture captured;
    grid()->SetGridCursor(2, col(MP3FieldCode::Title));
    grid()->EnableCellEditControl();
    testutil::settleEvents();
    grid()->endEdit();
    for (int step = 0; step < 5; ++step)
        WheelStep(grid(), true);
    for (int step = 0; step < 5; ++step)
        WheelStep(grid(), false);
    for (int id : {ID_Menu_TagModeId3v1, ID_Menu_TagModeId3v2, ID_Menu_TagModeGeneral})
        command(id);
    EXPECT_EQ(captured.text(), "");
}

} // namespace
