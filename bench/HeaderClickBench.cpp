// A click on a column label of the file table in the main window, under a
// real display (run it with xvfb-run): the folder is loaded as the program
// loads it, then the "Title" label is clicked with the mouse, alternately
// sorting ascending and descending, until everything the click caused has
// been painted. Prints the processor time and the wall time of each click,
// and of the row model's sort alone for comparison.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" HeaderClickBench [FOLDER] [N]
//
// Without FOLDER, N synthetic files (default 3020) are written to a
// temporary folder first and deleted afterwards. The settings live in a
// temporary folder too: every run is a first start.
#include "app/MainAuiManager.h"
#include "app/VarlowApp.h"
#include "app/VarlowFrame.h"
#include "core/FilesCollection.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FTRowHeader.h"
#include "filetable/FilesTableCtrl.h"

#include "WindowBench.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using windowbench::Clock;
using windowbench::msSince;

double cpuMsSince(std::clock_t start)
{
    return 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Longer than the shared settle: the simulated click arrives through the
// display server, so the events it causes come in over some milliseconds.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        const windowbench::TempFolder temp;
        windowbench::homeIn(temp.path());
        run(windowbench::commandLineFolder(*this, temp.path(), 3020));
        return false;
    }

private:
    void run(const wxString& folder)
    {
        VarlowFrame* frame = VarlowApp::Start(*this);
        frame->SetSize(0, 0, 1200, 800);
        settle();
        frame->onFolderChosen(folder, false);
        FilesTableCtrl* table = frame->auiManager().filesTable();
        FTGrid* grid = table->m_grid;
        for (int i = 0; i < 20; ++i)
            settle();
        std::printf("%d rows\n", grid->GetNumberRows());

        const int title = table->m_colHeader->current()->colMgr().visIndexOf(MP3FieldCode::Title);
        const wxRect rect = grid->CellToRect(0, title);
        const wxPoint label = grid->GetGridColLabelWindow()->ClientToScreen(
            wxPoint(grid->CalcScrolledPosition(rect.GetPosition()).x + rect.width / 2, grid->GetColLabelSize() / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(label);
        settle();
        // A first click, not counted: it pays for what the load left to do.
        sim.MouseClick();
        settle();
        std::vector<double> times;
        const int clicks = 10;
        for (int i = 0; i < clicks; ++i) {
            const std::clock_t cpu = std::clock();
            const Clock::time_point wall = Clock::now();
            // Under callgrind (--instr-atstart=no) only the clicks are measured.
            CALLGRIND_START_INSTRUMENTATION;
            sim.MouseClick();
            settle();
            CALLGRIND_STOP_INSTRUMENTATION;
            const double used = cpuMsSince(cpu);
            times.push_back(used);
            std::printf("click %d (%s): %7.1f ms processor, %7.1f ms wall (50 ms of it waiting for events)\n", i + 1,
                        grid->IsSortOrderAscending() ? "ascending " : "descending", used, msSince(wall));
        }
        std::sort(times.begin(), times.end());
        std::printf("processor time of a click: median %.1f ms, most %.1f ms\n", times[times.size() / 2],
                    times.back());

        const std::clock_t cpu = std::clock();
        for (int i = 0; i < clicks; ++i)
            table->m_rowHeader->sort(MP3FieldCode::Title, i % 2 == 0);
        std::printf("the row model's sort alone: %.1f ms processor a sort\n", cpuMsSince(cpu) / clicks);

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
