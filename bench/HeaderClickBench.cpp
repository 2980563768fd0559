// A click on a column label of the file table in the program's own main
// window, as a user has it, under a real display (run it with xvfb-run): the
// default panes ("Folders", "Processor" on its "Tag" page), the folder loaded
// with its subfolders, then the "Title" label clicked with the mouse,
// alternately sorting ascending and descending, until everything the click
// caused has been done and painted. Prints the processor time (every thread
// of the process) and the wall time of each click, and of the row model's
// sort alone for comparison.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" HeaderClickBench [FOLDER] [N]
//
// Without FOLDER, N files (default 3000) in 20 album folders, with varied
// tags in four scripts and five tag forms, are written to a temporary folder
// first and deleted afterwards. The settings live in a temporary folder too:
// every run is a first start.
#include "app/MainAuiManager.h"
#include "app/VarlowApp.h"
#include "app/VarlowFrame.h"
#include "core/FilesCollection.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FTRowHeader.h"
#include "filetable/FilesTableCtrl.h"

#include "VariedMp3.h"
#include "WindowBench.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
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
// display server, and what it causes (paints, idle work) follows over some
// hundred milliseconds.
void settle()
{
    for (int i = 0; i < 30; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// Runs the program's event loop for ms, as the program runs it: it waits for
// events, and idle handlers run only after events (a loop of yields would
// cost more processor time than a click). Long enough for what the toolkit
// animates after the pointer moved over a scrolled window: scroll indicators
// fade in, and out again a second later.
void runFor(int ms)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(ms);
    loop.Run();
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        const windowbench::TempFolder temp;
        windowbench::homeIn(temp.path());
        wxString folder = argc > 1 ? wxString(argv[1]) : wxString();
        if (folder.empty())
            folder = varied::generate(temp.path() + "/music", argc > 2 ? std::atoi(argv[2].utf8_str()) : 3000, 20,
                                      16 * 1024);
        run(folder);
        return false;
    }

private:
    void run(const wxString& folder)
    {
        // At the size the program gives its first window.
        VarlowFrame* frame = VarlowApp::Start(*this);
        settle();
        // "Search in subfolders" ticked.
        frame->onFolderChosen(folder, true);
        FilesTableCtrl* table = frame->auiManager().filesTable();
        FTGrid* grid = table->m_grid;
        for (int i = 0; i < 20; ++i)
            settle();
        const wxSize size = frame->GetSize();
        std::printf("%d rows in a window of %dx%d\n", grid->GetNumberRows(), size.x, size.y);

        const int title = table->m_colHeader->current()->colMgr().visIndexOf(MP3FieldCode::Title);
        const wxRect rect = grid->CellToRect(0, title);
        const int x = grid->CalcScrolledPosition(rect.GetPosition()).x + rect.width / 2;
        const wxPoint label = grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2));
        const wxPoint cell = grid->GetGridWindow()->ClientToScreen(wxPoint(x, 3 * rect.height));
        wxUIActionSimulator sim;
        // A first click, not counted: it pays for what the load left to do.
        sim.MouseMove(label);
        settle();
        sim.MouseClick();
        runFor(2000);
        std::vector<double> times;
        const int clicks = 10;
        const int quiet = 2500;
        for (int i = 0; i < clicks; ++i) {
            // The pointer comes from the table to the label, as a user's does.
            sim.MouseMove(cell);
            runFor(quiet);
            const std::clock_t cpu = std::clock();
            const Clock::time_point wall = Clock::now();
            // Under callgrind (--instr-atstart=no) only the clicks are measured.
            CALLGRIND_START_INSTRUMENTATION;
            sim.MouseMove(label);
            runFor(300);
            sim.MouseClick();
            runFor(quiet);
            CALLGRIND_STOP_INSTRUMENTATION;
            const double used = cpuMsSince(cpu);
            times.push_back(used);
            std::printf("click %d (%s): %7.1f ms processor, %7.1f ms wall (%d ms of it waiting)%s\n", i + 1,
                        grid->IsSortOrderAscending() ? "ascending " : "descending", used, msSince(wall), quiet + 300,
                        grid->IsInSelection(0, title) ? ", the column selected" : "");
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
