// The pattern pages over a large folder, under a real display (run it with
// xvfb-run): the time a keystroke in the pattern box takes to refresh the
// preview of the current file (Rename files and Tags by filenames), and the
// time of Apply over every file, of its undo and of its redo, for both pages.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" PatternPagesBench [N]
//
// N synthetic files (default 10000) are written to a temporary folder first
// and deleted afterwards.
#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "core/CommandFolder.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "filetable/FilesTableCtrl.h"
#include "panels/FileProcessorCtrl.h"
#include "panels/FillTagCtrl.h"
#include "panels/RenameCtrl.h"

#include "WindowBench.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/aui/auibook.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using windowbench::Clock;
using windowbench::msSince;
using windowbench::settle;

// Types the pattern one character at a time, each keystroke's preview drawn;
// the mean time of a keystroke.
double typeMs(PatternPage* page, const wxString& pattern, int rounds)
{
    int keystrokes = 0;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (size_t n = 1; n <= pattern.length(); ++n) {
            page->patternCombo()->SetValue(pattern.Left(n));
            page->panel()->Update();
            ++keystrokes;
        }
    }
    return msSince(start) / keystrokes;
}

void applyUndoRedo(const char* what, PatternPage* page)
{
    UndoHistory* history = UndoHistory::Instance();
    Clock::time_point start = Clock::now();
    page->apply();
    const double apply = msSince(start);
    start = Clock::now();
    history->undo();
    const double undo = msSince(start);
    start = Clock::now();
    history->redo();
    const double redo = msSince(start);
    std::printf("%-18s apply %8.1f ms, undo %8.1f ms, redo %8.1f ms\n", what, apply, undo, redo);
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetLogLevel(wxLOG_Error);
        wxInitAllImageHandlers();
        int count = 10000;
        if (argc > 1)
            count = std::atoi(argv[1].utf8_str());
        // Only N: the pages rename the files, never a folder of the user's.
        const windowbench::TempFolder temp;
        const wxString folder = windowbench::writeSynthetic(temp.path(), count, 0);
        const windowbench::OwnSettings settings(temp.path());
        run(folder);
        return false;
    }

private:
    void run(const wxString& folder)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "PatternPagesBench", wxPoint(0, 0), wxSize(800, 600));
        FilesTableCtrl::Create(frame);
        frame->Show();
        auto* pane = new wxFrame(nullptr, wxID_ANY, "Processor", wxPoint(800, 0), wxSize(400, 700));
        auto* processor = new FileProcessorCtrl(pane);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(processor->notebook(), 1, wxEXPAND);
        pane->SetSizer(sizer);
        pane->Show();
        settle();

        Clock::time_point start = Clock::now();
        CommandFillCollection(folder, false).execute();
        const int files = FilesCollection::Instance()->count();
        std::printf("files loaded: %d in %.0f ms (not the pages' time)\n", files, msSince(start));
        FilesChanger::Instance()->setCurrentFile(files / 2);
        settle();

        RenameCtrl* rename = processor->renameCtrl();
        FillTagCtrl* fill = processor->fillTagCtrl();
        processor->showPage(FileProcessorCtrl::RenamePageId);
        settle();
        std::printf("rename preview, a keystroke:   %6.2f ms (\"%s\")\n",
                    typeMs(rename, "%A - %T - %L (%Y)", 20), "%A - %T - %L (%Y)");
        processor->showPage(FileProcessorCtrl::FillTagPageId);
        settle();
        std::printf("fill preview, a keystroke:     %6.2f ms (\"%s\")\n", typeMs(fill, "track%R", 50),
                    "track%R");

        rename->spaceCheck()->SetValue(false);
        rename->patternCombo()->SetValue("%A - %T");
        applyUndoRedo("rename all files:", rename);
        fill->overwriteCheck()->SetValue(false);
        fill->patternCombo()->SetValue("%A - %T");
        applyUndoRedo("fill all files:", fill);
        std::printf("first file now: %s\n", FilesChanger::Instance()->get(0, MP3FieldCode::Filename).utf8_str().data());

        UndoHistory::Instance()->clear();
        delete processor;
        pane->Destroy();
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
