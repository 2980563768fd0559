// The file table over a large folder, under a real display (run it with
// xvfb-run): loads the folder into the collection, then prints the time to
// the first drawn rows, to a full sort ascending and descending, and to a
// scroll from the top to the bottom page by page, each with the number of
// cell values the table read for it. The table is virtual: a paint reads the
// rows it draws, a sort reads one key per row.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" FileTableBench [FOLDER] [N]
//
// Without FOLDER, N synthetic files (default 10000) are written to a
// temporary folder first and deleted afterwards.
#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "filetable/FTGrid.h"
#include "filetable/FTGridSortController.h"
#include "filetable/FTGridTable.h"
#include "filetable/FTRowHeader.h"
#include "filetable/FilesTableCtrl.h"

#include "WindowBench.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Counts the values the grid asks for.
class CountingTable : public FTGridTable {
public:
    using FTGridTable::FTGridTable;
    wxString GetValue(int row, int col) override
    {
        ++reads;
        return FTGridTable::GetValue(row, col);
    }
    long reads = 0;
};

using windowbench::Clock;
using windowbench::msSince;
using windowbench::settle;

class BenchApp : public windowbench::App {
private:
    void run(const wxString& folder) override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "FileTableBench", wxPoint(0, 0), wxSize(1200, 800));
        FilesTableCtrl::Create(frame);
        FilesTableCtrl* ctrl = FilesTableCtrl::Instance();
        FTGrid* grid = ctrl->m_grid;
        frame->Show();
        settle();

        Clock::time_point start = Clock::now();
        FilesCollection::Instance()->loadFolder(folder, false);
        const int files = FilesCollection::Instance()->count();
        std::printf("files loaded into the collection: %d in %.0f ms (not the table's time)\n", files,
                    msSince(start));

        CountingTable table(ctrl->m_colHeader, ctrl->m_rowHeader);
        start = Clock::now();
        grid->resetRows();
        grid->reloadTable(&table, 0);
        grid->Update();
        const double first = msSince(start);
        const int rowsShown = grid->GetGridWindow()->GetClientSize().y / grid->GetDefaultRowSize() + 1;
        std::printf("first drawn rows:     %8.1f ms, %6ld values read (%d rows x %d columns visible)\n", first,
                    table.reads, rowsShown, grid->GetNumberCols());

        for (bool ascending : {true, false}) {
            table.reads = 0;
            start = Clock::now();
            ctrl->m_sortController->sort(MP3FieldCode::Title, ascending);
            grid->Update();
            std::printf("full sort %-10s  %8.1f ms, %6ld values read for the repaint\n",
                        ascending ? "ascending:" : "descending:", msSince(start), table.reads);
        }

        table.reads = 0;
        int ppuX = 0, ppuY = 0;
        grid->GetScrollPixelsPerUnit(&ppuX, &ppuY);
        const int pageUnits = std::max(1, grid->GetGridWindow()->GetClientSize().y / std::max(1, ppuY));
        const int totalUnits = grid->GetNumberRows() * grid->GetDefaultRowSize() / std::max(1, ppuY);
        int pages = 0;
        start = Clock::now();
        for (int y = 0; y <= totalUnits; y += pageUnits) {
            grid->Scroll(0, y);
            grid->Update();
            ++pages;
        }
        const double scroll = msSince(start);
        std::printf("scroll top to bottom: %8.1f ms, %d pages (%.2f ms a page), %ld values read\n", scroll, pages,
                    scroll / std::max(1, pages), table.reads);
        std::printf("last row visible: %s\n", grid->IsVisible(grid->GetNumberRows() - 1, 0, false) ? "yes" : "no");

        grid->SetTable(nullptr);
        grid->reloadTable(ctrl->m_table, 0);
        FilesTableCtrl::Destroy();
        frame->Destroy();
        settle();
        TagModeHolder::Destroy();
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
