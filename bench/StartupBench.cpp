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
#include "app/ProcessHeap.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"

#include "WindowBench.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using windowbench::Clock;
using windowbench::msSince;
using windowbench::settle;

using windowbench::statusMiB;

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        const windowbench::TempFolder temp;
        windowbench::homeIn(temp.path());
        const wxString folder = windowbench::commandLineFolder(*this, temp.path(), 10000);
        std::printf("memory before the start: %.1f MiB resident\n", statusMiB("VmRSS"));
        run(folder);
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

        // What choosing the folder in the tree does, up to the first paint
        // of the cells' window with rows in the table (under GTK 3 that
        // paint comes with the display's next frame, not from Update).
        FTGrid* grid = frame->auiManager().filesTable()->m_grid;
        bool drawn = false;
        const auto onPaint = [&](wxPaintEvent& event) {
            drawn = drawn || grid->GetNumberRows() > 0;
            event.Skip();
        };
        grid->GetGridWindow()->Bind(wxEVT_PAINT, onPaint);
        frame->onFolderChosen(folder, false);
        grid->Update();
        const Clock::time_point loaded = Clock::now();
        while (!drawn && Clock::now() - loaded < std::chrono::seconds(10))
            wxTheApp->Yield(true);
        grid->GetGridWindow()->Unbind(wxEVT_PAINT, onPaint);
        const double firstRows = msSince(start);
        if (!drawn)
            std::printf("the rows were not drawn within 10 s of the load\n");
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
    // The heap as the program has it.
    ProcessHeap::SetUp();
    wxLog::SetLogLevel(wxLOG_Error);
    return wxEntry(argc, argv);
}
