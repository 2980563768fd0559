// The program itself (build/mivolt) identifying files by their sound: a
// folder of generated tunes opened from the path box, every file selected,
// "Get tag from Web" (Ctrl+Shift+G) run against the local test server that
// the settings name as the AcoustID host, with the real fpcalc; then the files
// saved and read back through mutagen.
#include "Mp3Builder.h"
#include "ScreenGrab.h"
#include "ToneMp3.h"
#include "WebTestServer.h"
#include "../web/FakeTool.h"
#include "../web/NestedAnswers.h"

#include "web/AcousticIdClient.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

const char* const Fpcalc = "/usr/bin/fpcalc";

void shot(const wxRect& rect, const char* name)
{
    if (const char* folder = std::getenv("MIVOLT_SCREENSHOT_DIR"))
        testutil::grabScreen(rect).SaveFile(wxString(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

std::string answerOf(const std::string& title, const std::string& artist, const std::string& release)
{
    return "<?xml version='1.0' encoding='UTF-8'?><response><status>ok</status><results><result>"
           "<id>aid</id><recordings><recording><id>rec</id><releases><release><id>" + release +
           "</id><mediums><medium><tracks><track><title>" + title + "</title><artists><artist><name>" + artist +
           "</name></artist></artists></track></tracks></medium></mediums></release></releases></recording>"
           "</recordings></result></results></response>";
}

TEST(ProgramFingerprint, SelectedFilesAreIdentifiedByTheirSoundSavedAndReadBack)
{
    const wxString program = program::builtProgram();
    if (program.empty())
        GTEST_SKIP() << "the program is not built";
    if (!wxFileExists(Fpcalc))
        GTEST_SKIP() << "fpcalc is not installed";

    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    const std::string& home = folders.home;
    const std::string& music = folders.music;
    struct Track {
        std::string file, title, artist, release;
    };
    const std::vector<Track> tracks = {{"a.mp3", "First Tune", "Tone Band", "release-a"},
                                       {"b.mp3", "Second Tune", "Noise Duo", "release-b"}};
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    std::uint32_t seed = 1;
    for (const Track& t : tracks) {
        fixture::Id3v2Spec tag;
        tag.frames.push_back(fixture::textFrame("TIT2", "old " + t.file));
        tag.padding = 64;
        const std::string path = music + "/" + t.file;
        fixture::writeFile(path, fixture::concat({fixture::id3v2Tag(tag), fixture::toneFrames(seed++, 460)}));
        // Each file's own fingerprint gets its own answer.
        const fixture::Fingerprint print = fixture::fpcalc(path);
        ASSERT_FALSE(print.fingerprint.empty()) << "fpcalc cannot read " << path;
        server.route(AcousticIdClient::LookupPath("TestKey9", print.duration, print.fingerprint).ToStdString(),
                     WebTestServer::Answer().body(answerOf(t.title, t.artist, t.release)));
    }

    // The settings of a fresh home: the test server as the AcoustID host, no
    // last.fm tool.
    const std::string settings = "[Main]\ntagMode=0\n[Web/acoustid]\nhost=" + server.host() +
                                 "\nkey=TestKey9\ntool=" + Fpcalc + "\n[Web/lastfm]\ntool=" +
                                 dir.path("no-lastfm-tool") + "\n";
    program::Session session;
    ASSERT_TRUE(session.start(program, home, music, settings)) << "no window appeared";

    // Every file of the folder selected and looked up.
    session.openFolderAndSelectAll();
    session.key('G', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(program::waitUntil([&] { return server.requests().size() >= tracks.size(); }, 20000))
        << "the look-ups did not reach the server";
    program::waitEvents(1500);
    shot(session.frame(), "program-fingerprint-identified");
    session.key('S', wxMOD_CONTROL);
    program::waitEvents(1500);
    EXPECT_EQ(session.close(), 0);

    const std::vector<WebTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), tracks.size());
    for (const auto& r : requests)
        EXPECT_EQ(r.line.rfind("GET /v2/lookup?format=xml&client=TestKey9&duration=11&", 0), 0u) << r.line;
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.file);
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "print(t['TIT2'].text[0]); print(t['TPE1'].text[0]); print(t['TXXX:MusicBrainz Album Id'].text[0])\n",
            {music + "/" + t.file}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, t.title + "\n" + t.artist + "\n" + t.release + "\n");
    }
}

// Hostile AcoustID answers (elements nested 200,000 deep, plainly and behind a
// document type whose literal holds as many end tags) to "Get tag from Web"
// with a fingerprint tool of the test's own: the program refuses each, its
// window stays and the user's edit, not yet saved, is still there to save.
TEST(ProgramFingerprint, ADeeplyNestedAnswerLeavesTheWindowAndTheUnsavedEditInPlace)
{
    const wxString program = program::builtProgram();
    if (program.empty())
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    const std::string path = folders.music + "/a.mp3";
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", "old title"));
    tag.padding = 64;
    fixture::writeFile(path, fixture::concat({fixture::id3v2Tag(tag), fixture::toneFrames(1, 60)}));
    const std::string tool = testutil::writeTool(dir, "fake-fpcalc", "printf 'DURATION=11\\nFINGERPRINT=AQAA\\n'");
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    const std::string settings = "[Main]\ntagMode=0\n[Web/acoustid]\nhost=" + server.host() +
                                 "\nkey=TestKey9\ntool=" + tool + "\n[Web/lastfm]\ntool=" + dir.path("none") + "\n";
    program::Session session;
    ASSERT_TRUE(session.start(program, folders.home, folders.music, settings)) << "no window appeared";

    // The folder opened from the path box, a value typed into the Title cell
    // of the file's row and committed: an edit not saved.
    session.click(60, 103);
    session.key(WXK_RETURN);
    program::waitEvents(1000);
    session.click(410, 106);
    session.key('y');
    session.key(WXK_RETURN);
    std::vector<NestedAnswer> answers = nestedAnswers();
    answers.resize(2); // the elements alone, then behind the document type
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(answers[i].name);
        server.route("/v2/lookup", WebTestServer::Answer().body(answers[i].body));
        if (i > 0)
            session.click(410, 106);
        session.key('G', wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_TRUE(program::waitUntil([&] { return server.requests().size() > i; }, 20000)) << "no look-up";
        program::waitEvents(2000);
        ASSERT_FALSE(session.ended()) << "the program ended";
        shot(session.frame(), "program-fingerprint-hostile");
        session.answerOtherWindows();
        ASSERT_FALSE(session.ended());
    }
    session.click(410, 106);
    session.key('S', wxMOD_CONTROL);
    program::waitEvents(1500);
    EXPECT_EQ(session.close(), 0);

    int code = -1;
    const std::string out = fixture::runPython(
        "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
        "print(t['TIT2'].text[0])\n",
        {path}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "y\n") << "the typed value was saved";
}

} // namespace
