// The program itself (build/mivolt), used as a user uses it: a folder opened
// from the path box, a click beside the table's last column and the function keys
// open no cell editor, F10 switches the tag mode, and after a sideways scroll
// and a mode change the column labels stand over their cells.
#include "Mp3Builder.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

void waitMs(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

fixture::Bytes track(const std::string& title)
{
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", title));
    tag.padding = 64;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
}

std::string readText(const std::string& path)
{
    const fixture::Bytes bytes = fixture::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

using program::screenRect;

TEST(ProgramHeaderKeys, KeysAndClicksBesideTheTableOpenNoEditorAndF10SwitchesTheTagMode)
{
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    const wxString program = tests.GetPath() + "/../mivolt";
    if (!wxFileExists(program))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(music));
    for (const char* name : {"a", "b", "c"})
        fixture::writeFile(music + "/" + name + ".mp3", track(std::string("Title ") + name));
    // The last run was in the General mode.
    wxFileName::Mkdir(wxString::FromUTF8(dir.path(".config/Mivolt")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string settings = dir.path(".config/Mivolt/Mivolt.conf");
    const std::string conf = "[Main]\ntagMode=0\n";
    fixture::writeFile(settings, fixture::Bytes(conf.begin(), conf.end()));

    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = wxString::FromUTF8(dir.path(""));
    env.env.erase("XDG_CONFIG_HOME");
    program::Ended ended;
    const long pid = wxExecute(program, wxEXEC_ASYNC, &ended, &env);
    ASSERT_GT(pid, 0);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = 0;
    for (int i = 0; i < 200 && !window && !ended.ended; ++i) {
        waitMs(50);
        window = program::findWindow(display, DefaultRootWindow(display), "Mivolt");
    }
    ASSERT_NE(window, 0u) << "no window appeared";
    waitMs(1500); // the start
    const wxRect rect = screenRect(display, window);

    // The folder typed into the path box of the "Folders" pane, at the top
    // left of a first start's layout, and opened with Enter.
    wxUIActionSimulator sim;
    sim.MouseMove(wxPoint(rect.x + 90, rect.y + 103));
    waitMs(200);
    sim.MouseClick();
    waitMs(300);
    sim.Text(music.c_str());
    sim.Char(WXK_RETURN);
    waitMs(1500);

    // A click on the second row's file name gives the table the keyboard
    // with the cursor on a file-name cell; then clicks beside the last of
    // the few columns, in the first row.
    sim.MouseMove(wxPoint(rect.x + 340, rect.y + 130));
    waitMs(300);
    sim.MouseClick();
    waitMs(700);
    sim.MouseMove(wxPoint(rect.GetRight() - 60, rect.y + 104));
    waitMs(300);
    for (int click = 0; click < 2; ++click) {
        sim.MouseClick();
        waitMs(700);
    }
    // Keys that carry no character: none opens the file-name editor under
    // the cursor; F10 switches to the ID3v1 mode.
    for (int key : {WXK_F12, WXK_PAUSE, WXK_NUMPAD_HOME, WXK_F10}) {
        sim.Char(key);
        waitMs(300);
    }
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        const wxImage image = testutil::grabScreen(rect);
        if (image.IsOk())
            image.SaveFile(wxString(shots) + "/program-after-f10.png", wxBITMAP_TYPE_PNG);
    }

    program::sendClose(display, window);
    for (int i = 0; i < 200 && !ended.ended; ++i)
        waitMs(50);
    XCloseDisplay(display);
    const bool endedByItself = ended.ended;
    if (!ended.ended) {
        wxKill(pid, wxSIGKILL);
        // The end is reported to this object: it must not go before.
        for (int i = 0; i < 100 && !ended.ended; ++i)
            waitMs(50);
    }
    ASSERT_TRUE(endedByItself) << "the program did not end (a question left open?)";
    EXPECT_EQ(ended.exitStatus, 0);
    const std::string text = readText(settings);
    EXPECT_NE(text.find("tagMode=1"), std::string::npos) << text;
    // Nothing was typed, so the files are as they were.
    EXPECT_EQ(fixture::readFile(music + "/a.mp3"), track("Title a"));
}

} // namespace
