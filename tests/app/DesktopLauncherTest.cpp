#include "app/DesktopLauncher.h"

#include "core/CommandMain.h"
#include "web/WebConfig.h"

#include "Mp3Builder.h"
#include "RecordingProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Go by URL" goes through the desktop launcher, which takes the browser
// command of the web settings when one is set: the address reaches it as one
// argument.
TEST(DesktopLauncherTest, GoByUrlUsesTheBrowserCommandOfTheSettings)
{
    fixture::TempDir dir;
    RecordingProgram browser(dir);
    WebConfig config;
    config.setValue(WebConfig::BrowserCommand, wxString::FromUTF8(browser.path()) + " --tab %1");
    ScopedWebConfig scope(config);
    DesktopLauncher::Install();

    const std::string url = "https://example.org/a b;\"c\"";
    EXPECT_TRUE(GoUrlCommand("  " + wxString::FromUTF8(url) + " ").execute());
    EXPECT_EQ(browser.arguments(), (std::vector<std::string>{"--tab", url}));
    Launcher::SetInstance(nullptr);
}

} // namespace
