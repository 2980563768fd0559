// The tag pages in the program's main window: the "Processor" pane's four
// pages shown from the View menu and applied from the table, the selected
// page kept across runs, the edit commands of the menus reaching the Tag
// page's view that holds the focus, and the extra panes "Tag 2" to "Tag 4"
// shown, hidden, laid out and restored.

#include "../app/ClipboardText.h"
#include "StderrCapture.h"
#include "TagPanelsWindowFixture.h"

#include "panels/CoverListCtrl.h"
#include "panels/EditorPropertyGrid.h"
#include "panels/FillTagCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/TagCtrl.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "panels/TagPropertyGrid.h"

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combo.h>
#include <wx/config.h>
#include <wx/propgrid/propgrid.h>

namespace {

using Code = MP3FieldCode;

class TagPanesInWindowTest : public TagPanelsWindowTest {
protected:
    TagCtrl* tagPage() const { return processor()->tagCtrl(); }
    TagCtrl* tagPane(const char* name) const { return panels()->tagPane(name); }
    wxAuiPaneInfo& pane(const char* name) { return frame->auiManager().manager().GetPane(name); }

    void clickTool(TagCtrl* page, int view)
    {
        const int id = ID_Menu_ViewCurrentTag + view;
        const wxRect rect = page->toolbar()->GetToolRect(id);
        ASSERT_FALSE(rect.IsEmpty()) << id;
        clickAt(page->toolbar()->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        ASSERT_EQ(page->view(), view);
    }
    // The table's row menu "Apply", as it reaches the grid.
    void apply()
    {
        wxCommandEvent event(wxEVT_MENU, ID_Menu_Apply);
        event.SetEventObject(grid());
        grid()->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
    }
    void typePattern(wxComboBox* box, const wxString& text)
    {
        box->ChangeValue(wxString());
        box->SetValue(text);
        testutil::settleEvents();
    }
    // "Tag 2" docked alone on the right at a width; a dock keeps its width
    // while a pane is in it, so the pane leaves it first.
    void dockTag2(int width)
    {
        pane("Tag 2").Hide();
        frame->auiManager().update();
        pane("Tag 2").Show().Right().Layer(5).MinSize(width, -1).BestSize(width, -1);
        frame->auiManager().update();
        testutil::settleEvents();
    }
    // The focus put into the editor of a row of a tag view's shown grid.
    void focusEditor(TagPropertiesCtrl* view, const char* rowName)
    {
        sim.MouseMove(view->grid()->GetScreenRect().GetPosition() + wxPoint(20, 20));
        testutil::settleEvents();
        view->grid()->SelectProperty(view->grid()->GetPropertyByName(rowName), true);
        testutil::settleEvents();
        ASSERT_NE(view->grid()->GetEditorControl(), nullptr);
        view->grid()->GetEditorControl()->SetFocus();
        testutil::settleEvents();
    }
};

} // namespace

// The four pages in their order; each show command of the View menu shows
// its page and the pane when the pane was closed; the table's Apply runs
// the apply of the page selected, and nothing on the Tag page.
TEST_F(TagPanesInWindowTest, PagesShowFromTheViewMenuAndApplyOnEachPage)
{
    open(writeFolder("music", three()));
    ASSERT_NE(processor(), nullptr);
    wxAuiNotebook* notebook = processor()->notebook();
    ASSERT_EQ(notebook->GetPageCount(), 4u);
    const char* const captions[] = {"Tag", "Editor", "Rename files", "Tags by filenames"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(notebook->GetPageText(i), captions[i]);
    EXPECT_EQ(notebook->GetPage(0), tagPage()->panel());
    EXPECT_EQ(tagPage()->name(), "Tag1");
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::TagPage);
    updateUi();
    for (int id = ID_Menu_TagWindow; id <= ID_Menu_Tag4; ++id)
        EXPECT_TRUE(menuEnabled(id)) << id;

    for (int id = ID_Menu_FillTagWindow; id >= ID_Menu_TagWindow; --id) {
        SCOPED_TRACE(id);
        command(ID_Menu_ProcessorWindow, 0);
        ASSERT_FALSE(frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
        command(id);
        EXPECT_TRUE(frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
        EXPECT_EQ(processor()->activePage(), id - ID_Menu_TagWindow);
        updateUi();
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));
        EXPECT_TRUE(frame->GetToolBar()->GetToolState(ID_Menu_ProcessorWindow));
    }

    // The Tag page: Apply changes nothing.
    selectRows(0, 2);
    apply();
    EXPECT_FALSE(UndoHistory::Instance()->canUndo());
    // The Editor page: the album of the selected files.
    command(ID_Menu_EditorWindow);
    EditorPropertyGrid* editor = processor()->editorCtrl()->grid();
    editor->changeAsUser(editor->GetPropertyByName("Album"), "Blue");
    apply();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(cell(r, Code::Album), "Blue") << r;
    // The rename-files page.
    command(ID_Menu_RenameWindow);
    processor()->renameCtrl()->spaceCheck()->SetValue(false);
    typePattern(processor()->renameCtrl()->patternCombo(), "%A-%T");
    apply();
    EXPECT_EQ(cell(0, Code::Filename), "Zed-delta.mp3");
    // The tags-by-file-names page, on the new names.
    command(ID_Menu_FillTagWindow);
    processor()->fillTagCtrl()->overwriteCheck()->SetValue(false);
    typePattern(processor()->fillTagCtrl()->patternCombo(), "%T-%A");
    apply();
    EXPECT_EQ(cell(0, Code::Title), "Zed");
    EXPECT_EQ(cell(0, Code::Artist), "delta");
    command(ID_Menu_Undo);
    EXPECT_EQ(cell(0, Code::Title), "delta");
    command(ID_Menu_Undo);
    EXPECT_EQ(cell(0, Code::Filename), "a.mp3");
    command(ID_Menu_Undo);
    EXPECT_EQ(cell(0, Code::Album), "");

    // The page selected comes back with the window.
    command(ID_Menu_SaveAll);
    command(ID_Menu_RenameWindow);
    restart();
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::RenamePage);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(FileProcessorCtrl::ActiveKey, -1), long(FileProcessorCtrl::RenamePage));
}

// The menus' edit commands reach the Tag page's view whose row editor has
// the focus; with the focus on that grid itself they reach no view.
TEST_F(TagPanesInWindowTest, EditCommandsOfTheMenusReachTheTagPageView)
{
    open(writeFolder("music", three()));
    grid()->SetGridCursor(1, 0);
    testutil::settleEvents();
    command(ID_Menu_TagWindow);
    clickTool(tagPage(), TagCtrl::Id3v2View);
    TagPropertiesCtrl* view = tagPage()->tagView(TagCtrl::Id3v2View);
    EXPECT_EQ(view->grid()->GetPropertyByName("Title")->GetValueAsString(), "alpha");

    focusEditor(view, "Title");
    EXPECT_TRUE(processor()->hasEditFocus());
    command(wxID_COPY);
    EXPECT_EQ(testutil::clipboardText(), "alpha");
    command(ID_Menu_CaseUpper);
    EXPECT_EQ(value(1, Code::Title), "ALPHA");
    EXPECT_EQ(cell(1, Code::Title), "ALPHA");
    command(ID_Menu_Undo);
    EXPECT_EQ(cell(1, Code::Title), "alpha");
    command(ID_Menu_SaveAll);

    view->grid()->SetFocus();
    testutil::settleEvents();
    ASSERT_EQ(wxWindow::FindFocus(), view->grid());
    EXPECT_FALSE(processor()->hasEditFocus());
    command(wxID_CLEAR);
    EXPECT_EQ(value(1, Code::Title), "alpha");
}

// "Tag 2" to "Tag 4" are there from the start, hidden; their View items show
// and hide them; each follows the current file in its own view; where the
// user put them and what they show comes back with the window.
TEST_F(TagPanesInWindowTest, ExtraTagPanesShowHideAndComeBackWhereTheyWere)
{
    open(writeFolder("music", three()));
    grid()->SetGridCursor(2, 0);
    testutil::settleEvents();
    updateUi();
    const char* const names[] = {"Tag 2", "Tag 3", "Tag 4"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const int id = ID_Menu_Tag2 + i;
        ASSERT_NE(tagPane(names[i]), nullptr);
        EXPECT_EQ(tagPane(names[i])->name(), names[i]);
        EXPECT_TRUE(menuEnabled(id));
        EXPECT_FALSE(frame->auiManager().isPaneShown(id));
        command(id);
        EXPECT_TRUE(frame->auiManager().isPaneShown(id));
        EXPECT_TRUE(tagPane(names[i])->panel()->IsShownOnScreen());
        EXPECT_EQ(pane(names[i]).caption, names[i]);
        command(id);
        EXPECT_FALSE(frame->auiManager().isPaneShown(id));
    }

    // "Tag 2" on the pictures, beside the Tag page on the ID3v2 grid.
    command(ID_Menu_Tag2);
    clickTool(tagPane("Tag 2"), TagCtrl::ArtView);
    EXPECT_EQ(tagPane("Tag 2")->coverList()->file(), FilesCollection::Instance()->file(FilesChanger::Instance()->currentFnum()));
    clickTool(tagPage(), TagCtrl::Id3v2View);
    EXPECT_EQ(tagPage()->tagView(TagCtrl::Id3v2View)->grid()->GetPropertyByName("Title")->GetValueAsString(), "echo");
    // "Tag 3" floating, "Tag 4" docked on the left.
    command(ID_Menu_Tag3);
    pane("Tag 3").Float().FloatingPosition(500, 300).FloatingSize(320, 420);
    command(ID_Menu_Tag4);
    pane("Tag 4").Left().Layer(0).Position(1);
    frame->auiManager().update();
    testutil::settleEvents();
    clickTool(tagPane("Tag 4"), TagCtrl::Id3v1View);

    restart();
    EXPECT_TRUE(frame->auiManager().isPaneShown(ID_Menu_Tag2));
    EXPECT_EQ(pane("Tag 2").dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(tagPane("Tag 2")->view(), TagCtrl::ArtView);
    EXPECT_TRUE(pane("Tag 3").IsFloating());
    EXPECT_TRUE(frame->auiManager().isPaneShown(ID_Menu_Tag3));
    EXPECT_EQ(tagPane("Tag 3")->view(), TagCtrl::CurrentView);
    EXPECT_EQ(pane("Tag 4").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(tagPane("Tag 4")->view(), TagCtrl::Id3v1View);
    EXPECT_EQ(tagPage()->view(), TagCtrl::Id3v2View);
    for (const char* name : names)
        EXPECT_TRUE(wxConfigBase::Get()->HasEntry(wxString(MainAuiManager::PaneInfoKey) + name)) << name;

    // Hidden again, it stays hidden in the next run.
    command(ID_Menu_Tag2);
    restart();
    EXPECT_FALSE(frame->auiManager().isPaneShown(ID_Menu_Tag2));
    EXPECT_EQ(tagPane("Tag 2")->view(), TagCtrl::ArtView);
}

// "Tag 2" docked narrow, with the genre editor open on its grid while pages
// switch and the window lays out again: the editor keeps a width to type in
// at 200 and 90 px, never gets a negative one even in a pane narrower than
// the editor (it runs past the grid's edge there), and the toolkit complains
// of nothing. The caption column gives way only while the pane is narrow.
TEST_F(TagPanesInWindowTest, GenreEditorInANarrowTagPaneKeepsRoomToType)
{
    open(writeFolder("music", three()));
    grid()->SetGridCursor(0, 0);
    testutil::settleEvents();
    command(ID_Menu_Tag2);
    clickTool(tagPane("Tag 2"), TagCtrl::Id3v2View);
    TagPropertyGrid* pg = tagPane("Tag 2")->tagView(TagCtrl::Id3v2View)->grid();
    dockTag2(400);
    const int wideSplitter = pg->GetSplitterPosition();
    ASSERT_GT(wideSplitter, 60);
    const wxString shots = shotDir();

    testutil::StderrCapture captured;
    const struct {
        int width;
        int minText; // the least width of the editor's text field
    } cases[] = {{200, 60}, {90, 18}, {70, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        dockTag2(c.width);
        ASSERT_LE(pg->GetClientSize().x, c.width);
        pg->SelectProperty(pg->GetPropertyByName("Genre"), true);
        testutil::settleEvents();
        for (int id : {ID_Menu_EditorWindow, ID_Menu_TagWindow, ID_Menu_RenameWindow, ID_Menu_TagWindow}) {
            command(id);
            frame->SendSizeEvent();
            testutil::settleEvents();
        }
        auto* combo = dynamic_cast<wxComboCtrl*>(pg->GetEditorControl());
        ASSERT_NE(combo, nullptr);
        const wxRect editor = combo->GetRect();
        EXPECT_GE(editor.width, combo->GetButtonSize().x);
        if (c.width >= 90) {
            EXPECT_LE(editor.GetRight(), pg->GetClientSize().x);
        }
        ASSERT_NE(combo->GetTextCtrl(), nullptr);
        EXPECT_GE(combo->GetTextCtrl()->GetSize().x, c.minText);
        if (!shots.empty())
            testutil::saveScreenshot(tagPane("Tag 2")->panel(), shots, wxString::Format("tag2-genre-editor-%d", c.width));
    }
    EXPECT_EQ(captured.text(), "");

    // Wide again, the caption column is as wide as it was.
    dockTag2(400);
    EXPECT_EQ(pg->GetSplitterPosition(), wideSplitter);
}

// The main window with the "Processor" pane on each page and a "Tag 2" pane
// floating, when MIVOLT_SCREENSHOT_DIR names a folder.
TEST_F(TagPanesInWindowTest, Screenshots)
{
    const wxString dir = shotDir();
    if (dir.empty())
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR is not set";
    open(writeFolder("music", three()));
    grid()->SetGridCursor(0, 0);
    grid()->SetFocus();
    testutil::settleEvents();
    clickTool(tagPage(), TagCtrl::Id3v2View);
    const struct {
        int id;
        const char* name;
    } pages[] = {{ID_Menu_TagWindow, "main-window-page-tag"},
                 {ID_Menu_EditorWindow, "main-window-page-editor"},
                 {ID_Menu_RenameWindow, "main-window-page-rename"},
                 {ID_Menu_FillTagWindow, "main-window-page-tags-by-filenames"}};
    for (const auto& page : pages) {
        command(page.id);
        EXPECT_TRUE(testutil::saveScreenshot(frame, dir, page.name));
    }
    command(ID_Menu_TagWindow);
    command(ID_Menu_Tag2);
    const wxRect main = frame->GetScreenRect();
    pane("Tag 2").Float().FloatingPosition(main.GetRight() - 380, main.y + 120).FloatingSize(330, 520);
    frame->auiManager().update();
    testutil::settleEvents();
    clickTool(tagPane("Tag 2"), TagCtrl::CurrentView);
    const wxRect floating = pane("Tag 2").frame ? pane("Tag 2").frame->GetScreenRect() : wxRect();
    EXPECT_FALSE(floating.IsEmpty());
    // The whole window and the floating pane over it.
    const wxImage image = testutil::grabScreen(main.Union(floating));
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(image.SaveFile(dir + "/main-window-tag2-floating.png", wxBITMAP_TYPE_PNG));
}
