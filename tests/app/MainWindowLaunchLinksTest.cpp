// Playing a file whose name a shell would act on, in the real window: the
// player is handed a link with a plain name, which goes when the window does.
#include "MainWindowFixture.h"
#include "LogCapture.h"
#include "ScopedEnv.h"

#include "app/MenuIds.h"
#include "core/CurrentFileHub.h"
#include "core/LaunchLinks.h"

#include <wx/filename.h>

#include <sys/stat.h>

namespace {

using namespace mainwindow;

class MainWindowLaunchLinksTest : public MainWindowTest {
protected:
    MainWindowLaunchLinksTest() : runtime(dir.path("runtime")), runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str())
    {
        ::mkdir(runtime.c_str(), 0700);
        // Link state is cleared on both sides of the test so no folder from another test is reused
        // or checked.
        LaunchLinks::Destroy();
    }
    ~MainWindowLaunchLinksTest() override { LaunchLinks::Destroy(); }

    std::string runtime;
    ScopedEnv runtimeEnv;
};

TEST_F(MainWindowLaunchLinksTest, AFileOfANameAShellActsOnIsPlayedThroughALinkThatGoesWithTheWindow)
{
    testutil::LogCapture log;
    // The name holds a command substitution, spaces and an apostrophe.
    const std::string folder = writeFolder("music", {{"$(touch PWNED) it's.mp3", "delta", "Zed", "3"}});
    open(folder);
    ASSERT_EQ(grid()->GetNumberRows(), 1);
    grid()->ClearSelection();
    grid()->SetGridCursor(0, 0);
    testutil::settleEvents();
    ASSERT_NE(CurrentFileHub::Instance()->file(), nullptr);

    command(ID_Menu_PlayFiles);
    ASSERT_EQ(launcher.started.size(), 1u);
    const wxString link = launcher.started[0];
    EXPECT_TRUE(LaunchLinks::IsPlain(link)) << link;
    // The expected plain name, traced from the file's: "$(touch PWNED) it's.mp3" becomes
    // "touch_PWNED_it_s.mp3".
    EXPECT_TRUE(link.EndsWith("/touch_PWNED_it_s.mp3")) << link;
    // The link must lead back to the real file under its unchanged name.
    EXPECT_EQ(wxFileName(link).ResolveLink().GetFullPath(), wxString::FromUTF8(folder + "/$(touch PWNED) it's.mp3"));
    const wxString linkFolder = wxFileName(link).GetPath();
    EXPECT_TRUE(linkFolder.StartsWith(wxString::FromUTF8(runtime + "/mivolt/run-"))) << linkFolder;

    EXPECT_TRUE(log.messages.empty());
    // Destroying the window must take the link folder with it but leave the music file in place.
    destroyFrame();
    EXPECT_FALSE(wxFileName::DirExists(linkFolder));
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(folder + "/$(touch PWNED) it's.mp3")));
}

} // namespace
