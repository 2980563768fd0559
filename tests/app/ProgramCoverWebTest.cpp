// The program itself (build/mivolt) fetching pictures for the selected files:
// a folder opened from the path box, every file selected, "Edit tag > Art >
// Get pictures from Web" run against the local test server that the settings
// name as the cover-product and Discogs host; then the files saved and their
// pictures read back through mutagen.
#include "Mp3Builder.h"
#include "ScreenGrab.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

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

TEST(ProgramCoverWeb, SelectedFilesGetPicturesFromTheSourcesInTurnSavedAndReadBack)
{
    const wxString program = program::builtProgram();
    if (program.empty())
        GTEST_SKIP() << "the program is not built";

    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    const std::string& home = folders.home;
    const std::string& music = folders.music;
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

    // The settings of a fresh home: the test server as the services' host,
    // no fingerprint tools.
    const std::string host = server.host();
    const std::string settings = "[Main]\ntagMode=0\n[Web/amazon]\nhost=" + host + "\nsecretKey=" + Secret +
                                 "\n[Web/discogs]\nhost=" + host + "\n[Web/musicbrainz]\nhost=" + host +
                                 "\n[Web/acoustid]\nhost=" + host + "\ntool=" + dir.path("no-fpcalc") +
                                 "\n[Web/lastfm]\ntool=" + dir.path("no-lastfm") + "\n";
    program::Session session;
    ASSERT_TRUE(session.start(program, home, music, settings)) << "no window appeared";

    // Every file of the folder selected, and the batch from the menu by its
    // mnemonics.
    session.openFolderAndSelectAll();
    session.key('T', wxMOD_ALT);
    session.key('R');
    session.key('G');
    EXPECT_TRUE(program::waitUntil(
        [&] {
            const auto requests = server.requests();
            return !requests.empty() && requests.back().line.find("/img/second.jpg") != std::string::npos;
        },
        20000))
        << "the look-ups did not reach the server";
    program::waitEvents(1500);
    if (const char* folder = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::grabScreen(session.frame()).SaveFile(wxString(folder) + "/program-pictures-from-web.png",
                                                       wxBITMAP_TYPE_PNG);
    session.key('S', wxMOD_CONTROL);
    program::waitEvents(1500);
    EXPECT_EQ(session.close(), 0);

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

// Stop in the wait display of the batch ends the look-up at once: the
// server, silent on the first file's search, gets no further request (no
// other source, no other file) and the display closes.
TEST(ProgramCoverWeb, StopEndsTheLookUpAtOnceAndAsksNothingMore)
{
    const wxString program = program::builtProgram();
    if (program.empty())
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    for (const char* name : {"a.mp3", "b.mp3"}) {
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", "Song"), fixture::textFrame("TPE1", "The Band"),
                      fixture::textFrame("TALB", "The Album")};
        fixture::writeFile(folders.music + "/" + name,
                           fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 8)}));
    }
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/onca/xml", WebTestServer::Answer().delay(30));
    // Every source is silent: a look-up that went on after Stop would wait
    // out the time-out of each.
    server.route("/database/search", WebTestServer::Answer().delay(30));
    const std::string host = server.host();
    const std::string settings = "[Web]\ntimeout=20\n[Web/amazon]\nhost=" + host + "\nsecretKey=" + Secret +
                                 "\n[Web/discogs]\nhost=" + host + "\n[Web/musicbrainz]\nhost=" + host +
                                 "\n[Web/acoustid]\nhost=" + host + "\ntool=" + dir.path("no-fpcalc") +
                                 "\n[Web/lastfm]\ntool=" + dir.path("no-lastfm") + "\n";
    program::Session session;
    ASSERT_TRUE(session.start(program, folders.home, folders.music, settings)) << "no window appeared";
    session.openFolderAndSelectAll();
    session.key('T', wxMOD_ALT);
    session.key('R');
    session.key('G');
    ASSERT_TRUE(program::waitUntil([&] { return !server.requests().empty(); }, 10000)) << "no search was sent";

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window wait = program::findWindow(display, DefaultRootWindow(display), "Getting pictures");
    ASSERT_NE(wait, 0u) << "no wait display";
    auto shown = [&] {
        XWindowAttributes attrs;
        return XGetWindowAttributes(display, wait, &attrs) && attrs.map_state == IsViewable;
    };
    ASSERT_TRUE(shown());
    // Escape presses its "Stop"; the keys go where the pointer is.
    const wxRect box = program::screenRect(display, wait);
    session.click(box.x - session.frame().x + 10, box.y - session.frame().y + 10);
    session.key(WXK_ESCAPE);
    EXPECT_TRUE(program::waitUntil([&] { return !shown(); }, 3000)) << "the wait display stayed after Stop";
    // Time for a request that a later source or file would send.
    program::waitEvents(2000);
    std::vector<std::string> asked;
    for (const auto& r : server.requests())
        asked.push_back(r.line.substr(4, r.line.find_first_of("? ", 4) - 4));
    EXPECT_EQ(asked, std::vector<std::string>{"/onca/xml"});
    XCloseDisplay(display);
    EXPECT_EQ(session.close(), 0);
}

} // namespace
