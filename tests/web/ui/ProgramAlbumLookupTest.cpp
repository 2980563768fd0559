// The program itself (build/mivolt), used as a user uses it, with the local
// test server as its freedb host: a folder opened from the path box, "Get
// album tags from Web" (Ctrl+Shift+D) on the album's files, "Get", "Apply",
// "Save all"; the files then hold the album's values, read back by mutagen.
#include "Mp3Builder.h"
#include "../../app/ScreenGrab.h"
#include "WebTestServer.h"

#include "web/WebConfig.h"
#include "web/ui/FreedbDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "../../app/ProgramProcess.h"

namespace {

using program::waitEvents;

const std::string Cgi = "/~cddb/cddb.cgi";
const char* const DialogTitle = "Get album tags from Web";

fixture::Bytes track(const std::string& title, int frames)
{
    fixture::Id3v2Spec tag;
    tag.frames = {fixture::textFrame("TIT2", title), fixture::textFrame("TCOM", "Composer")};
    tag.padding = 64;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, frames)});
}

void shoot(const wxRect& rect, const char* name)
{
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        const wxImage image = testutil::grabScreen(rect);
        if (image.IsOk())
            image.SaveFile(wxString(shots) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
}

// The middle of each button in a dialog laid out as the program lays it out
// (same display, same server texts), from the dialog's top-left corner.
struct ButtonSpots {
    wxPoint get, apply;
};
ButtonSpots buttonSpots()
{
    auto* dialog = new FreedbDialog([](FreedbDialogController::Service) { return nullptr; });
    dialog->Show();
    testutil::settleEvents();
    const wxPoint origin = dialog->GetScreenPosition();
    auto middle = [&](wxButton* button) {
        return button->GetScreenPosition() - origin + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2);
    };
    const ButtonSpots spots{middle(dialog->getButton()), middle(dialog->applyButton())};
    dialog->Destroy();
    testutil::settleEvents();
    return spots;
}

TEST(ProgramAlbumLookup, TheAlbumFoundOnFreedbIsAppliedAndSaved)
{
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    const wxString program = tests.GetPath() + "/../mivolt";
    if (!wxFileExists(program))
        GTEST_SKIP() << "the program is not built";
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route(Cgi + "?cmd=cddb+query*", WebTestServer::Answer().body("200 rock 1a2b3c4d Fixture Band / Fixture Album\r\n"));
    server.route(Cgi + "?cmd=cddb+read+rock+1a2b3c4d*",
                 WebTestServer::Answer().body("210 rock 1a2b3c4d CD database entry follows\r\n"
                                              "DISCID=1a2b3c4d\r\nDTITLE=Fixture Band / Fixture Album\r\n"
                                              "DYEAR=2003\r\nDGENRE=Rock\r\n"
                                              "TTITLE0=One\r\nTTITLE1=Two\r\nTTITLE2=Three\r\n"
                                              "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n"));

    fixture::TempDir dir;
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(music));
    const char* const names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        fixture::writeFile(music + "/" + names[i] + ".mp3", track(std::string("Old ") + names[i], 40 + 10 * i));
    // The local server is the first freedb server.
    wxFileName::Mkdir(wxString::FromUTF8(dir.path(".config/Mivolt")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string conf = "[Web/freedb]\nhost=" + server.host() + "\n";
    fixture::writeFile(dir.path(".config/Mivolt/Mivolt.conf"), fixture::Bytes(conf.begin(), conf.end()));

    WebConfig web;
    web.setValue(WebConfig::FreedbHost, server.host());
    ButtonSpots spots;
    {
        ScopedWebConfig scoped(web);
        spots = buttonSpots();
    }

    program::Ended ended;
    const long pid = program::start(program, dir.path(""), ended);
    ASSERT_GT(pid, 0);
    program::KillAtEnd kill{pid, ended};

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window = program::waitForWindow(display, "Mivolt", ended);
    ASSERT_NE(window, 0u) << "no window appeared";
    waitEvents(1500); // the start
    const wxRect rect = program::screenRect(display, window);

    wxUIActionSimulator sim;
    program::openFolder(sim, rect, music);

    // No row selected: the look-up takes the table's first rows, the album.
    sim.MouseMove(wxPoint(rect.x + 400, rect.y + 400));
    waitEvents(300);
    sim.Char('D', wxMOD_CONTROL | wxMOD_SHIFT);
    const Window dialog = program::waitForWindow(display, DialogTitle, ended);
    ASSERT_NE(dialog, 0u) << "the album dialog did not appear";
    waitEvents(500);
    const wxRect box = program::screenRect(display, dialog);

    sim.MouseMove(box.GetPosition() + spots.get);
    waitEvents(300);
    sim.MouseClick();
    for (int i = 0; i < 100 && server.requests().size() < 2; ++i)
        waitEvents(50);
    waitEvents(700);
    shoot(box, "program-album-dialog");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].line.find("cmd=cddb+query+"), std::string::npos) << requests[0].line;
    EXPECT_NE(requests[1].line.find("cmd=cddb+read+rock+1a2b3c4d"), std::string::npos) << requests[1].line;

    sim.MouseMove(box.GetPosition() + spots.apply);
    waitEvents(300);
    sim.MouseClick();
    waitEvents(1000);
    XWindowAttributes attrs;
    XGetWindowAttributes(display, dialog, &attrs);
    EXPECT_NE(attrs.map_state, IsViewable) << "Apply left the dialog open";

    // "Save all" from the main window.
    sim.MouseMove(wxPoint(rect.x + 400, rect.y + 400));
    waitEvents(300);
    sim.Char('S', wxMOD_CONTROL | wxMOD_SHIFT);
    waitEvents(1500);
    shoot(rect, "program-after-album-apply");

    program::sendClose(display, window);
    for (int i = 0; i < 200 && !ended.ended; ++i)
        waitEvents(50);
    XCloseDisplay(display);
    ASSERT_TRUE(ended.ended) << "the program did not end (a question left open?)";
    EXPECT_EQ(ended.exitStatus, 0);
    // The dialog's settings were kept at the end.
    const fixture::Bytes stored = fixture::readFile(dir.path(".config/Mivolt/Mivolt.conf"));
    const std::string settings(stored.begin(), stored.end());
    EXPECT_NE(settings.find("[Main/fdbDlg]\nsel=0\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Main/fdbDlg/size]\nx=750\ny=550\n"), std::string::npos) << settings;

    const char* const titles[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            // mutagen reads the year of ID3v2.3 as the recording time.
            "for k in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'TRCK', 'TCOM'): print(t[k].text[0] if k in t else '-')\n"
            "print(t['TCON'].genres[0] if 'TCON' in t else '-')\n"
            "print(len(t.getall('TXXX')))\n",
            {music + "/" + names[i] + ".mp3"}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, std::string(titles[i]) + "\nFixture Band\nFixture Album\n2003\n" + std::to_string(i + 1) +
                           "\nComposer\nRock\n0\n");
    }
}

} // namespace
