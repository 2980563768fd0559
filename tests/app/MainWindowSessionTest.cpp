// A user's session in the real program: a folder chosen in the folder tree,
// edits typed into the table, undo and redo from the menu and the toolbar, a
// tag-mode change, a case change over a selection, save all, quit; then the
// files on disk and a second start in a fresh process.
#include "MainWindowFixture.h"

#include "app/DirTreeCtrl.h"
#include "tags/MP3File.h"

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dirctrl.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

using namespace mainwindow;

wxGenericDirCtrl* folderControl(DirTreeCtrl* tree)
{
    for (wxWindow* child : tree->panel()->GetChildren())
        if (auto* control = wxDynamicCast(child, wxGenericDirCtrl))
            return control;
    return nullptr;
}

// The audio between the ID3v2 tag and an ID3v1 block, if any.
fixture::Bytes audioOf(const std::string& path)
{
    const fixture::Bytes data = fixture::readFile(path);
    if (data.size() < 10)
        return {};
    const std::size_t tagSize = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]);
    std::size_t end = data.size();
    if (end >= 128 && data[end - 128] == 'T' && data[end - 127] == 'A' && data[end - 126] == 'G')
        end -= 128;
    return fixture::Bytes(data.begin() + tagSize, data.begin() + end);
}

const char* const SecondStartVariable = "MIVOLT_SECOND_START_FOLDER";

class MainWindowSessionTest : public MainWindowTest {
protected:
    void clickAt(const wxPoint& point)
    {
        sim.MouseMove(point);
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }
    wxPoint centreOf(wxWindow* window) const
    {
        return window->GetScreenPosition() + wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
    }
    wxPoint cellPoint(int row, int column) const
    {
        const wxRect rect = grid()->CellToRect(row, column);
        return grid()->GetGridWindow()->ClientToScreen(
            grid()->CalcScrolledPosition(rect.GetPosition()) + wxPoint(rect.width / 2, rect.height / 2));
    }
    void typeIntoCell(int row, int code, const char* text)
    {
        clickAt(cellPoint(row, col(code)));
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
        ASSERT_TRUE(grid()->IsCellEditControlEnabled());
        sim.Char('a', wxMOD_CONTROL);
        sim.Text(text);
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
    }
    // Through the menu bar: refused, as a user's click is, while disabled.
    bool menu(int id)
    {
        updateUi();
        const bool done = frame->ProcessCommand(id);
        testutil::settleEvents();
        return done;
    }
    void tool(int id)
    {
        updateUi();
        ASSERT_TRUE(toolEnabled(id));
        frame->GetToolBar()->OnLeftClick(id, false);
        testutil::settleEvents();
    }
};

TEST_F(MainWindowSessionTest, FolderEditedUndoneSavedAndQuitThenSecondStartKeepsLayoutAndFolder)
{
    const std::string folder = writeFolder(
        "music", {{"a.mp3", "first song", "Ann", "1"}, {"b.mp3", "second song", "Bob", "2"},
                  {"c.mp3", "third song", "Cy", "3"}});

    // The folder, typed into the tree's path box and opened with its button.
    DirTreeCtrl* tree = frame->auiManager().dirTree();
    auto* pathBox = wxDynamicCast(tree->panel()->FindWindow(DirTreeCtrl::IdPathBox), wxComboBox);
    ASSERT_NE(pathBox, nullptr);
    clickAt(pathBox->GetScreenPosition() + wxPoint(12, pathBox->GetSize().y / 2));
    sim.Text(folder.c_str());
    testutil::settleEvents();
    clickAt(centreOf(tree->panel()->FindWindow(DirTreeCtrl::IdOpen)));
    ASSERT_EQ(grid()->GetNumberRows(), 3);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxString::FromUTF8(folder));

    // A title and an artist typed into the table.
    typeIntoCell(0, MP3FieldCode::Title, "Opening");
    typeIntoCell(1, MP3FieldCode::Artist, "Bea");
    EXPECT_EQ(value(0, MP3FieldCode::Title), "Opening");
    EXPECT_EQ(value(1, MP3FieldCode::Artist), "Bea");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");

    // Undo and redo from the menu, then from the toolbar.
    EXPECT_TRUE(menu(ID_Menu_Undo));
    EXPECT_EQ(value(1, MP3FieldCode::Artist), "Bob");
    EXPECT_TRUE(menu(ID_Menu_Undo));
    EXPECT_EQ(value(0, MP3FieldCode::Title), "first song");
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    updateUi();
    EXPECT_FALSE(menuEnabled(ID_Menu_Undo)) << "nothing left to undo";
    EXPECT_FALSE(toolEnabled(ID_Menu_Undo));
    EXPECT_TRUE(menu(ID_Menu_Redo));
    EXPECT_EQ(value(0, MP3FieldCode::Title), "Opening");
    tool(ID_Menu_Redo);
    EXPECT_EQ(value(1, MP3FieldCode::Artist), "Bea");
    tool(ID_Menu_Undo);
    EXPECT_EQ(value(1, MP3FieldCode::Artist), "Bob");
    tool(ID_Menu_Redo);
    EXPECT_EQ(value(1, MP3FieldCode::Artist), "Bea");

    // The tag mode, from its menu.
    EXPECT_TRUE(menu(ID_Menu_TagModeId3v2));
    EXPECT_EQ(TagModeHolder::Instance()->mode(), Id3v2Tag);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(4), "ID3v2");
    EXPECT_EQ(grid()->GetNumberRows(), 3);

    // UPPER over the titles of the last two rows, by its chord.
    const int title = col(MP3FieldCode::Title);
    clickAt(cellPoint(1, title));
    grid()->SelectBlock(1, title, 2, title);
    const std::size_t commands = UndoHistory::Instance()->count();
    sim.Char('u', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(value(1, MP3FieldCode::Title), "SECOND SONG");
    EXPECT_EQ(value(2, MP3FieldCode::Title), "THIRD SONG");
    EXPECT_EQ(value(0, MP3FieldCode::Title), "Opening");
    EXPECT_EQ(UndoHistory::Instance()->count(), commands + 1) << "one command, run once";

    // A layout of the user's own: the patterns prompt and "Tag 3" shown.
    command(ID_Menu_PatternsPrompt, 1);
    command(ID_Menu_Tag3);
    ASSERT_TRUE(frame->auiManager().isPaneShown(MainAuiManager::IdTag3));

    // Save all, then quit.
    EXPECT_TRUE(menu(ID_Menu_SaveAll));
    EXPECT_EQ(frame->GetTitle(), "Mivolt");
    EXPECT_FALSE(FilesCollection::Instance()->hasModified());
    EXPECT_TRUE(menu(wxID_EXIT));
    destroyFrame();
    VarlowApp::Finish();

    // The files hold exactly the edits, read by the model and by mutagen,
    // and their audio is the same.
    const struct {
        const char* name;
        const char* title;
        const char* artist;
    } expected[] = {{"a.mp3", "Opening", "Ann"}, {"b.mp3", "SECOND SONG", "Bea"}, {"c.mp3", "THIRD SONG", "Cy"}};
    for (const auto& file : expected) {
        SCOPED_TRACE(file.name);
        const std::string path = folder + "/" + file.name;
        MP3File model;
        ASSERT_TRUE(model.load(wxString::FromUTF8(path)));
        EXPECT_EQ(model.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), wxString::FromUTF8(file.title));
        EXPECT_EQ(model.getFieldOfTag(MP3FieldCode::Artist, Id3v2Tag), wxString::FromUTF8(file.artist));
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "print(t['TIT2'].text[0]); print(t['TPE1'].text[0])\n",
            {path}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, std::string(file.title) + "\n" + file.artist + "\n");
        EXPECT_TRUE(audioOf(path) == audio()) << "the audio bytes are unchanged";
    }

    // A second start, in a process of its own over the same settings.
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env[SecondStartVariable] = wxString::FromUTF8(folder);
    const wxString self = wxStandardPaths::Get().GetExecutablePath();
    wxArrayString output, errors;
    const long status = wxExecute(self + " --gtest_filter=MainWindowSecondStart.*", output, errors, wxEXEC_SYNC, &env);
    wxString log;
    for (const wxString& line : output)
        log += line + "\n";
    EXPECT_EQ(status, 0) << log.utf8_string();
    EXPECT_NE(log.Find("[  PASSED  ] 1 test"), wxNOT_FOUND) << log.utf8_string();
}

// Run by the session test in a fresh process: the program comes back with
// the folder selected in the tree, the layout and the tag mode of the run
// before.
TEST(MainWindowSecondStart, ComesBackWithTheFolderAndTheLayout)
{
    wxString folder;
    if (!wxGetEnv(SecondStartVariable, &folder))
        GTEST_SKIP() << "started by the session test only";
    TestTagPanels panels;
    VarlowFrame* frame = VarlowApp::Start(*wxTheApp);
    testutil::settleEvents();
    wxString saved;
    ASSERT_TRUE(wxConfigBase::Get()->Read("/Main/amPerspective", &saved));

    wxGenericDirCtrl* control = folderControl(frame->auiManager().dirTree());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetPath(), folder);
    MainAuiManager& panes = frame->auiManager();
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdFolders));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdProcessor));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdPrompt));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdTag3));
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdTag2));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(4), "ID3v2");
    // Nothing is loaded until the user chooses.
    EXPECT_EQ(frame->auiManager().filesTable()->m_grid->GetNumberRows(), 0);

    frame->Destroy();
    for (int i = 0; i < 10; ++i)
        wxTheApp->ProcessIdle();
    VarlowApp::Finish();
}

} // namespace
