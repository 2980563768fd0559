// The program itself (build/mivolt) with the lyrics sites set to the local
// test server in a fresh home's settings: a file selected in the table gets
// its lyrics from the web through the toolbar, is saved, and an independent
// reader finds them in the file.
#include "Mp3Builder.h"
#include "ScreenGrab.h"
#include "WebTestServer.h"
#include "../web/ClosedPort.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

fixture::Bytes song(const std::string& artist, const std::string& title)
{
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", title));
    tag.frames.push_back(fixture::textFrame("TPE1", artist));
    tag.padding = 64;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
}

void shoot(const wxRect& rect, const char* name)
{
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        const wxImage image = testutil::grabScreen(rect);
        if (image.IsOk())
            image.SaveFile(wxString(shots) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
}

TEST(ProgramLyricsWeb, AFileGetsItsLyricsFromTheWebAndKeepsThemWhenSaved)
{
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    const wxString program = tests.GetPath() + "/../mivolt";
    if (!wxFileExists(program))
        GTEST_SKIP() << "the program is not built";
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/cgi-exe/am.cgi?a=search&l=song&s=Pink%20Floyd+-+Wish%20You%20Were%20Here",
                 WebTestServer::Answer().bodyFile("web/answers/lyrics/lsi-search-table.html"));
    server.route("/song/pink-floyd-wish-you-were-here",
                 WebTestServer::Answer().bodyFile("web/answers/lyrics/lsi-song.html"));

    fixture::TempDir dir;
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(music));
    fixture::writeFile(music + "/a.mp3", song("Pink Floyd", "Wish You Were Here"));
    fixture::writeFile(music + "/b.mp3", song("Pink Floyd", "Money"));
    wxFileName::Mkdir(wxString::FromUTF8(dir.path(".config/Mivolt")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::string conf = "[Main]\ntagMode=2\n";
    for (const char* site : {"letssingit", "azlyrics", "lyricwiki"})
        conf += std::string("[Web/") + site + "]\nhost=" + server.host() + "\n";
    fixture::writeFile(dir.path(".config/Mivolt/Mivolt.conf"), fixture::Bytes(conf.begin(), conf.end()));

    program::Run run;
    ASSERT_TRUE(run.start(program, dir.path(""))) << "no window appeared";
    const wxRect rect = run.rect();
    run.openFolder(music);
    shoot(rect, "program-lyrics-opened");

    // The first file selected by a click on its row label.
    wxUIActionSimulator sim;
    sim.MouseMove(run.at(283, 105));
    program::waitEvents(300);
    sim.MouseClick();
    program::waitEvents(700);
    shoot(rect, "program-lyrics-selected");

    // "Get lyrics from Web" of the toolbar.
    sim.MouseMove(run.at(721, 46));
    program::waitEvents(300);
    sim.MouseClick();
    for (int i = 0; i < 40 && server.requests().size() < 2; ++i)
        program::waitEvents(100);
    program::waitEvents(1000);
    shoot(rect, "program-lyrics-found");

    // Saved with Ctrl+S while the table has the keyboard.
    sim.MouseMove(run.at(400, 104));
    program::waitEvents(300);
    sim.Char('s', wxMOD_CONTROL);
    program::waitEvents(1000);

    ASSERT_TRUE(run.close()) << "the program did not end (a question left open?)";
    EXPECT_EQ(run.exitStatus(), 0);
    ASSERT_EQ(server.requests().size(), 2u);

    const std::string uslt = fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall("USLT"):
    print(repr(f.text))
print(len(ID3(sys.argv[2]).getall("USLT")))
)",
                                                {music + "/a.mp3", music + "/b.mp3"});
    EXPECT_EQ(uslt, "'Pink Floyd: Wish You Were Here\\n\\n\\nSo, so you think you can tell\\nHeaven from hell, "
                    "blue skies from pain.'\n0\n");
}

// The window of a message the program shows, "Mivolt Information", once
// it is on the screen; 0 when none came within ms.
Window waitForMessage(Display* display, int ms)
{
    Window found = 0;
    program::waitUntil(
        [&] {
            found = program::findWindow(display, DefaultRootWindow(display), "Mivolt Information");
            XWindowAttributes attrs;
            return found && XGetWindowAttributes(display, found, &attrs) && attrs.map_state == IsViewable;
        },
        ms);
    return found;
}

// A batch over two files ends with a word: once that the sites could not be
// reached when none answered, else for how many files lyrics were found.
TEST(ProgramLyricsWeb, ABatchSaysWhenTheSitesCouldNotBeReachedOrForHowManyFilesItFoundLyrics)
{
    const wxString program = program::builtProgram();
    if (program.empty())
        GTEST_SKIP() << "the program is not built";
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/cgi-exe/am.cgi?a=search&l=song&s=Pink%20Floyd+-+Wish%20You%20Were%20Here",
                 WebTestServer::Answer().bodyFile("web/answers/lyrics/lsi-search-table.html"));
    server.route("/song/pink-floyd-wish-you-were-here",
                 WebTestServer::Answer().bodyFile("web/answers/lyrics/lsi-song.html"));
    const std::string closed = "127.0.0.1:" + std::to_string(closedPort());
    struct Case {
        const char* name;
        std::string letssingit;
        const char* shot;
    };
    const Case cases[] = {
        {"no site listens", closed, "program-lyrics-unreachable"},
        {"one file's lyrics found", server.host(), "program-lyrics-found-for-some"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const program::UserFolders folders(dir.path());
        fixture::writeFile(folders.music + "/a.mp3", song("Pink Floyd", "Wish You Were Here"));
        fixture::writeFile(folders.music + "/b.mp3", song("Pink Floyd", "Money"));
        const std::string settings = "[Main]\ntagMode=2\n[Web]\ntimeout=5\n[Web/letssingit]\nhost=" + c.letssingit +
                                     "\n[Web/azlyrics]\nhost=" + closed + "\n[Web/lyricwiki]\nhost=" + closed + "\n";
        program::Session session;
        ASSERT_TRUE(session.start(program, folders.home, folders.music, settings)) << "no window appeared";
        session.openFolderAndSelectAll();
        // "Get lyrics from Web" of the toolbar.
        session.click(721, 46);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window message = waitForMessage(display, 20000);
        EXPECT_NE(message, 0u) << "the batch ended without a word";
        if (message) {
            if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR"))
                testutil::grabScreen(program::screenRect(display, message))
                    .SaveFile(wxString(shots) + "/" + c.shot + ".png", wxBITMAP_TYPE_PNG);
            // Its "OK", at the bottom in the middle.
            const wxRect box = program::screenRect(display, message);
            session.click(box.x - session.frame().x + box.width / 2, box.GetBottom() - session.frame().y - 15);
            XWindowAttributes attrs;
            EXPECT_TRUE(program::waitUntil(
                [&] { return !XGetWindowAttributes(display, message, &attrs) || attrs.map_state != IsViewable; },
                3000));
        }
        XCloseDisplay(display);
        // What was found is saved ("Save all"), so that closing asks nothing.
        session.click(400, 130);
        session.key('S', wxMOD_CONTROL | wxMOD_SHIFT);
        program::waitEvents(1000);
        EXPECT_EQ(session.close(), 0);
    }
}

} // namespace
