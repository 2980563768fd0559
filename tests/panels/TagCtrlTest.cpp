// The tag page: six views chosen by the tools of its toolbar, the view kept
// per instance across runs, and the edit commands handed to the view that
// holds the focus.
#include "../app/ClipboardText.h"
#include "app/MenuIds.h"
#include "app/SettingsConfig.h"
#include "core/FilesCollection.h"
#include "core/UndoHistory.h"
#include "panels/CoverListCtrl.h"
#include "panels/LyricsCtrl.h"
#include "panels/TagCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "panels/TagPropertiesWindow.h"
#include "panels/TagPropertyGrid.h"

#include "../app/ScreenGrab.h"
#include "../core/EditingFixture.h"
#include "FreshProcess.h"
#include "ScopedGlobalConfig.h"

#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

namespace {

const int FirstTool = ID_Menu_ViewCurrentTag;

class TagCtrlTest : public EditingTest {
protected:
    TagCtrlTest() : config(new SettingsConfig(wxString::FromUTF8(configPath())))
    {
        fixture::Id3v1Spec v1;
        v1.title = "Old title";
        put("a.mp3", mp3({fixture::textFrame("TIT2", "Title two"), fixture::textFrame("TPE1", "Artist two")}, &v1));
        put("b.mp3", mp3({fixture::textFrame("TIT2", "Second")}));
        load(GeneralTag);
        frame = new wxFrame(nullptr, wxID_ANY, "Tag page", wxPoint(0, 0), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        outside = new wxTextCtrl(frame, wxID_ANY, "outside");
        frame->GetSizer()->Add(outside, 0, wxALL, 4);
        frame->Show();
        testutil::settleEvents();
    }
    ~TagCtrlTest() override
    {
        dropPages();
        frame->Destroy();
        testutil::settleEvents();
    }
    std::string configPath() { return dir.path("Mivolt.conf"); }

    TagCtrl* page(const wxString& name)
    {
        pages.push_back(std::make_unique<TagCtrl>(name, frame));
        frame->GetSizer()->Add(pages.back()->panel(), wxSizerFlags(1).Expand());
        frame->Layout();
        testutil::settleEvents();
        return pages.back().get();
    }
    // As at the program's end: the pages keep their settings, then their
    // panels go with the window that holds them.
    void dropPages()
    {
        for (auto& p : pages) {
            wxWindow* panel = p->panel();
            p.reset();
            frame->GetSizer()->Detach(panel);
            panel->Destroy();
        }
        pages.clear();
        testutil::settleEvents();
    }

    // A real click on a tool of the page's toolbar.
    void clickTool(TagCtrl* p, int id)
    {
        const wxRect rect = p->toolbar()->GetToolRect(id);
        ASSERT_FALSE(rect.IsEmpty()) << id;
        sim.MouseMove(p->toolbar()->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }
    // The view each window shows: exactly the one of index, with its tool on.
    static void expectShown(TagCtrl* p, int index)
    {
        EXPECT_EQ(p->view(), index);
        for (int i = 0; i < TagCtrl::ViewCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(p->viewWindow(i)->IsShown(), i == index);
            EXPECT_EQ(p->toolbar()->GetToolToggled(FirstTool + i), i == index);
        }
    }
    static wxPGProperty* row(TagPropertiesCtrl* view, const char* name)
    {
        return view->grid()->GetPropertyByName(name);
    }
    static void edit(TagCtrl* p, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        p->processCommand(event);
        testutil::settleEvents();
    }

    ScopedGlobalConfig config;
    wxFrame* frame = nullptr;
    wxTextCtrl* outside = nullptr;
    std::vector<std::unique_ptr<TagCtrl>> pages;
    wxUIActionSimulator sim;
};

} // namespace

// A first start shows the current-tag grid with its tool on; each tool shows
// its view alone; the views are the ones of the page's table, named after
// the page.
TEST_F(TagCtrlTest, ToolsShowTheirViewsOneAtATime)
{
    TagCtrl* p = page("Tag1");
    expectShown(p, TagCtrl::CurrentView);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TagMode modes[] = {CurrentTag, GeneralTag, Id3v1Tag, Id3v2Tag};
        const char* const names[] = {"Tag1/Cur", "Tag1/Com", "Tag1/id3v1", "Tag1/id3v2"};
        EXPECT_EQ(p->tagView(i)->mode(), modes[i]);
        EXPECT_EQ(p->tagView(i)->name(), names[i]);
        EXPECT_EQ(p->viewWindow(i), p->tagView(i)->window());
    }
    EXPECT_EQ(p->viewWindow(TagCtrl::ArtView), p->coverList());
    EXPECT_EQ(p->coverList()->instanceName(), "Tag1/Cover");
    EXPECT_EQ(p->lyricsView()->instanceName(), "Tag1/Lyrics");
    EXPECT_EQ(p->viewWindow(TagCtrl::LyricsView), p->lyricsView());
    const char* const labels[] = {"Current tag", "General tag", "ID3v1 tag", "ID3v2 tag", "Art", "Lyrics"};
    for (int i = 0; i < TagCtrl::ViewCount; ++i) {
        wxAuiToolBarItem* tool = p->toolbar()->FindTool(FirstTool + i);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetLabel(), labels[i]);
        EXPECT_EQ(tool->GetShortHelp(), labels[i]);
        EXPECT_EQ(tool->GetKind(), wxITEM_RADIO);
        EXPECT_TRUE(tool->GetBitmapBundle().IsOk()) << labels[i];
    }

    changer->setCurrentFile(0);
    for (int index : {TagCtrl::Id3v2View, TagCtrl::ArtView, TagCtrl::LyricsView, TagCtrl::Id3v1View,
                      TagCtrl::GeneralView, TagCtrl::CurrentView}) {
        SCOPED_TRACE(index);
        clickTool(p, FirstTool + index);
        expectShown(p, index);
        // The view shown fills the page below the toolbar.
        EXPECT_GT(p->viewWindow(index)->GetSize().GetHeight(), 300);
    }
    clickTool(p, FirstTool + TagCtrl::Id3v2View);
    EXPECT_EQ(row(p->tagView(TagCtrl::Id3v2View), "Title")->GetValueAsString(), "Title two");
    // The tool of the view shown changes nothing, not even the layout.
    wxWindow* shown = p->viewWindow(TagCtrl::Id3v2View);
    shown->SetSize(wxSize(251, 333));
    clickTool(p, FirstTool + TagCtrl::Id3v2View);
    expectShown(p, TagCtrl::Id3v2View);
    EXPECT_EQ(shown->GetSize(), wxSize(251, 333));
    // A command of another identifier is not the page's.
    wxCommandEvent other(wxEVT_TOOL, ID_Menu_PlayFiles);
    p->switchView(other);
    expectShown(p, TagCtrl::Id3v2View);
}

// The page makes a view when it is first shown: until then only the view
// shown exists, and a view made after a file became current shows that file.
TEST_F(TagCtrlTest, ViewsMadeWhenFirstShownShowTheCurrentFile)
{
    TagCtrl* p = page("Tag1");
    for (int i = 0; i < TagCtrl::ViewCount; ++i)
        EXPECT_EQ(p->hasView(i), i == TagCtrl::CurrentView) << i;
    changer->setCurrentFile(0);
    clickTool(p, FirstTool + TagCtrl::Id3v1View);
    EXPECT_TRUE(p->hasView(TagCtrl::Id3v1View));
    EXPECT_FALSE(p->hasView(TagCtrl::GeneralView));
    wxPGProperty* title = row(p->tagView(TagCtrl::Id3v1View), "Title");
    EXPECT_EQ(title->GetValueAsString(), "Old title");
    EXPECT_TRUE(title->IsEnabled());
    clickTool(p, FirstTool + TagCtrl::ArtView);
    EXPECT_EQ(p->coverList()->file(), FilesCollection::Instance()->file(0));
    expectShown(p, TagCtrl::ArtView);
    EXPECT_GT(p->viewWindow(TagCtrl::ArtView)->GetSize().GetHeight(), 300);
}

// Each instance keeps its own view under its own name; what the settings
// hold and names no view shows the current tag; a fresh process reads what
// was kept.
TEST_F(TagCtrlTest, EachInstanceKeepsItsViewAcrossRuns)
{
    TagCtrl* first = page("Tag1");
    TagCtrl* second = page("Tag 2");
    clickTool(first, FirstTool + TagCtrl::LyricsView);
    clickTool(second, FirstTool + TagCtrl::ArtView);
    expectShown(first, TagCtrl::LyricsView);
    expectShown(second, TagCtrl::ArtView);
    dropPages();
    EXPECT_EQ(config.get()->ReadLong("/TC/Tag1/st", -1), long(TagCtrl::LyricsView));
    EXPECT_EQ(config.get()->ReadLong("/TC/Tag 2/st", -1), long(TagCtrl::ArtView));
    EXPECT_EQ(config.get()->ReadLong("/TC/Tag 3/st", -1), -1);
    config.get()->Flush();

    wxString output;
    EXPECT_TRUE(testutil::passesInFreshProcess("TagCtrlTest.DISABLED_ViewsReadBackInAFreshProcess",
                                               "MIVOLT_TAGCTRL_CONF", wxString::FromUTF8(configPath()), &output))
        << output;

    // Stored by hand or by another version: the current tag, and that is
    // what is kept.
    for (const char* stored : {"6", "-1", "1000", "x", ""}) {
        SCOPED_TRACE(stored);
        config.get()->Write("/TC/Tag 4/st", stored);
        TagCtrl* p = page("Tag 4");
        expectShown(p, TagCtrl::CurrentView);
        dropPages();
        EXPECT_EQ(config.get()->ReadLong("/TC/Tag 4/st", -1), 0);
    }
}

// Run by EachInstanceKeepsItsViewAcrossRuns in a process of its own.
TEST_F(TagCtrlTest, DISABLED_ViewsReadBackInAFreshProcess)
{
    const char* path = std::getenv("MIVOLT_TAGCTRL_CONF");
    ASSERT_NE(path, nullptr);
    ScopedGlobalConfig kept(new SettingsConfig(wxString::FromUTF8(path)));
    expectShown(page("Tag1"), TagCtrl::LyricsView);
    expectShown(page("Tag 2"), TagCtrl::ArtView);
    expectShown(page("Tag 3"), TagCtrl::CurrentView);
    dropPages();
}

// Where the focus is decides whether the page takes an edit command and which
// view gets it: a row's editor inside the grid a tag view shows takes it; the
// grid itself, a window outside the page and a view's grid that is not shown
// do not.
TEST_F(TagCtrlTest, EditCommandsGoToTheViewThatHoldsTheFocus)
{
    TagCtrl* p = page("Tag1");
    changer->setCurrentFile(0);
    clickTool(p, FirstTool + TagCtrl::Id3v2View);
    TagPropertiesCtrl* id3v2 = p->tagView(TagCtrl::Id3v2View);
    TagPropertiesCtrl* current = p->tagView(TagCtrl::CurrentView);
    sim.MouseMove(frame->GetScreenPosition() + wxPoint(300, 300));
    testutil::settleEvents();

    struct Case {
        const char* where;
        std::function<wxWindow*()> focus;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"a row's editor in the ID3v2 grid", [&] {
             id3v2->grid()->SelectProperty(row(id3v2, "Title"), true);
             return id3v2->grid()->GetEditorControl();
         }, true},
        {"the ID3v2 grid itself", [&] {
             id3v2->grid()->SelectProperty(row(id3v2, "Title"), false);
             return static_cast<wxWindow*>(id3v2->grid());
         }, false},
        {"a text field outside the page", [&] { return static_cast<wxWindow*>(outside); }, false},
        {"the toolbar", [&] { return static_cast<wxWindow*>(p->toolbar()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        changer->setCurrentFile(0);
        testutil::settleEvents();
        wxWindow* target = c.focus();
        ASSERT_NE(target, nullptr);
        target->SetFocus();
        testutil::settleEvents();
        ASSERT_EQ(wxWindow::FindFocus(), target);
        EXPECT_EQ(p->hasFocus(), c.taken);
        // Copy puts the row's value on the clipboard only when taken.
        testutil::setClipboardText("before");
        edit(p, wxID_COPY);
        EXPECT_EQ(testutil::clipboardText(), c.taken ? "Title two" : "before");
        // A case change reaches the file only when taken.
        edit(p, ID_Menu_CaseUpper);
        EXPECT_EQ(v2(0, MP3FieldCode::Title), c.taken ? "TITLE TWO" : "Title two");
        if (c.taken) {
            UndoHistory::Instance()->undo();
            EXPECT_EQ(v2(0, MP3FieldCode::Title), "Title two");
        }
    }

    // In the lyrics text, paste inserts the clipboard's text there and not
    // into a tag; a case change is not the text's.
    clickTool(p, FirstTool + TagCtrl::LyricsView);
    wxTextCtrl* lyrics = p->lyricsView()->textCtrl();
    lyrics->SetFocus();
    testutil::settleEvents();
    ASSERT_EQ(wxWindow::FindFocus(), lyrics);
    EXPECT_TRUE(p->hasFocus());
    testutil::setClipboardText("Sung words");
    edit(p, wxID_PASTE);
    EXPECT_EQ(lyrics->GetValue(), "Sung words");
    edit(p, ID_Menu_CaseUpper);
    EXPECT_EQ(lyrics->GetValue(), "Sung words");
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "Title two");
    EXPECT_EQ(v2(0, MP3FieldCode::Lyrics), "");

    // Delete in the editor of the current-tag view's grid empties the field
    // of the mode of the moment: the ID3v1 title in the ID3v1 mode.
    clickTool(p, FirstTool + TagCtrl::CurrentView);
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    testutil::settleEvents();
    ASSERT_EQ(current->grid(), current->v1Grid());
    current->grid()->SelectProperty(row(current, "Title"), true);
    current->grid()->GetEditorControl()->SetFocus();
    testutil::settleEvents();
    EXPECT_TRUE(p->hasFocus());
    edit(p, wxID_CLEAR);
    EXPECT_EQ(v1(0, MP3FieldCode::Title), "");
    EXPECT_EQ(v2(0, MP3FieldCode::Title), "Title two");
    // The ID3v2 grid of the same view is hidden now: the ID3v2 view's grid
    // was left, and no editor of a hidden grid counts.
    EXPECT_FALSE(id3v2->window()->IsShown());
}

// Pictures of the page on each view, when MIVOLT_SCREENSHOT_DIR names a folder.
TEST_F(TagCtrlTest, Screenshots)
{
    wxString shots;
    if (!wxGetEnv("MIVOLT_SCREENSHOT_DIR", &shots))
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR is not set";
    frame->SetSize(wxSize(420, 700));
    TagCtrl* p = page("Tag1");
    changer->setCurrentFile(0);
    const char* const names[] = {"current", "general", "id3v1", "id3v2", "art", "lyrics"};
    for (int i = 0; i < TagCtrl::ViewCount; ++i) {
        clickTool(p, FirstTool + i);
        EXPECT_TRUE(testutil::saveScreenshot(frame, shots, wxString("tag-page-") + names[i]));
    }
}
