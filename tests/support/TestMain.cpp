// Entry point of the test programs. Non-GUI programs initialise wxWidgets'
// base only; GUI programs start a real wxApp (the test command provides Xvfb).
#include "tags/FileNameConv.h"
#include "tags/SaveJournalListing.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/debug.h>
#include <wx/init.h>
#ifdef MIVOLT_GUI_TEST_MAIN
#include <wx/image.h>
#endif
#include <wx/log.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void setUpLocale()
{
    // Text conversions must not depend on the caller's locale, and "3.00 Mb"
    // must always have a dot.
    if (!std::setlocale(LC_CTYPE, ""))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
}

// An assertion that no test expects fails the running test. The framework's own
// handler would open a modal dialog, which under Xvfb waits forever.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                          << (msg.empty() ? "" : " - ") << msg.utf8_str();
}

// Each test program gets a state folder of its own (the save journal's side
// files and the notes of replacements under way): ctest runs many of them at
// once under one HOME, and a load in one would settle what a test in another
// left on purpose. A test that needs another sets XDG_STATE_HOME itself.
class OwnStateHome {
public:
    OwnStateHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/mivolt-state-XXXXXX";
        if (::mkdtemp(&pattern[0])) {
            m_path = pattern;
            ::setenv("XDG_STATE_HOME", m_path.c_str(), 1);
        }
    }
    ~OwnStateHome()
    {
        // After the framework is cleaned up: the standard library's removal,
        // which takes links themselves, not what they name.
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    OwnStateHome(const OwnStateHome&) = delete;
    OwnStateHome& operator=(const OwnStateHome&) = delete;

private:
    std::string m_path;
};

#ifdef MIVOLT_GUI_TEST_MAIN
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
#endif

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setUpLocale();
    const OwnStateHome stateHome;

    // No test may touch the user's settings: configuration objects are made by
    // the tests that need them.
    wxConfigBase::DontCreateOnDemand();
    wxLog::SetLogLevel(wxLOG_Warning);

    wxSetAssertHandler(failOnAssert);

#ifdef MIVOLT_GUI_TEST_MAIN
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the GUI test application (no display?)\n");
        return 1;
    }
    if (wxTheApp)
        wxTheApp->SetAppName("MivoltTests");
    // As the application does once it is initialised.
    FileNameConv::Install();
    wxInitAllImageHandlers();
    int result = RUN_ALL_TESTS();
    // As the window does when it closes: a look at waiting records that is
    // still under way posts nothing to the application that goes.
    SaveJournalListing::SetReporter(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
#else
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        fprintf(stderr, "cannot initialise wxWidgets\n");
        return 1;
    }
    FileNameConv::Install();
    // wxTheApp is typed as the GUI application class; this one is a console app.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->SetAppName("MivoltTests");
    const int result = RUN_ALL_TESTS();
    SaveJournalListing::SetReporter(nullptr);
    return result;
#endif
}
