// The installed program (PREFIX/bin/mivolt, put there by `cmake --install`),
// started as a user starts it: its main window shows, Help (F1) opens the
// installed manual, and it ends with status 0 when the window is closed. Runs
// when MIVOLT_INSTALL_PREFIX names the prefix (tools/test-install.sh installs
// into a temporary one and sets it).
#include "Mp3Builder.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

// After the other headers: the X11 headers define names that they use.
#include "ProgramProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

} // namespace

TEST(InstalledProgram, StartsShowsItsWindowOpensItsManualAndEndsWhenClosed)
{
    const char* prefix = std::getenv("MIVOLT_INSTALL_PREFIX");
    if (!prefix || !*prefix)
        GTEST_SKIP() << "MIVOLT_INSTALL_PREFIX is not set (tools/test-install.sh sets it)";
    const wxString path = wxString::FromUTF8(prefix) + "/bin/mivolt";
    ASSERT_TRUE(wxFileExists(path)) << path;

    // The desktop knows no program for HTML here (the system's data folders
    // lend only what GTK needs, no applications), so Help hands the manual to
    // xdg-open: this one writes down what it was given.
    fixture::TempDir home;
    ASSERT_TRUE(wxFileName::Mkdir(home.path("bin")) && wxFileName::Mkdir(home.path("data")));
    for (const char* lent : {"mime", "icons", "glib-2.0", "themes"}) {
        const std::string system = std::string("/usr/share/") + lent;
        if (wxDirExists(wxString::FromUTF8(system))) {
            ASSERT_EQ(::symlink(system.c_str(), home.path(std::string("data/") + lent).c_str()), 0);
        }
    }
    const std::string opener = home.path("bin/xdg-open");
    const std::string script = "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" "
                               "\"$HOME/opened.txt\"\n";
    fixture::writeFile(opener, fixture::Bytes(script.begin(), script.end()));
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);

    wxExecuteEnv env = program::userEnv(home.path(""));
    env.env["PATH"] = wxString::FromUTF8(home.path("bin")) + ":" + env.env["PATH"];
    env.env["XDG_DATA_DIRS"] = wxString::FromUTF8(home.path("data"));
    program::Ended ended;
    const long pid = wxExecute(path, wxEXEC_ASYNC, ended.process(), &env);
    ASSERT_GT(pid, 0);
    program::KillAtEnd kill{pid, ended};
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

        // Help, as the user asks for it: a click into the window, then F1.
        wxUIActionSimulator sim;
        sim.MouseMove(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        program::waitEvents(200);
        sim.MouseClick();
        program::waitEvents(300);
        sim.Char(WXK_F1);
        const std::string opened = home.path("opened.txt");
        for (int i = 0; i < 100 && !wxFileExists(wxString::FromUTF8(opened)); ++i)
            program::waitEvents(50);
        const fixture::Bytes bytes =
            wxFileExists(wxString::FromUTF8(opened)) ? fixture::readFile(opened) : fixture::Bytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  realPath(std::string(prefix) + "/share/mivolt/MivoltManual.html"))
            << "Help did not open the installed manual";

        program::sendClose(display, window);
    }
    for (int i = 0; i < 200 && !ended.ended(); ++i)
        program::waitEvents(50);
    XCloseDisplay(display);
    ASSERT_TRUE(ended.ended()) << "the program did not end";
    EXPECT_EQ(ended.exitStatus(), 0);
    // It kept its settings where the README says they are.
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(home.path(".config/Mivolt/Mivolt.conf"))));
}
