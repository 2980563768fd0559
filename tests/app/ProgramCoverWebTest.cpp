// The program itself (build/mivolt) fetching pictures for the selected files:
// a folder opened from the path box, every file selected, "Edit tag > Art >
// Get pictures from Web" run against the local test server that the settings
// name as the cover-product and Discogs host; then the files saved and their
// pictures read back through mutagen.
#include "Mp3Builder.h"
#include "ScreenGrab.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

const char* const Secret = "the secret of this user";

std::string jpegOf(unsigned char red)
{
    wxImage image(16, 12);
    image.SetRGB(wxRect(0, 0, 16, 12), red, 90, 200);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 50)
        program::waitEvents(50);
    return done();
}

TEST(ProgramCoverWeb, SelectedFilesGetPicturesFromTheSourcesInTurnSavedAndReadBack)
{
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    const wxString program = tests.GetPath() + "/../mivolt";
    if (!wxFileExists(program))
        GTEST_SKIP() << "the program is not built";

    fixture::TempDir dir;
    const std::string home = dir.path("home");
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(home));
    wxMkdir(wxString::FromUTF8(music));
    struct Track {
        std::string file, artist, album, picture;
    };
    const std::vector<Track> tracks = {{"a.mp3", "The Band", "First Album", jpegOf(40)},
                                       {"b.mp3", "The Band", "Second Album", jpegOf(220)}};
    for (const Track& t : tracks) {
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", "Song of " + t.file), fixture::textFrame("TPE1", t.artist),
                      fixture::textFrame("TALB", t.album)};
        tag.padding = 64;
        fixture::writeFile(music + "/" + t.file,
                           fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 8)}));
    }

    // The cover-product service knows the first album; the second is not
    // among its products, so the Discogs search finds it.
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    const std::string base = "http://" + server.host();
    server.route("/onca/xml",
                 WebTestServer::Answer().signedWith(Secret).body(
                     "<?xml version=\"1.0\"?><ItemSearchResponse><Items><Item><ASIN>B0FIRST01</ASIN><ItemAttributes>"
                     "<Artist>The Band</Artist><Title>First Album</Title></ItemAttributes><ImageSets>"
                     "<ImageSet Category=\"primary\"><MediumImage><URL>" + base +
                     "/img/first.jpg</URL><Height>12</Height><Width>16</Width></MediumImage></ImageSet></ImageSets>"
                     "</Item></Items></ItemSearchResponse>"));
    server.route("/database/search",
                 WebTestServer::Answer().body(R"({"results":[{"title":"The Band - Second Album","thumb":"t",)"
                                              R"("resource_url":")" + base + R"(/releases/22"}]})"));
    server.route("/releases/22", WebTestServer::Answer().header("Content-Type", "application/json").body(
                                     R"({"images":[{"type":"primary","uri":")" + base +
                                     R"(/img/second.jpg","width":16,"height":12}]})"));
    server.route("/img/first.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(tracks[0].picture));
    server.route("/img/second.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(tracks[1].picture));

    // The settings of a fresh home: the folder in the path box, the test
    // server as the services' host, no fingerprint tools.
    wxFileName::Mkdir(wxString::FromUTF8(home + "/.config/Mivolt"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    {
        wxFFile conf(wxString::FromUTF8(home + "/.config/Mivolt/Mivolt.conf"), "w");
        const wxString host = wxString::FromUTF8(server.host());
        conf.Write(wxString::Format("[Main]\ntagMode=0\n[Folders/history]\ndirs=%s\nlens=%zu\n"
                                    "[Web/amazon]\nhost=%s\nsecretKey=%s\n[Web/discogs]\nhost=%s\n"
                                    "[Web/musicbrainz]\nhost=%s\n[Web/acoustid]\nhost=%s\ntool=%s\n"
                                    "[Web/lastfm]\ntool=%s\n",
                                    wxString::FromUTF8(music), wxString::FromUTF8(music).length(), host, Secret,
                                    host, host, host, wxString::FromUTF8(dir.path("no-fpcalc")),
                                    wxString::FromUTF8(dir.path("no-lastfm"))));
    }

    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = wxString::FromUTF8(home);
    env.env.erase("XDG_CONFIG_HOME");
    env.env.erase("XDG_DATA_HOME");
    env.env["GSETTINGS_BACKEND"] = "memory";
    program::Ended ended;
    const long pid = wxExecute(program, wxEXEC_ASYNC, &ended, &env);
    ASSERT_GT(pid, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = 0;
    waitUntil([&] { return (window = program::findWindow(display, DefaultRootWindow(display), "Mivolt")) || ended.ended; },
              10000);
    ASSERT_NE(window, 0u) << "no window appeared";
    program::waitEvents(1000);
    const wxRect frame = program::screenRect(display, window);
    wxUIActionSimulator sim;
    auto key = [&](int keycode, int modifiers = wxMOD_NONE) {
        sim.Char(keycode, modifiers);
        program::waitEvents(300);
    };

    // The path box's folder opened with Enter; then into the table, every
    // file selected, and the batch from the menu by its mnemonics.
    sim.MouseMove(frame.GetLeft() + 60, frame.GetTop() + 103);
    program::waitEvents(200);
    sim.MouseClick();
    program::waitEvents(300);
    key(WXK_RETURN);
    program::waitEvents(1000);
    sim.MouseMove(frame.GetLeft() + 400, frame.GetTop() + 130);
    program::waitEvents(200);
    sim.MouseClick();
    program::waitEvents(300);
    key('A', wxMOD_CONTROL);
    key('T', wxMOD_ALT);
    key('R');
    key('G');
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto requests = server.requests();
            return !requests.empty() && requests.back().line.find("/img/second.jpg") != std::string::npos;
        },
        20000))
        << "the look-ups did not reach the server";
    program::waitEvents(1500);
    if (const char* folder = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::grabScreen(frame).SaveFile(wxString(folder) + "/program-pictures-from-web.png", wxBITMAP_TYPE_PNG);
    key('S', wxMOD_CONTROL);
    program::waitEvents(1500);

    program::sendClose(display, window);
    waitUntil([&] { return ended.ended; }, 10000);
    XCloseDisplay(display);
    if (!ended.ended) {
        wxKill(pid, wxSIGKILL);
        waitUntil([&] { return ended.ended; }, 5000);
    }
    EXPECT_EQ(ended.exitStatus, 0);

    std::vector<std::string> paths;
    for (const auto& r : server.requests())
        paths.push_back(r.line.substr(4, r.line.find_first_of("? ", 4) - 4));
    EXPECT_EQ(paths, (std::vector<std::string>{"/onca/xml", "/img/first.jpg", "/onca/xml", "/database/search",
                                               "/releases/22", "/img/second.jpg"}));
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.file);
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\n"
            "for f in ID3(sys.argv[1]).getall('APIC'): print('%d|%s|%s' % (f.type, f.mime, f.data.hex()))\n",
            {music + "/" + t.file}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, "3|image/jpeg|" + hexOf(t.picture) + "\n");
    }
}

} // namespace
