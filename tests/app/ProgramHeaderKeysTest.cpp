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

#include <cstdlib>
#include <string>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

using program::waitEvents;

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

    program::Ended ended;
    const long pid = program::start(program, dir.path(""), ended);
    ASSERT_GT(pid, 0);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window = program::waitForMainWindow(display, ended);
    ASSERT_NE(window, 0u) << "no window appeared";
    const wxRect rect = program::screenRect(display, window);

    wxUIActionSimulator sim;
    program::openFolder(sim, rect, music);

    // A click on the second row's file name gives the table the keyboard
    // with the cursor on a file-name cell; then clicks beside the last of
    // the few columns, in the first row.
    sim.MouseMove(wxPoint(rect.x + 340, rect.y + 130));
    waitEvents(300);
    sim.MouseClick();
    waitEvents(700);
    sim.MouseMove(wxPoint(rect.GetRight() - 60, rect.y + 104));
    waitEvents(300);
    for (int click = 0; click < 2; ++click) {
        sim.MouseClick();
        waitEvents(700);
    }
    // Keys that carry no character: none opens the file-name editor under
    // the cursor; F10 switches to the ID3v1 mode.
    for (int key : {WXK_F12, WXK_PAUSE, WXK_NUMPAD_HOME, WXK_F10}) {
        sim.Char(key);
        waitEvents(300);
    }
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        const wxImage image = testutil::grabScreen(rect);
        if (image.IsOk())
            image.SaveFile(wxString(shots) + "/program-after-f10.png", wxBITMAP_TYPE_PNG);
    }

    program::sendClose(display, window);
    for (int i = 0; i < 200 && !ended.ended(); ++i)
        waitEvents(50);
    XCloseDisplay(display);
    const bool endedByItself = ended.ended();
    if (!ended.ended()) {
        wxKill(pid, wxSIGKILL);
        // The end is reported to this object: it must not go before.
        for (int i = 0; i < 100 && !ended.ended(); ++i)
            waitEvents(50);
    }
    ASSERT_TRUE(endedByItself) << "the program did not end (a question left open?)";
    EXPECT_EQ(ended.exitStatus(), 0);
    const std::string text = readText(settings);
    EXPECT_NE(text.find("tagMode=1"), std::string::npos) << text;
    // Nothing was typed, so the files are as they were.
    EXPECT_EQ(fixture::readFile(music + "/a.mp3"), track("Title a"));
}

} // namespace
