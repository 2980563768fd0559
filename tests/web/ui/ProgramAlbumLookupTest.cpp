// The program itself (build/mivolt), used as a user uses it, with the local
// test server as its freedb or MusicBrainz host: a folder opened from the path
// box, "Get album tags from Web" (Ctrl+Shift+D) on the album's files, "Get",
// "Apply", "Save all"; the files then hold the album's values and pictures,
// read back by mutagen.
#include "Mp3Builder.h"
#include "../../app/PictureTestUtil.h"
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

#include <nlohmann/json.hpp>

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

class ProgramAlbumLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
        program = tests.GetPath() + "/../mivolt";
        if (!wxFileExists(program))
            GTEST_SKIP() << "the program is not built";
        ASSERT_TRUE(server.isRunning());
        wxMkdir(wxString::FromUTF8(music));
    }

    // Files a.mp3 ... of different lengths, titled "Old a" ...
    void putAlbum(int count)
    {
        for (int i = 0; i < count; ++i)
            fixture::writeFile(music + "/" + name(i) + ".mp3", track("Old " + name(i), 40 + 10 * i));
    }
    static std::string name(int i) { return std::string(1, char('a' + i)); }

    // The settings of the first start; web holds the same hosts for the
    // layout of the dialog.
    void writeSettings(const std::string& conf, const WebConfig& web)
    {
        wxFileName::Mkdir(wxString::FromUTF8(dir.path(".config/Mivolt")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        fixture::writeFile(settingsPath(), fixture::Bytes(conf.begin(), conf.end()));
        ScopedWebConfig scoped(web);
        spots = buttonSpots();
    }
    std::string settingsPath() const { return dir.path(".config/Mivolt/Mivolt.conf"); }

    // The user's session: the folder opened, the album dialog opened on the
    // table's first rows (none selected), "Get", then "Apply" once requests
    // answers came, "Save all" and the program closed.
    void lookUpApplyAndSave(std::size_t requests, const char* shot)
    {
        program::Ended ended;
        const long pid = program::start(program, dir.path(""), ended);
        ASSERT_GT(pid, 0);
        program::KillAtEnd kill{pid, ended};

        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window window = program::waitForMainWindow(display, ended);
        ASSERT_NE(window, 0u) << "no window appeared";
        const wxRect rect = program::screenRect(display, window);

        wxUIActionSimulator sim;
        program::openFolder(sim, rect, music);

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
        for (int i = 0; i < 200 && server.requests().size() < requests; ++i)
            waitEvents(50);
        waitEvents(700);
        shoot(box, shot);
        ASSERT_EQ(server.requests().size(), requests);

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

        program::sendClose(display, window);
        for (int i = 0; i < 200 && !ended.ended(); ++i)
            waitEvents(50);
        XCloseDisplay(display);
        ASSERT_TRUE(ended.ended()) << "the program did not end (a question left open?)";
        EXPECT_EQ(ended.exitStatus(), 0);
    }

    // What mutagen reads in file i, one line each: title, artist, album,
    // year, track, composer, genre, the MusicBrainz album id, the number of
    // pictures.
    std::string tags(int i) const
    {
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            // mutagen reads the year of ID3v2.3 as the recording time.
            "for k in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'TRCK', 'TCOM'): print(t[k].text[0] if k in t else '-')\n"
            "print(t['TCON'].genres[0] if 'TCON' in t else '-')\n"
            "a = t.get('TXXX:MusicBrainz Album Id')\nprint(a.text[0] if a else '-')\n"
            "print(len(t.getall('APIC')))\n",
            {music + "/" + name(i) + ".mp3"}, &code);
        EXPECT_EQ(code, 0) << out;
        return out;
    }

    wxString program;
    WebTestServer server;
    fixture::TempDir dir;
    const std::string music = dir.path("music");
    ButtonSpots spots;
};

TEST_F(ProgramAlbumLookup, TheAlbumFoundOnFreedbIsAppliedAndSaved)
{
    server.route(Cgi + "?cmd=cddb+query*", WebTestServer::Answer().body("200 rock 1a2b3c4d Fixture Band / Fixture Album\r\n"));
    server.route(Cgi + "?cmd=cddb+read+rock+1a2b3c4d*",
                 WebTestServer::Answer().body("210 rock 1a2b3c4d CD database entry follows\r\n"
                                              "DISCID=1a2b3c4d\r\nDTITLE=Fixture Band / Fixture Album\r\n"
                                              "DYEAR=2003\r\nDGENRE=Rock\r\n"
                                              "TTITLE0=One\r\nTTITLE1=Two\r\nTTITLE2=Three\r\n"
                                              "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n"));
    putAlbum(3);
    // The local server is the first freedb server.
    WebConfig web;
    web.setValue(WebConfig::FreedbHost, server.host());
    writeSettings("[Web/freedb]\nhost=" + server.host() + "\n", web);

    lookUpApplyAndSave(2, "program-album-dialog");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].line.find("cmd=cddb+query+"), std::string::npos) << requests[0].line;
    EXPECT_NE(requests[1].line.find("cmd=cddb+read+rock+1a2b3c4d"), std::string::npos) << requests[1].line;
    // The dialog's settings were kept at the end.
    const fixture::Bytes stored = fixture::readFile(settingsPath());
    const std::string settings(stored.begin(), stored.end());
    EXPECT_NE(settings.find("[Main/fdbDlg]\nsel=0\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Main/fdbDlg/size]\nx=750\ny=550\n"), std::string::npos) << settings;

    const char* const titles[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tags(i), std::string(titles[i]) + "\nFixture Band\nFixture Album\n2003\n" + std::to_string(i + 1) +
                               "\nComposer\nRock\n-\n0\n")
            << name(i);
}

TEST_F(ProgramAlbumLookup, TheMusicBrainzReleaseIsAppliedWithItsDiscogsPicture)
{
    // One local server plays MusicBrainz and Discogs (their paths differ).
    const std::string release = "0f1e2d3c-0000-4000-8000-000000000020";
    for (const auto& [path, file] : {std::pair<std::string, std::string>{"/ws/2/discid/*", "discid-two-releases.xml"},
                                     {"/ws/2/release/*", "release-relations.xml"}})
        server.route(path, WebTestServer::Answer()
                               .header("Content-Type", "application/xml; charset=UTF-8")
                               .bodyFile("web/answers/musicbrainz/" + file));
    const nlohmann::json image = {{"type", "primary"}, {"uri", "http://x/img/discogs.jpg"}, {"width", 300},
                                  {"height", 300}};
    server.route("/release/4242", WebTestServer::Answer().header("Content-Type", "application/json").body(
                                      nlohmann::json{{"id", 4242}, {"images", nlohmann::json::array({image})}}.dump()));
    const fixture::Bytes jpeg = testutil::encodedPicture(300, 300, wxBITMAP_TYPE_JPEG);
    server.route("/img/discogs.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(
                                         std::string(jpeg.begin(), jpeg.end())));
    putAlbum(2);
    // The MusicBrainz entry chosen in an earlier run.
    WebConfig web;
    web.setValue(WebConfig::MusicBrainzHost, server.host());
    web.setValue(WebConfig::DiscogsHost, server.host());
    web.setValue(WebConfig::AmazonHost, server.host());
    writeSettings("[Main/fdbDlg]\nsel=2\n[Web/musicbrainz]\nhost=" + server.host() + "\n[Web/discogs]\nhost=" +
                      server.host() + "\n[Web/amazon]\nhost=" + server.host() + "\n",
                  web);

    lookUpApplyAndSave(4, "program-album-dialog-musicbrainz");
    // The release names no artist: the files keep having none. Its one
    // medium has a title of its own, which the album takes.
    const char* const titles[] = {"A", "B"};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tags(i), std::string(titles[i]) + "\n-\nOnly Disc\n2010\n" + std::to_string(i + 1) +
                               "\nComposer\n-\n" + release + "\n1\n")
            << name(i);
}

} // namespace
