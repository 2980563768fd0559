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

#include "SyntheticMp3.h"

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

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetLogLevel(wxLOG_Error);
        wxInitAllImageHandlers();
        wxString folder;
        int count = 10000;
        if (argc > 1)
            folder = argv[1];
        if (argc > 2)
            count = std::atoi(argv[2].utf8_str());
        const wxString temp = wxFileName::CreateTempFileName("mivolt-bench");
        wxRemoveFile(temp);
        wxMkdir(temp);
        if (folder.empty()) {
            folder = temp + "/music";
            wxMkdir(folder);
            std::printf("writing %d synthetic files...\n", count);
            synthetic::generate(folder, count, 10, 16 * 1024);
        }
        ConfigEx::Create();
        wxConfigBase* previous = wxConfigBase::Set(new SettingsConfig(temp + "/Mivolt.conf"));
        run(folder);
        delete wxConfigBase::Set(previous);
        ConfigEx::Destroy();
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return false;
    }

private:
    void run(const wxString& folder)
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
