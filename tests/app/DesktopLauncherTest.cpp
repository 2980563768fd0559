#include "app/DesktopLauncher.h"

#include "core/CommandMain.h"
#include "web/WebConfig.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// "Go by URL" goes through the desktop launcher, which takes the browser
// command of the web settings when one is set: the address reaches it as one
// argument.
TEST(DesktopLauncherTest, GoByUrlUsesTheBrowserCommandOfTheSettings)
{
    fixture::TempDir dir;
    const std::string script = dir.path("browser.sh");
    const std::string out = dir.path("args.txt");
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out << ".new'\nmv '" << out << ".new' '" << out << "'\n";
    }
    chmod(script.c_str(), 0755);
    WebConfig config;
    config.setValue(WebConfig::BrowserCommand, wxString::FromUTF8(script) + " --tab %1");
    ScopedWebConfig scope(config);
    DesktopLauncher::Install();

    const wxString url = "https://example.org/a b;\"c\"";
    EXPECT_TRUE(GoUrlCommand("  " + url + " ").execute());
    for (int i = 0; i < 100 && !wxFileExists(wxString::FromUTF8(out)); ++i)
        wxMilliSleep(50);
    wxFFile file(wxString::FromUTF8(out));
    ASSERT_TRUE(file.IsOpened());
    wxString args;
    file.ReadAll(&args);
    EXPECT_EQ(args, "--tab|" + url + "|");
    Launcher::SetInstance(nullptr);
}

} // namespace
