// The Editor page's Apply over a large folder, under a real display (run it
// with xvfb-run): every row of the file table is selected, the page sets
// Album and Year and empties Comment, and the time of Apply (the task over
// every selected file, as one undo step), of its undo and of its redo is
// printed with the undo history's memory estimate.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" EditorApplyBench [FOLDER] [N]
//
// Without FOLDER, N synthetic files (default 10000) are written to a
// temporary folder first and deleted afterwards.
#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"
#include "panels/EditorPropertyGrid.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagEditorWindow.h"
#include "tags/MP3File.h"

#include "WindowBench.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using windowbench::Clock;
using windowbench::msSince;
using windowbench::settle;

class BenchApp : public windowbench::App {
private:
    void run(const wxString& folder) override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "EditorApplyBench", wxPoint(0, 0), wxSize(1200, 800));
        FilesTableCtrl::Create(frame);
        FTGrid* grid = FilesTableCtrl::Instance()->m_grid;
        auto* pageFrame = new wxFrame(nullptr, wxID_ANY, "Editor", wxPoint(0, 0), wxSize(300, 700));
        auto* page = new TagEditorCtrl(pageFrame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page->window(), wxSizerFlags(1).Expand());
        pageFrame->SetSizer(sizer);
        frame->Show();
        pageFrame->Show();
        settle();

        FilesCollection::Instance()->loadFolder(folder, false);
        grid->resetRows();
        grid->reloadTable(FilesTableCtrl::Instance()->m_table, 0);
        const int files = FilesCollection::Instance()->count();
        grid->SelectAll();
        FilesChanger::Instance()->setCurrentFile(0);
        settle();

        EditorPropertyGrid* pg = page->grid();
        pg->changeAsUser(pg->GetPropertyByName("Album"), "Bench album");
        pg->changeAsUser(pg->GetPropertyByName("Year"), "2024");
        pg->GetPropertyByName("Comment")->SetModifiedStatus(true);

        UndoHistory* history = UndoHistory::Instance();
        Clock::time_point start = Clock::now();
        page->apply();
        const double apply = msSince(start);
        settle();
        std::printf("Apply (Album, Year, empty Comment) over %d selected files: %8.1f ms, %zu undo entry, "
                    "history %.1f MB\n",
                    files, apply, history->count(), history->usedMemSize() / 1048576.0);
        start = Clock::now();
        history->undo();
        std::printf("undo:  %8.1f ms\n", msSince(start));
        start = Clock::now();
        history->redo();
        std::printf("redo:  %8.1f ms\n", msSince(start));
        const MP3File* last = FilesChanger::Instance()->file(files - 1);
        std::printf("last file's album: %s\n", last ? last->getField(MP3FieldCode::Album).utf8_str().data() : "-");

        delete page;
        pageFrame->Destroy();
        FilesTableCtrl::Destroy();
        frame->Destroy();
        settle();
        UndoHistory::Destroy();
        TagModeHolder::Destroy();
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
