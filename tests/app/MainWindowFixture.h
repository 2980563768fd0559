#pragma once

// The real main window, started as the program starts it (VarlowApp::Start),
// with a settings folder of its own, small MP3 files in a folder, and the
// desktop and the dialogs of the editing core replaced by recorders.

#include "app/DirTreeCtrl.h"
#include "app/FindReplaceDialog.h"
#include "app/MainAuiManager.h"
#include "app/MenuIds.h"
#include "app/ProcessorPanes.h"
#include "app/VarlowApp.h"
#include "app/VarlowFrame.h"
#include "core/CommandDialogs.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Launcher.h"
#include "core/ProcessorPages.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "core/ViewCharsetHolder.h"
#include "filetable/FTColHeaderStaticArray.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FilesTableCtrl.h"

#include "Mp3Builder.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// The fixture's names stay in their own namespace: other test folders have
// helpers of the same names.
namespace mainwindow {

// Records what would be started instead of starting it.
class RecordingLauncher : public Launcher {
public:
    std::vector<wxString> started;

public:
    OpenCommand openCommand(const wxString&, const wxString&) const override { return OpenCommand(); }
    bool start(const wxArrayString& argv) override
    {
        started.push_back(argv.empty() ? wxString() : argv.Last());
        return true;
    }
    bool openDefault(const wxString& path) override
    {
        started.push_back(path);
        return true;
    }
    bool openBrowser(const wxString& url) override
    {
        started.push_back(url);
        return true;
    }
};

// The dialogs of the editing core, answered "Cancel" and counted.
class RecordingDialogs : public CommandDialogs {
public:
    bool askPlaylist(PlaylistChoices&) override
    {
        ++playlistQuestions;
        return false;
    }
    void showAbout(const AboutInfo&) override { ++aboutBoxes; }
    void showAlbumLookup(SelFnums&) override { ++albumLookups; }
    bool chooseArtFiles(const wxString&, TagMode, ArtFiles&) override
    {
        ++artFileQuestions;
        return false;
    }
    bool chooseDirectory(const wxString&, const wxString&, wxString& path) override
    {
        ++folderQuestions;
        path = folderAnswer;
        return !folderAnswer.empty();
    }
    bool chooseLyricsFile(const wxString&, const wxString&, const wxString&, bool, wxString&) override
    {
        ++lyricsFileQuestions;
        return false;
    }

    int artFileQuestions = 0;
    int folderQuestions = 0;
    int lyricsFileQuestions = 0;
    wxString folderAnswer;
    int playlistQuestions = 0;
    int aboutBoxes = 0;
    int albumLookups = 0;
};

// The tag panels as the main window needs them: plain panels for the panes,
// and the pages as the commands see them.
class TestTagPanels : public ProcessorPanes, public ProcessorPages {
public:
    TestTagPanels()
        : m_previousPanes(ProcessorPanes::SetInstance(this))
        , m_previousPages(ProcessorPages::SetInstance(this))
    {
        for (int id : {TagPageId, EditorPageId, RenamePageId, FillTagPageId})
            addPage(id);
    }
    ~TestTagPanels() override
    {
        ProcessorPanes::SetInstance(m_previousPanes);
        ProcessorPages::SetInstance(m_previousPages);
    }

    wxWindow* createProcessor(wxWindow* parent) override
    {
        return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(220, 300));
    }
    void destroyProcessor() override {}
    bool hasEditFocus() const override { return false; }
    void editCommand(wxCommandEvent&) override {}
    wxWindow* createTagPane(const wxString& name, wxWindow* parent) override
    {
        return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(150, 200), wxTAB_TRAVERSAL, name);
    }
    void destroyTagPane(wxWindow* pane) override { pane->Destroy(); }
    wxWindow* createPromptPane(wxWindow* parent) override { return new wxPanel(parent); }
    void destroyPromptPane() override {}

    // The pane has only these pages from now on.
    void setPages(std::initializer_list<int> ids)
    {
        for (int id : {TagPageId, EditorPageId, RenamePageId, FillTagPageId})
            removePage(id);
        for (int id : ids)
            addPage(id);
    }

    int activePage() const override { return m_page; }
    void showPage(int id) override { m_page = id - TagPageId; }
    void applyPage(int) override {}

private:
    ProcessorPanes* m_previousPanes;
    ProcessorPages* m_previousPages;
    int m_page = 0;
};

struct TrackSpec {
    std::string name;
    std::string title;
    std::string artist;
    std::string track;
};

class MainWindowTest : public ::testing::Test {
public:
    MainWindowTest()
    {
        home = dir.path("home");
        wxMkdir(wxString::FromUTF8(home));
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        resetSingletons();
        ResetColumnSets();
        start();
    }
    ~MainWindowTest() override
    {
        destroyFrame();
        VarlowApp::Finish();
        CommandDialogs::SetInstance(nullptr);
        Launcher::SetInstance(nullptr);
        wxTheApp->SetAppName("MivoltTests");
        resetSingletons();
        ResetColumnSets();
        ViewCharsetHolder::Instance()->setCharset(wxString());
        ViewCharsetHolder::Destroy();
    }

    void start()
    {
        frame = VarlowApp::Start(*wxTheApp);
        // Over the frame's own: nothing is started on the test machine and
        // no dialog waits for an answer.
        Launcher::SetInstance(&launcher);
        CommandDialogs::SetInstance(&dialogs);
        frame->SetSize(0, 0, 1200, 800);
        testutil::settleEvents();
    }

    // As the framework does after a close: the frame goes in idle time.
    void destroyFrame()
    {
        if (!frame)
            return;
        wxWeakRef<wxFrame> alive(frame);
        if (!frame->IsBeingDeleted())
            frame->Destroy();
        for (int i = 0; i < 50 && alive; ++i)
            wxTheApp->ProcessIdle();
        frame = nullptr;
    }

    // Closed: destroyed, or waiting for idle time to be.
    bool closed() const { return frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame); }

    static void resetSingletons()
    {
        UndoHistory::Destroy();
        FilesChanger::Destroy();
        CurrentFileHub::Destroy();
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }

    static fixture::Bytes audio() { return fixture::mpegFrames(fixture::FrameSpec{}, 6); }
    static fixture::Bytes mp3(const TrackSpec& spec)
    {
        fixture::Id3v2Spec tag;
        if (!spec.title.empty())
            tag.frames.push_back(fixture::textFrame("TIT2", spec.title));
        if (!spec.artist.empty())
            tag.frames.push_back(fixture::textFrame("TPE1", spec.artist));
        if (!spec.track.empty())
            tag.frames.push_back(fixture::textFrame("TRCK", spec.track));
        tag.padding = 64;
        return fixture::concat({fixture::id3v2Tag(tag), audio()});
    }

    // Writes the files into a folder of their own (made once per name).
    std::string writeFolder(const std::string& name, const std::vector<TrackSpec>& tracks)
    {
        const std::string path = dir.path(name);
        wxMkdir(wxString::FromUTF8(path));
        for (const TrackSpec& t : tracks)
            fixture::writeFile(path + "/" + t.name, mp3(t));
        return path;
    }
    std::vector<TrackSpec> three() const
    {
        return {{"a.mp3", "delta", "Zed", "3"}, {"b.mp3", "alpha", "Ann", "5"}, {"c.mp3", "echo", "Bob", "1"}};
    }
    // What choosing a folder in the folder tree does.
    void open(const std::string& path)
    {
        frame->onFolderChosen(wxString::FromUTF8(path), false);
        testutil::settleEvents();
    }

    // A folder typed into the folder tree's path box and opened by its button.
    void chooseInTree(const std::string& path)
    {
        DirTreeCtrl* tree = frame->auiManager().dirTree();
        auto* box = wxDynamicCast(tree->panel()->FindWindow(DirTreeCtrl::IdPathBox), wxComboBox);
        ASSERT_NE(box, nullptr);
        box->SetValue(wxString::FromUTF8(path));
        wxWindow* button = tree->panel()->FindWindow(DirTreeCtrl::IdOpen);
        wxCommandEvent click(wxEVT_BUTTON, DirTreeCtrl::IdOpen);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        testutil::settleEvents();
    }

    FilesTableCtrl* table() const { return frame->auiManager().filesTable(); }
    FTGrid* grid() const { return table()->m_grid; }
    int col(int code) const { return table()->m_colHeader->current()->colMgr().visIndexOf(code); }
    wxString value(int fnum, int code) const { return FilesChanger::Instance()->get(fnum, code); }
    // A field changed through the write path, with its signal.
    void edit(int fnum, int code, const wxString& text)
    {
        FilesChanger* changer = FilesChanger::Instance();
        ASSERT_TRUE(changer->writeValue(fnum, code, text, TagModeHolder::Instance()->mode(), FilesChanger::Expansion::Pattern));
        changer->fieldChanged(fnum, code);
    }

    // A menu or tool command as the menu bar or the toolbar sends it.
    void command(int id, int checked = -1)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        if (checked >= 0)
            event.SetInt(checked);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
    }
    void updateUi()
    {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        frame->GetMenuBar()->UpdateMenus();
    }
    bool menuEnabled(int id) { return frame->GetMenuBar()->IsEnabled(id); }
    bool toolEnabled(int id) { return frame->GetToolBar()->GetToolEnabled(id); }

    fixture::TempDir dir;
    std::string home;
    RecordingLauncher launcher;
    RecordingDialogs dialogs;
    TestTagPanels panels;
    VarlowFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

} // namespace mainwindow

using mainwindow::MainWindowTest;
