// Moving the file table's cursor through a large folder with the picture
// panel and a tag view shown, under a real display (run it with xvfb-run):
// every step makes the next file current, the tag view fills its grid, and the
// panel reads, decodes and scales that file's pictures (read on demand from
// the file, not held after). Prints the time a
// step takes (mean, median, 95th percentile, worst) and the heap before and
// after the walk, which shows whether looking at pictures keeps them.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" PicturePanelBench [FOLDER] [N] [--side S]
//
// Without FOLDER, N files (default 10000) are written to a temporary folder
// first, each with an S x S JPEG front cover (default 600) and a little audio,
// and deleted afterwards; a FOLDER without MP3 files is filled the same way
// and kept.
#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "app/WxImageDecoder.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"
#include "panels/CoverListCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "panels/TagPropertiesWindow.h"
#include "panels/wxThumbnailCtrl.h"

#include "SyntheticMp3.h"
#include "WindowBench.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using windowbench::Clock;
using windowbench::msSince;
using windowbench::settle;

using windowbench::statusMiB;

// A photo-like JPEG: gradients with some noise, so that it does not shrink
// to nothing.
synthetic::Bytes jpeg(int side, std::mt19937& rng)
{
    wxImage image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.SetRGB(x, y, (x * 255 / side + rng() % 40) & 0xFF, (y * 255 / side + rng() % 40) & 0xFF,
                         ((x + y) * 127 / side + rng() % 40) & 0xFF);
    image.SetOption(wxIMAGE_OPTION_QUALITY, 85);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_JPEG);
    synthetic::Bytes bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::uint64_t generate(const wxString& folder, int count, int side)
{
    std::mt19937 rng(7);
    // A few different pictures, so that no cache of one picture helps.
    std::vector<synthetic::Bytes> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(jpeg(side, rng));
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        synthetic::Bytes frames = synthetic::frame("TIT2", synthetic::textBody("Title " + std::to_string(i)), 3);
        synthetic::Bytes apic{0};
        synthetic::append(apic, synthetic::text("image/jpeg"));
        apic.push_back(0);
        apic.push_back(3);
        synthetic::append(apic, synthetic::text("front"));
        apic.push_back(0);
        synthetic::append(apic, pictures[std::size_t(i) % pictures.size()]);
        synthetic::append(frames, synthetic::frame("APIC", apic, 3));
        total += synthetic::writeFile(folder, i, synthetic::tag(3, frames, 512), 16 * 1024);
    }
    return total;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetLogLevel(wxLOG_Error);
        wxInitAllImageHandlers();
        WxImageDecoder::Install();
        wxString folder;
        int count = 10000;
        int side = 600;
        std::vector<wxString> plain;
        for (int i = 1; i < argc; ++i) {
            if (argv[i] == "--side" && i + 1 < argc)
                side = std::max(16, std::atoi(argv[++i].utf8_str()));
            else
                plain.push_back(argv[i]);
        }
        if (!plain.empty())
            folder = plain[0];
        if (plain.size() > 1)
            count = std::atoi(plain[1].utf8_str());
        const windowbench::TempFolder temp;
        if (folder.empty())
            folder = temp.path() + "/music";
        if (synthetic::mp3Files(folder).empty()) {
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            std::printf("writing %d files with a %dx%d JPEG each...\n", count, side, side);
            const std::uint64_t bytes = generate(folder, count, side);
            std::printf("written: %.1f MB\n", bytes / 1e6);
        }
        const windowbench::OwnSettings settings(temp.path());
        run(folder);
        return false;
    }

private:
    void run(const wxString& folder)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "PicturePanelBench", wxPoint(0, 0), wxSize(1200, 800));
        FilesTableCtrl::Create(frame);
        FilesTableCtrl* ctrl = FilesTableCtrl::Instance();
        FTGrid* grid = ctrl->m_grid;
        auto* panel = new CoverListCtrl(frame, "Tag/Cover");
        auto view = std::make_unique<TagPropertiesCtrl>(frame, CurrentTag, "Tag");
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(grid, 1, wxEXPAND);
        sizer->Add(view->window(), 0, wxEXPAND);
        sizer->Add(panel, 0, wxEXPAND);
        view->window()->SetMinSize(wxSize(300, 700));
        panel->SetMinSize(wxSize(450, 700));
        frame->SetSizer(sizer);
        frame->Layout();
        frame->Show();
        settle();

        Clock::time_point start = Clock::now();
        FilesCollection::Instance()->loadFolder(folder, false);
        const int files = FilesCollection::Instance()->count();
        std::printf("files loaded: %d in %.0f ms\n", files, msSince(start));
        grid->resetRows();
        grid->reloadTable(0);
        grid->SetGridCursor(0, 0);
        settle();

        const std::size_t heapBefore = synthetic::heapInUse();
        std::vector<double> steps;
        steps.reserve(std::size_t(files));
        double moving = 0, table = 0, pictures = 0;
        int shown = 0;
        start = Clock::now();
        for (int row = 1; row < files; ++row) {
            const Clock::time_point step = Clock::now();
            grid->MoveCursorDown(false); // the panel reads the new file's pictures
            const double moved = msSince(step);
            grid->Update();
            const double drawn = msSince(step);
            view->window()->Update();
            panel->Update();
            steps.push_back(msSince(step));
            moving += moved;
            table += drawn - moved;
            pictures += steps.back() - drawn;
            shown += panel->thumbnails()->GetCount();
        }
        const double total = msSince(start);
        const std::size_t heapAfter = synthetic::heapInUse();
        std::sort(steps.begin(), steps.end());
        const auto at = [&](double q) { return steps.empty() ? 0.0 : steps[std::size_t(q * (steps.size() - 1))]; };
        double sum = 0;
        for (double s : steps)
            sum += s;
        std::printf("%zu steps in %.1f s, %d thumbnails made; a step: mean %.2f ms, median %.2f ms, 95%% %.2f ms, "
                    "worst %.2f ms\n",
                    steps.size(), total / 1000, shown, sum / std::max<std::size_t>(1, steps.size()), at(0.5),
                    at(0.95), steps.empty() ? 0.0 : steps.back());
        const double n = double(std::max<std::size_t>(1, steps.size()));
        std::printf("of a step on average: %.2f ms moving the cursor (the tag view filled, the pictures read, decoded "
                    "and scaled), "
                    "%.2f ms drawing the table, %.2f ms drawing the tag view and the thumbnails\n",
                    moving / n, table / n, pictures / n);
        std::printf("heap in use: %.1f MB before the walk, %.1f MB after (%+.1f MB)\n", heapBefore / 1e6,
                    heapAfter / 1e6, (double(heapAfter) - double(heapBefore)) / 1e6);
        std::printf("memory: %.1f MiB resident after the walk, %.1f MiB at the peak\n", statusMiB("VmRSS"),
                    statusMiB("VmHWM"));
        std::printf("current file at the end: %d of %d\n", CurrentFileHub::Instance()->fnum() + 1, files);

        // The views alone: the current file moved by the write path's own
        // call, no table drawn.
        FilesChanger* changer = FilesChanger::Instance();
        double fill = 0, draw = 0;
        for (int fnum = 0; fnum < files; ++fnum) {
            const Clock::time_point step = Clock::now();
            changer->setCurrentFile(fnum);
            const double filled = msSince(step);
            panel->Update();
            fill += filled;
            draw += msSince(step) - filled;
        }
        std::printf("the views alone, a file on average: %.2f ms filling the tag view and reading, decoding and "
                    "scaling the pictures, %.2f ms drawing the thumbnails\n",
                    fill / std::max(1, files), draw / std::max(1, files));

        view.reset();
        FilesTableCtrl::Destroy();
        frame->Destroy();
        settle();
        FilesChanger::Destroy();
        CurrentFileHub::Destroy();
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
