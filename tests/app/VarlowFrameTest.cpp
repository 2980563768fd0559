#include "MainWindowFixture.h"

#include "ModalAnswer.h"
#include "ScopedTmpfs.h"

#include "app/FileListDialog.h"
#include "app/FindReplaceDialogEx.h"
#include "app/Menu.h"
#include "core/TagClipboard.h"
#include "filetable/FTGridSortController.h"
#include "tags/MP3File.h"

#include <wx/config.h>
#include <wx/dirctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>

namespace {

// The file list box, answered OK.
testutil::Answer<FileListDialog> FileListOk()
{
    return testutil::Answer<FileListDialog>([](FileListDialog&) { return wxID_OK; });
}

using namespace mainwindow;

TEST_F(MainWindowTest, StartsWithItsBarsAndPanesAndNothingLoaded)
{
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    EXPECT_EQ(wxTheApp->GetVendorName(), "Varlow Software");
    EXPECT_EQ(frame->GetMinSize(), wxSize(600, 400));
    EXPECT_FALSE(frame->GetIcons().IsEmpty());
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 6u);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    int tools = 0;
    for (size_t i = 0; i < frame->GetToolBar()->GetToolsCount(); ++i)
        tools += !frame->GetToolBar()->GetToolByPos(int(i))->IsSeparator();
    EXPECT_EQ(tools, 20);
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 6);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(4), "General");
    for (int field = 0; field < 4; ++field)
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(field), "");

    MainAuiManager& panes = frame->auiManager();
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdFilesTable));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdProcessor));
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdPrompt));

    updateUi();
    for (int id : {int(ID_Menu_OpenFolder), int(ID_Menu_RescanFolder), int(wxID_EXIT)})
        EXPECT_TRUE(menuEnabled(id)) << id;
    for (int id : {int(wxID_SAVE), int(ID_Menu_SaveAll), int(ID_Menu_PlayFiles), int(ID_Menu_Undo),
                   int(ID_Menu_Redo), int(ID_Menu_CaseUpper), int(wxID_FIND)})
        EXPECT_FALSE(menuEnabled(id)) << id;
    for (int id : {int(wxID_SAVE), int(ID_Menu_SaveAll), int(ID_Menu_PlayFiles), int(ID_Menu_Undo)})
        EXPECT_FALSE(toolEnabled(id)) << id;
}

TEST_F(MainWindowTest, ExitClosesAndWritesTheSettings)
{
    open(writeFolder("music", three()));
    command(ID_Menu_TagModeId3v2);
    command(wxID_EXIT);
    for (int i = 0; i < 50 && frame; ++i) {
        wxTheApp->ProcessIdle();
        if (!wxTheApp->GetTopWindow())
            frame = nullptr;
    }
    EXPECT_EQ(frame, nullptr) << "the window is gone";
    EXPECT_FALSE(FilesCollection::Exists());
    EXPECT_FALSE(FilesTableCtrl::Exists());
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->HasEntry("/Main/amPerspective"));
    EXPECT_EQ(config->ReadLong("/Main/tagMode", -1), 2);
    VarlowApp::Finish();
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(home + "/.config/Mivolt/Mivolt.conf")));
}

TEST_F(MainWindowTest, LoadEnablesFileCommandsAndEditsMarkTheTitleUntilSaved)
{
    const std::string folder = writeFolder("music", three());
    open(folder);
    EXPECT_EQ(grid()->GetNumberRows(), 3);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxString::FromUTF8(folder));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "3 Files total");
    updateUi();
    EXPECT_TRUE(menuEnabled(ID_Menu_PlayFiles));
    EXPECT_TRUE(toolEnabled(ID_Menu_PlayFiles));
    EXPECT_FALSE(menuEnabled(wxID_SAVE));

    edit(0, MP3FieldCode::Title, "changed");
    edit(1, MP3FieldCode::Title, "changed too");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *") << "one marker for any number of changes";
    EXPECT_TRUE(menuEnabled(wxID_SAVE));
    EXPECT_TRUE(toolEnabled(ID_Menu_SaveAll));

    command(ID_Menu_SaveAll);
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    EXPECT_FALSE(menuEnabled(wxID_SAVE));
    EXPECT_FALSE(toolEnabled(ID_Menu_SaveAll));
    MP3File saved;
    ASSERT_TRUE(saved.load(wxString::FromUTF8(folder + "/a.mp3")));
    EXPECT_EQ(saved.getField(MP3FieldCode::Title), "changed");
}

TEST_F(MainWindowTest, UndoBackToTheStartRemovesTheMarkerOnlyWithoutModifiedFiles)
{
    open(writeFolder("music", three()));
    grid()->SetGridCursor(0, col(MP3FieldCode::Title));
    grid()->SelectBlock(0, col(MP3FieldCode::Title), 1, col(MP3FieldCode::Title));
    grid()->SetFocus();
    command(ID_Menu_CaseUpper);
    EXPECT_EQ(value(1, MP3FieldCode::Title), "ALPHA");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");
    updateUi();
    EXPECT_TRUE(menuEnabled(ID_Menu_Undo));
    EXPECT_TRUE(toolEnabled(ID_Menu_Undo));
    EXPECT_FALSE(toolEnabled(ID_Menu_Redo));

    command(ID_Menu_Undo);
    EXPECT_EQ(value(1, MP3FieldCode::Title), "alpha");
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    updateUi();
    EXPECT_FALSE(menuEnabled(ID_Menu_Undo));
    EXPECT_TRUE(toolEnabled(ID_Menu_Redo));

    // An edit made before the undone one keeps its file modified.
    edit(2, MP3FieldCode::Artist, "kept");
    command(ID_Menu_Redo);
    command(ID_Menu_Undo);
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");
}

// Unsaved edits are never dropped without a question: closing, opening a
// folder and rescanning each ask, and each answer does what it says.
TEST_F(MainWindowTest, UnsavedEditsAskBeforeTheyAreDropped)
{
    const std::string music = writeFolder("music", three());
    const std::string other = writeFolder("other", {{"x.mp3", "x", "X", "9"}});
    auto modifyFirst = [&] { edit(0, MP3FieldCode::Title, "unsaved"); };
    auto diskTitle = [&] {
        MP3File file;
        return file.load(wxString::FromUTF8(music + "/a.mp3")) ? file.getField(MP3FieldCode::Title) : wxString("?");
    };
    auto rescan = [&] { frame->onFolderChosen(wxString::FromUTF8(music), false); };
    const struct {
        const char* action;
        std::function<void()> run;
    } actions[] = {
        {"open another folder", [&] { open(other); }},
        {"rescan", rescan},
        {"close", [&] { frame->Close(); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.action);
        open(music);
        modifyFirst();
        // Cancel: everything stays as it was.
        wxTEST_DIALOG(action.run(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
        ASSERT_FALSE(closed());
        EXPECT_EQ(FilesCollection::Instance()->folderPath(), wxString::FromUTF8(music));
        EXPECT_EQ(value(0, MP3FieldCode::Title), "unsaved");
        EXPECT_EQ(diskTitle(), "delta");
        // Don't save: the action goes on, the file keeps its old tag.
        wxTEST_DIALOG(action.run(), wxExpectModal<wxMessageDialog>(wxID_NO));
        EXPECT_EQ(diskTitle(), "delta");
        if (closed()) {
            destroyFrame();
            start();
        }
        // Save: the file is written, then the action goes on.
        ASSERT_FALSE(FilesCollection::Instance()->hasModified());
        open(music);
        modifyFirst();
        wxTEST_DIALOG(action.run(), wxExpectModal<wxMessageDialog>(wxID_YES));
        EXPECT_EQ(diskTitle(), "unsaved");
        if (closed()) {
            destroyFrame();
            start();
        }
        // Restore the file for the next action.
        ASSERT_FALSE(FilesCollection::Instance()->hasModified());
        open(music);
        edit(0, MP3FieldCode::Title, "delta");
        command(ID_Menu_SaveAll);
        ASSERT_FALSE(FilesCollection::Instance()->hasModified());
    }
    // Without modified files nothing is asked (a question would fail the test).
    open(music);
    open(other);
    frame->Close();
    destroyFrame();
}

// Cancel on the question leaves the loaded folder in the table and in the
// tree: the tree does not show the folder that was refused.
TEST_F(MainWindowTest, CancelledFolderChangeKeepsTheTreeOnTheLoadedFolder)
{
    const std::string music = writeFolder("music", three());
    const std::string other = writeFolder("other", {{"x.mp3", "x", "X", "9"}});
    DirTreeCtrl* tree = frame->auiManager().dirTree();
    auto* dirCtrl = static_cast<wxGenericDirCtrl*>(tree->panel()->FindWindow("treeCtrl"));
    ASSERT_NE(dirCtrl, nullptr);
    chooseInTree(music);
    edit(0, MP3FieldCode::Title, "unsaved");
    wxTEST_DIALOG(chooseInTree(other), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(FilesCollection::Instance()->folderPath(), wxString::FromUTF8(music));
    EXPECT_EQ(dirCtrl->GetPath(), wxString::FromUTF8(music));
    // The folder refused before is announced again when chosen again.
    wxTEST_DIALOG(chooseInTree(other), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(FilesCollection::Instance()->folderPath(), wxString::FromUTF8(other));
    EXPECT_EQ(dirCtrl->GetPath(), wxString::FromUTF8(other));
}

// Save, when a file cannot be written, stops the action: the folder stays
// loaded with its edits, after the failure was shown.
TEST_F(MainWindowTest, SaveAnswerThatCannotSaveKeepsTheFolderAndItsEdits)
{
    const std::string mount = dir.path("readonly");
    wxMkdir(wxString::FromUTF8(mount));
    ScopedTmpfs fs(mount, "size=1m");
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    wxLogStderr toStderr;
    wxLog* previousLog = wxLog::SetActiveTarget(&toStderr);
    const std::string music = writeFolder("readonly/music", three());
    const std::string other = writeFolder("other", {{"x.mp3", "x", "X", "9"}});
    open(music);
    edit(0, MP3FieldCode::Title, "cannot be written");
    ASSERT_TRUE(fs.makeReadOnly());

    wxTEST_DIALOG(open(other), wxExpectModal<wxMessageDialog>(wxID_YES),
                  FileListOk().Describe("the failed save"));
    EXPECT_EQ(FilesCollection::Instance()->folderPath(), wxString::FromUTF8(music));
    EXPECT_EQ(value(0, MP3FieldCode::Title), "cannot be written");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");
    // Leaving without saving is still possible, by saying so.
    wxTEST_DIALOG(open(other), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(FilesCollection::Instance()->folderPath(), wxString::FromUTF8(other));
    destroyFrame();
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previousLog);
}

} // namespace

namespace {

using namespace mainwindow;

// A value still being typed into a cell is an unsaved edit too: closing
// (the close box or Exit), opening another folder and rescanning commit it
// first, then ask, and saving writes what was typed.
TEST_F(MainWindowTest, ValueBeingTypedIsCommittedThenAskedAbout)
{
    const std::string music = writeFolder("music", three());
    const std::string other = writeFolder("other", {{"x.mp3", "x", "X", "9"}});
    auto diskTitle = [&] {
        MP3File file;
        return file.load(wxString::FromUTF8(music + "/a.mp3")) ? file.getField(MP3FieldCode::Title) : wxString("?");
    };
    const struct {
        const char* action;
        std::function<void()> run;
    } actions[] = {
        {"open another folder", [&] { open(other); }},
        {"rescan", [&] { command(ID_Menu_RescanFolder); }},
        {"close box", [&] { frame->Close(); }},
        {"exit", [&] { command(wxID_EXIT); }},
    };
    int n = 0;
    for (const auto& action : actions) {
        SCOPED_TRACE(action.action);
        open(music);
        frame->auiManager().dirTree()->showFolder(wxString::FromUTF8(music));
        const int row = grid()->rowOf(0);
        grid()->SetGridCursor(row, col(MP3FieldCode::Title));
        grid()->EnableCellEditControl();
        ASSERT_TRUE(grid()->IsCellEditControlShown());
        // The editor is the grid's: no reference to it outlives this line.
        auto* editor = wxDynamicCast(
            wxGridCellEditorPtr(grid()->GetCellEditor(row, col(MP3FieldCode::Title)))->GetControl(), wxTextCtrl);
        ASSERT_NE(editor, nullptr);
        const wxString typed = wxString::Format("typed %d", n++);
        editor->SetValue(typed);
        wxTEST_DIALOG(action.run(), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Save changes?"));
        EXPECT_EQ(diskTitle(), typed);
        if (closed()) {
            destroyFrame();
            start();
        }
        ASSERT_FALSE(FilesCollection::Instance()->hasModified());
    }
}

} // namespace

namespace {

using namespace mainwindow;

// The processor's pages come one by one: the View items of a page that is not
// there are disabled and choosing them does nothing; the pane's own item and
// the extra tag panes follow whether their panes exist.
TEST_F(MainWindowTest, ItemsOfPagesThatAreNotThereAreDisabled)
{
    open(writeFolder("music", three()));
    panels.setPages({ProcessorPages::RenamePageId, ProcessorPages::FillTagPageId});
    updateUi();
    EXPECT_FALSE(menuEnabled(ID_Menu_TagWindow));
    EXPECT_FALSE(menuEnabled(ID_Menu_EditorWindow));
    EXPECT_TRUE(menuEnabled(ID_Menu_RenameWindow));
    EXPECT_TRUE(menuEnabled(ID_Menu_FillTagWindow));
    for (int id : {ID_Menu_Tag2, ID_Menu_Tag3, ID_Menu_Tag4})
        EXPECT_TRUE(menuEnabled(id)) << "the test's panels make the tag panes";
    command(ID_Menu_FillTagWindow);
    EXPECT_EQ(panels.activePage(), ProcessorPages::FillTagPage);
    command(ID_Menu_EditorWindow);
    EXPECT_EQ(panels.activePage(), ProcessorPages::FillTagPage) << "no Editor page to show";
    panels.setPages({});
    updateUi();
    for (int id : {ID_Menu_TagWindow, ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow})
        EXPECT_FALSE(menuEnabled(id)) << id;
}

} // namespace

namespace {

using namespace mainwindow;

// A value the ID3v1 charset cannot hold, typed into an ID3v1 cell, is refused
// with a warning and changes nothing: the title keeps no mark and saving stays
// off. After a real edit a refused one leaves the mark where it is.
TEST_F(MainWindowTest, ARefusedEditLeavesTheTitleAsTheFilesAre)
{
    open(writeFolder("music", three()));
    command(ID_Menu_TagModeId3v1);
    const wxString refused = wxString::FromUTF8("\xD0\xA1\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xB9");
    auto typeIntoTitle = [&](int fnum, const wxString& text) {
        const int row = grid()->rowOf(fnum);
        const wxRect rect = grid()->CellToRect(row, col(MP3FieldCode::Title));
        sim.MouseMove(grid()->GetGridWindow()->ClientToScreen(grid()->CalcScrolledPosition(rect.GetPosition()) +
                                                              wxPoint(rect.width / 2, rect.height / 2)));
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
        ASSERT_TRUE(grid()->IsCellEditControlShown());
        auto* editor = wxDynamicCast(
            wxGridCellEditorPtr(grid()->GetCellEditor(row, col(MP3FieldCode::Title)))->GetControl(), wxTextCtrl);
        ASSERT_NE(editor, nullptr);
        editor->SetValue(text);
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
        // What the edit logged is shown at the log's next flush.
        wxLog::FlushActive();
    };

    wxTEST_DIALOG(typeIntoTitle(0, refused),
                  FileListOk().Describe("the value the ID3v1 tag cannot take"));
    EXPECT_EQ(value(0, MP3FieldCode::Title), "");
    EXPECT_FALSE(FilesCollection::Instance()->hasModified());
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    updateUi();
    EXPECT_FALSE(menuEnabled(wxID_SAVE));
    EXPECT_FALSE(toolEnabled(ID_Menu_SaveAll));

    typeIntoTitle(1, "taken");
    EXPECT_EQ(value(1, MP3FieldCode::Title), "taken");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");
    wxTEST_DIALOG(typeIntoTitle(2, refused),
                  FileListOk().Describe("the value the ID3v1 tag cannot take"));
    EXPECT_EQ(frame->GetTitle(), "Mivolt *") << "file 1 is still modified";
    updateUi();
    EXPECT_TRUE(menuEnabled(wxID_SAVE));
}

} // namespace
