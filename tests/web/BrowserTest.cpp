#include "web/Browser.h"

#include "core/Launcher.h"
#include "web/WebConfig.h"

#include "Mp3Builder.h"
#include "RecordingProgram.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <string>
#include <vector>

namespace {

// Records what the desktop's launcher would have been asked for.
class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() : m_previous(SetInstance(this)) {}
    ~RecordingLauncher() override { SetInstance(m_previous); }
    std::vector<wxString> browsed;

protected:
    bool openBrowser(const wxString& url) override
    {
        browsed.push_back(url);
        return true;
    }

private:
    Launcher* m_previous;
};

wxArrayString args(std::initializer_list<const char*> list)
{
    wxArrayString result;
    for (const char* a : list)
        result.push_back(wxString::FromUTF8(a));
    return result;
}

WebConfig withCommand(const wxString& command)
{
    WebConfig config;
    config.setValue(WebConfig::BrowserCommand, command);
    return config;
}

TEST(BrowserTest, CommandLines)
{
    const wxString url = "http://127.0.0.1/a?b=1&c=2";
    struct Case {
        const char* name;
        const char* command;
        const char* url;
        wxArrayString expected;
    } cases[] = {
        {"no command", "", "http://127.0.0.1/", wxArrayString()},
        {"without %1: the address is the last argument", "browser --new-tab", "https://127.0.0.1/",
         args({"browser", "--new-tab", "https://127.0.0.1/"})},
        {"first %1 only", "browser %1 --also %1", "http://127.0.0.1/",
         args({"browser", "http://127.0.0.1/", "--also", "%1"})},
        {"%1 inside an argument", "browser --url=%1", "http://127.0.0.1/",
         args({"browser", "--url=http://127.0.0.1/"})},
        {"quoted program", "'/opt/my browser/run' \"%1\"", "http://127.0.0.1/",
         args({"/opt/my browser/run", "http://127.0.0.1/"})},
        {"quotes and spaces in the address stay in one argument", "browser %1",
         "http://127.0.0.1/a\" b' ; rm -rf ~ \"c", args({"browser", "http://127.0.0.1/a\" b' ; rm -rf ~ \"c"})},
        {"spaces around the address", "browser", "  https://127.0.0.1/x  ", args({"browser", "https://127.0.0.1/x"})},
        {"not a web address", "browser %1", "file:///etc/passwd", wxArrayString()},
        {"javascript", "browser %1", "javascript:alert(1)", wxArrayString()},
        {"an option, not an address", "browser %1", "--help", wxArrayString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWebConfig config(withCommand(wxString::FromUTF8(c.command)));
        EXPECT_EQ(GetBrowserCommand(), wxString::FromUTF8(c.command));
        EXPECT_EQ(GetBrowserCommandLine(wxString::FromUTF8(c.url)), c.expected);
    }
}

TEST(BrowserTest, WithoutACommandTheDesktopLauncherOpensWebAddressesOnly)
{
    ScopedWebConfig config(withCommand(""));
    RecordingLauncher launcher;
    EXPECT_TRUE(OpenUrlInBrowser("https://127.0.0.1/x"));
    EXPECT_FALSE(OpenUrlInBrowser("ftp://127.0.0.1/x"));
    EXPECT_FALSE(OpenUrlInBrowser("/etc/passwd"));
    ASSERT_EQ(launcher.browsed.size(), 1u);
    EXPECT_EQ(launcher.browsed[0], "https://127.0.0.1/x");
}

// The injected command is a real program, which records its arguments.
TEST(BrowserTest, TheCommandRunsWithTheAddressAsOneArgument)
{
    fixture::TempDir dir;
    RecordingProgram browser(dir);
    const std::string url = "http://127.0.0.1/q?a=\"x y\"&b='z';$(touch " + dir.path("pwned") + ")";
    ScopedWebConfig config(withCommand("'" + wxString::FromUTF8(browser.path()) + "' --first %1 last"));
    RecordingLauncher launcher;
    ASSERT_TRUE(OpenUrlInBrowser(wxString::FromUTF8(url)));
    EXPECT_TRUE(launcher.browsed.empty());
    EXPECT_EQ(browser.arguments(), (std::vector<std::string>{"--first", url, "last"}));
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(dir.path("pwned"))));
}

TEST(BrowserTest, ACommandWhoseProgramIsMissingLeavesItToTheDesktop)
{
    for (const char* command : {"/no/such/browser %1", "no-such-browser-program %1"}) {
        SCOPED_TRACE(command);
        ScopedWebConfig config(withCommand(command));
        RecordingLauncher launcher;
        EXPECT_FALSE(StartBrowserCommand("http://127.0.0.1/"));
        EXPECT_TRUE(OpenUrlInBrowser("http://127.0.0.1/"));
        EXPECT_EQ(launcher.browsed, std::vector<wxString>{"http://127.0.0.1/"});
    }
}

} // namespace
