// The program's start on a large folder, under a real display (run it with
// xvfb-run): the main window built and shown as the program does it, then
// the folder chosen, up to the first drawn rows of the file table; then the
// memory of the process with the folder loaded.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" StartupBench [FOLDER] [N]
//
// Without FOLDER, N synthetic files (default 10000; every tenth with a
// picture) are written to a temporary folder first and deleted afterwards.
// The settings live in a temporary folder too: every run is a first start.
#include "app/MainAuiManager.h"
#include "app/VarlowApp.h"
#include "app/VarlowFrame.h"
#include "core/FilesCollection.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"

#include "SyntheticMp3.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + line.find(':') + 1) / 1024.0;
    return -1;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxString folder;
        int count = 10000;
        if (argc > 1)
            folder = argv[1];
        if (argc > 2)
            count = std::atoi(argv[2].utf8_str());
        const wxString temp = wxFileName::CreateTempFileName("mivolt-bench");
        wxRemoveFile(temp);
        wxMkdir(temp);
        wxSetEnv("HOME", temp);
        wxUnsetEnv("XDG_CONFIG_HOME");
        if (folder.empty()) {
            folder = temp + "/music";
            std::printf("writing %d synthetic files...\n", count);
            synthetic::generate(folder, count, 10, 16 * 1024);
        }
        std::printf("memory before the start: %.1f MiB resident\n", statusMiB("VmRSS"));
        run(folder);
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return false;
    }

private:
    void run(const wxString& folder)
    {
        Clock::time_point start = Clock::now();
        VarlowFrame* frame = VarlowApp::Start(*this);
        frame->SetSize(0, 0, 1200, 800);
        settle();
        const double shown = msSince(start);

        // What choosing the folder in the tree does.
        frame->onFolderChosen(folder, false);
        FTGrid* grid = frame->auiManager().filesTable()->m_grid;
        grid->Update();
        const double firstRows = msSince(start);
        std::printf("window shown:          %8.1f ms after the start\n", shown);
        std::printf("first drawn rows:      %8.1f ms after the start (%d files, folder load included)\n", firstRows,
                    FilesCollection::Instance()->count());
        settle();
        std::printf("memory with the folder: %.1f MiB resident, %.1f MiB at the peak\n", statusMiB("VmRSS"),
                    statusMiB("VmHWM"));

        frame->Destroy();
        for (int i = 0; i < 10; ++i)
            ProcessIdle();
        VarlowApp::Finish();
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    wxLog::SetLogLevel(wxLOG_Error);
    return wxEntry(argc, argv);
}
