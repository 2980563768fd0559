// The web answer caches across runs of the program: filled by the cover
// clients in a run whose web hosts come from the user's settings, saved when
// the main window goes, left alone by a run that looks nothing up (the real
// program, started and closed in the same home), and answering the look-ups
// of a later run without a request.
//
// The look-up dialogs that run the clients in the program are not there yet:
// the clients are run here, in the test's own run of the main window, as
// those dialogs will run them.
#include "MainWindowFixture.h"

#include "web/AmazonClient.h"
#include "web/CacheFolder.h"
#include "web/DiscogsClient.h"
#include "web/RequestSpacing.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>

#include <map>
#include <string>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

using mainwindow::MainWindowTest;

std::string jpegPicture()
{
    wxImage image(12, 10);
    image.SetRGB(wxRect(0, 0, 12, 10), 40, 90, 200);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

class ProgramWebCachesTest : public MainWindowTest {
protected:
    ProgramWebCachesTest() : previous(WebConfig::Get())
    {
        unsetenv("XDG_DATA_HOME");
        CacheFolder::Reset();
    }
    ~ProgramWebCachesTest() override
    {
        destroyFrame();
        CacheFolder::Reset();
        DiscogsClient::Spacing().reset();
    }

    std::string data(const std::string& name) const { return home + "/.local/share/Mivolt/" + name; }
    std::map<std::string, fixture::Bytes> cacheFiles() const
    {
        std::map<std::string, fixture::Bytes> files;
        for (const char* name : {"afr.cache", "dfr.cache", "il.cache"})
            files[name] = fixture::readFile(data(name));
        return files;
    }

    ScopedWebConfig previous;
    WebTestServer server;
};

TEST_F(ProgramWebCachesTest, AnswersOfARunAreSavedAtExitKeptByARunWithoutLookUpsAndFoundByTheNext)
{
    ASSERT_TRUE(server.isRunning());
    const std::string picture = jpegPicture();
    const std::string xml =
        "<?xml version=\"1.0\"?><ItemSearchResponse><Items><Item><ASIN>B0CACHED1</ASIN><ItemAttributes>"
        "<Artist>The Band</Artist><Title>First Album</Title></ItemAttributes><ImageSets>"
        "<ImageSet Category=\"primary\"><MediumImage><URL>http://" +
        server.host() +
        "/images/front.jpg</URL><Height>10</Height><Width>12</Width></MediumImage></ImageSet></ImageSets>"
        "</Item></Items></ItemSearchResponse>";
    server.route("/onca/xml", WebTestServer::Answer().body(xml).signedWith("a secret of this user"));
    server.route("/database/search",
                 WebTestServer::Answer().body(R"({"results":[{"title":"The Band - Second Album","thumb":"t",)"
                                              R"("resource_url":"http://127.0.0.1:1/releases/4321"}]})"));
    server.route("/releases/4321", WebTestServer::Answer().header("Content-Type", "application/json").body(
                                       R"({"images":[{"type":"primary","uri":"http://x/images/front.jpg",)"
                                       R"("width":12,"height":10}]})"));
    server.route("/images/front.jpg", WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(picture));

    // The user's settings name the services' hosts and the key: the program
    // reads them when it starts.
    destroyFrame();
    VarlowApp::Finish();
    wxFileName::Mkdir(wxString::FromUTF8(home + "/.config/Mivolt"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string conf = "[Web/amazon]\nhost=" + server.host() + "\nsecretKey=a secret of this user\n" +
                             "[Web/discogs]\nhost=" + server.host() + "\n";
    fixture::writeFile(home + "/.config/Mivolt/Mivolt.conf", fixture::Bytes(conf.begin(), conf.end()));
    start();
    ASSERT_EQ(WebConfig::Get().value(WebConfig::AmazonHost), wxString(server.host()));

    {
        AmazonClient amazon;
        ASSERT_TRUE(amazon.search("The Band", "First Album")) << amazon.errorText();
        DiscogsClient discogs;
        ASSERT_TRUE(discogs.search("The Band", "Second Album")) << discogs.errorText();
    }
    ASSERT_EQ(server.requests().size(), 5u);
    // Nothing is written before the end of the run.
    EXPECT_FALSE(wxFileExists(data("afr.cache")));

    destroyFrame();
    VarlowApp::Finish();
    for (const char* name : {"afr.cache", "dfr.cache", "il.cache", "a/B0CACHED1/0-front.jpg", "d/4321/0-front.jpg"})
        EXPECT_TRUE(wxFileExists(data(name))) << name;
    EXPECT_FALSE(wxFileExists(data("cvr.cache"))) << "a cache not used in the run writes no file";
    const auto saved = cacheFiles();
    EXPECT_NE(std::string(saved.at("afr.cache").begin(), saved.at("afr.cache").end()).find("B0CACHED1"),
              std::string::npos);

    // The program itself, started and closed in the same home, looks nothing
    // up and leaves the caches as they are.
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    const wxString program = tests.GetPath() + "/../mivolt";
    if (wxFileExists(program)) {
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["HOME"] = wxString::FromUTF8(home);
        env.env.erase("XDG_CONFIG_HOME");
        env.env.erase("XDG_DATA_HOME");
        program::Ended ended;
        ASSERT_TRUE(program::startAndClose(program, env, ended)) << "the program did not end by itself";
        EXPECT_EQ(ended.exitStatus(), 0);
        EXPECT_TRUE(cacheFiles() == saved);
    }

    // The next run finds the answers and the pictures without asking.
    server.clearRequests();
    start();
    {
        AmazonClient amazon;
        ASSERT_TRUE(amazon.search("the band", "first album"));
        ASSERT_EQ(amazon.covers().size(), 1u);
        EXPECT_EQ(amazon.covers()[0].pictureType(), 3);
        DiscogsClient discogs;
        ASSERT_TRUE(discogs.search("The Band", "Second Album"));
        EXPECT_EQ(discogs.covers().size(), 1u);
    }
    EXPECT_TRUE(server.requests().empty());
    destroyFrame();
    EXPECT_TRUE(cacheFiles() == saved);
}

} // namespace
