#include "app/VarlowApp.h"

#include "app/ConfigEx.h"
#include "app/MessageBoxWrapping.h"
#include "app/SettingsConfig.h"
#include "app/VarlowFrame.h"
#include "panels/TagPanels.h"
#include "tags/FileNameConv.h"
#include "web/CommonFpClient.h"
#include "web/CommonLyricClient.h"
#include "web/CoverFinder.h"
#include "web/WebConfig.h"
#include "web/WebTransfer.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <chrono>
#include <clocale>

wxString GetAppVendorName()
{
    return "Varlow Software";
}

wxString GetAppProductName()
{
    return "Mivolt";
}

namespace {

void setUpLocale()
{
    // The toolkit's start set every category from the environment; numbers
    // must keep their dot ("3.00 Mb") whatever the user's language.
    if (!std::setlocale(LC_CTYPE, ""))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

bool VarlowApp::OnInit()
{
    // A switch the framework does not know is reported by it; the program
    // starts anyway.
    wxApp::OnInit();
    Start(*this);
    return true;
}

int VarlowApp::OnExit()
{
    Finish();
    wxApp::OnExit();
    return 0;
}

VarlowFrame* VarlowApp::Start(wxApp& app)
{
    setUpLocale();
    // Message boxes, the log's too, wrap a path wider than the screen.
    InstallMessageBoxWrapping();
    ConfigEx::Create();
    // Both names before anything reads a setting.
    app.SetVendorName(GetAppVendorName());
    app.SetAppName(GetAppProductName());
    if (!wxConfigBase::Get(false))
        SettingsConfig::install();
    // Hosts, keys and the browser command of the web look-ups.
    WebConfig web;
    if (const wxConfigBase* config = wxConfigBase::Get(false))
        web.load(*config);
    WebConfig::Set(web);
    // "Get tag from Web" identifies files by their fingerprint.
    FpClient::SetFactory(&CommonFpClient::Make);
    LyricClient::SetFactory([]() -> std::unique_ptr<LyricClient> { return std::make_unique<CommonLyricClient>(); });
    wxInitAllImageHandlers();
    // After the framework's initialisation, which sets a converter of its own.
    FileNameConv::Install();
    // The tag panels of the docking panes, unless a caller installed its own.
    TagPanels::Install();
    // "Get pictures from Web" looks the files up through the cover finder.
    CoverClient::SetFactory(&CoverFinder::Make);

    auto* frame = new VarlowFrame(GetAppProductName(), ProgramFolder());
    app.SetTopWindow(frame);
    frame->Show();
    return frame;
}

void VarlowApp::Finish()
{
    // A look-up stopped while its answer was read leaves the reading to end on
    // its worker; it is given a moment before the framework's objects go.
    WebTransfer::WaitForReadings(std::chrono::seconds(3));
    TagPanels::Uninstall();
    FpClient::SetFactory(nullptr);
    ConfigEx::Destroy();
    SettingsConfig::uninstall();
    CoverClient::SetFactory(nullptr);
}

wxString VarlowApp::ProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(wxPATH_GET_VOLUME);
}
