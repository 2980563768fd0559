// The installed program (PREFIX/bin/mivolt, put there by `cmake --install`),
// started as a user starts it: its main window shows and it ends with status 0
// when that window is closed. Runs when MIVOLT_INSTALL_PREFIX names the prefix
// (tools/test-install.sh installs into a temporary one and sets it).
#include "Mp3Builder.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

// After the other headers: the X11 headers define names that they use.
#include "ProgramProcess.h"

#include <cstdlib>

TEST(InstalledProgram, StartsShowsItsWindowAndEndsWhenItIsClosed)
{
    const char* prefix = std::getenv("MIVOLT_INSTALL_PREFIX");
    if (!prefix || !*prefix)
        GTEST_SKIP() << "MIVOLT_INSTALL_PREFIX is not set (tools/test-install.sh sets it)";
    const wxString path = wxString::FromUTF8(prefix) + "/bin/mivolt";
    ASSERT_TRUE(wxFileExists(path)) << path;

    fixture::TempDir home;
    program::Ended ended;
    const long pid = program::start(path, home.path(""), ended);
    ASSERT_GT(pid, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    const Window window = program::waitForMainWindow(display, ended);
    EXPECT_NE(window, 0u) << "no main window appeared";
    if (window) {
        const wxRect rect = program::screenRect(display, window);
        EXPECT_GE(rect.width, 400);
        EXPECT_GE(rect.height, 300);
        if (const char* shot = std::getenv("MIVOLT_INSTALL_SCREENSHOT")) {
            EXPECT_TRUE(testutil::grabScreen(rect).SaveFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
        }
        program::sendClose(display, window);
    }
    for (int i = 0; i < 200 && !ended.ended; ++i)
        program::waitEvents(50);
    XCloseDisplay(display);
    if (!ended.ended)
        wxKill(pid, wxSIGKILL);
    ASSERT_TRUE(ended.ended) << "the program did not end";
    EXPECT_EQ(ended.exitStatus, 0);
    // It kept its settings where the README says they are.
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(home.path(".config/Mivolt/Mivolt.conf"))));
}
