// The Editor page in the program's main window: the View menu shows it, the
// apply command reaches it, the edit commands reach its grid while the focus
// is there, and a change of five files goes through undo, redo and save.

#include "TagPanelsWindowFixture.h"

#include "../app/ClipboardText.h"

#include "panels/EditorPropertyGrid.h"
#include "panels/FileProcessorCtrl.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagEditorWindow.h"
#include "panels/TagPanels.h"
#include "tags/MP3File.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/propgrid/editors.h>
#include <wx/textctrl.h>

namespace {

using Code = MP3FieldCode;

class EditorPageInPaneTest : public TagPanelsWindowTest {
protected:
    TagEditorCtrl* page() const { return processor()->editorCtrl(); }
    EditorPropertyGrid* pg() const { return page()->grid(); }
    wxPGProperty* row(const char* name) const { return pg()->GetPropertyByName(name); }

    // Files with a title, an album and a comment in both tags.
    std::string writeTagged(int count)
    {
        const std::string folder = dir.path("tagged");
        wxMkdir(wxString::FromUTF8(folder));
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            fixture::Id3v2Spec tag;
            tag.frames = {fixture::textFrame("TIT2", "Song " + n), fixture::textFrame("TALB", "Old"),
                          fixture::commFrame("eng", "", "Note " + n)};
            tag.padding = 64;
            fixture::Id3v1Spec v1;
            v1.title = "Song " + n;
            v1.album = "Old";
            v1.comment = "Note " + n;
            fixture::writeFile(folder + "/" + n + ".mp3",
                               fixture::concat({fixture::id3v2Tag(tag), audio(), fixture::id3v1(v1)}));
        }
        return folder;
    }
    // Types into a row's editor as a user does with the keyboard: Enter to
    // open the selected row's editor, the text, Enter to commit it.
    void typeInto(const char* name, const char* text)
    {
        pg()->SelectProperty(row(name), false);
        pg()->EnsureVisible(row(name));
        testutil::settleEvents();
        // Under Xvfb the focus follows the pointer.
        sim.MouseMove(pg()->GetScreenRect().GetPosition() + wxPoint(10, pg()->GetSize().y / 2));
        testutil::settleEvents();
        pg()->SetFocus();
        testutil::settleEvents();
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
        ASSERT_TRUE(pg()->isEditorFocused());
        sim.Text(text);
        sim.Char(WXK_RETURN);
        testutil::settleEvents();
    }
};

// Five of six files get Album and Year and lose their Comment, through the
// View menu's "Editor", typed values, the side button and the table's Apply;
// undo, redo and save act on all five at once.
TEST_F(EditorPageInPaneTest, FiveFilesGetAlbumAndYearAndLoseTheirCommentThroughUndoRedoAndSave)
{
    const std::string folder = writeTagged(6);
    open(folder);
    ASSERT_NE(processor(), nullptr);
    command(ID_Menu_EditorWindow);
    EXPECT_TRUE(frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::EditorPage);
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(page()->window()->IsShownOnScreen());

    selectRows(0, 4);
    typeInto("Album", "Kind of Blue");
    typeInto("Year", "1959");
    pg()->SelectProperty(row("Comment"), false);
    testutil::settleEvents();
    auto* buttons = dynamic_cast<wxPGMultiButton*>(pg()->GetEditorControlSecondary());
    ASSERT_TRUE(buttons);
    clickAt(buttons->GetButton(0)->GetScreenRect().GetPosition() + wxPoint(5, 5));
    EXPECT_EQ(EditorPropertyGrid::stateOf(row("Album")), EditorPropertyGrid::Set);
    EXPECT_EQ(EditorPropertyGrid::stateOf(row("Comment")), EditorPropertyGrid::Emptied);
    EXPECT_EQ(EditorPropertyGrid::stateOf(row("Title")), EditorPropertyGrid::Unchanged);

    // The table's row menu "Apply" runs the apply of the pane's active page.
    wxCommandEvent apply(wxEVT_MENU, ID_Menu_Apply);
    apply.SetEventObject(grid());
    grid()->GetEventHandler()->ProcessEvent(apply);
    testutil::settleEvents();
    auto shown = [this](int code) {
        std::vector<wxString> values;
        for (int r = 0; r < 6; ++r)
            values.push_back(cell(r, code));
        return values;
    };
    const std::vector<wxString> applied = {"Kind of Blue", "Kind of Blue", "Kind of Blue",
                                           "Kind of Blue", "Kind of Blue", "Old"};
    EXPECT_EQ(shown(Code::Album), applied);
    EXPECT_EQ(shown(Code::Year), (std::vector<wxString>{"1959", "1959", "1959", "1959", "1959", ""}));
    EXPECT_EQ(shown(Code::Comment), (std::vector<wxString>{"", "", "", "", "", "Note 6"}));
    EXPECT_EQ(shown(Code::Title)[2], "Song 3");
    EXPECT_TRUE(frame->GetTitle().EndsWith(" *"));

    command(ID_Menu_Undo);
    EXPECT_EQ(shown(Code::Album), (std::vector<wxString>(6, "Old")));
    EXPECT_EQ(shown(Code::Comment)[0], "Note 1");
    command(ID_Menu_Redo);
    EXPECT_EQ(shown(Code::Album), applied);
    command(ID_Menu_SaveAll);
    EXPECT_FALSE(frame->GetTitle().EndsWith(" *"));

    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const std::string path = folder + "/" + std::to_string(i) + ".mp3";
        const bool changed = i <= 5;
        MP3File file;
        ASSERT_TRUE(file.load(wxString::FromUTF8(path)));
        EXPECT_EQ(file.getFieldOfTag(Code::Album, Id3v1Tag), changed ? "Kind of Blue" : "Old");
        EXPECT_EQ(file.getFieldOfTag(Code::Comment, Id3v1Tag), changed ? wxString() : wxString("Note 6"));
        int code = -1;
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1], load_v1=False)\n"
            "print(t['TALB'].text[0], str(t['TDRC'].text[0]) if 'TDRC' in t else '-', len(t.getall('COMM')),"
            " t['TIT2'].text[0], sep='|')\n",
            {path}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, changed ? "Kind of Blue|1959|0|Song " + std::to_string(i) + "\n" : "Old|-|1|Song 6\n");
    }
}

// The menu's edit commands reach the Editor page's grid while the focus is
// in it (or in a row's editor), and the file table otherwise; with the Tag
// page... absent, the apply command of another page does nothing here.
TEST_F(EditorPageInPaneTest, EditCommandsReachTheGridThatHasTheFocus)
{
    open(writeTagged(2));
    command(ID_Menu_EditorWindow);
    ASSERT_NE(page(), nullptr);
    pg()->changeAsUser(row("Artist"), "Miles");
    pg()->SelectProperty(row("Artist"), false);
    pg()->SetFocus();
    testutil::settleEvents();
    EXPECT_TRUE(processor()->hasEditFocus());
    command(wxID_CUT);
    EXPECT_EQ(EditorPropertyGrid::stateOf(row("Artist")), EditorPropertyGrid::Unchanged);
    EXPECT_EQ(testutil::clipboardText(), "Miles");
    command(wxID_PASTE);
    EXPECT_EQ(row("Artist")->GetValueAsString(), "Miles");
    command(ID_Menu_CaseUpper);
    EXPECT_EQ(row("Artist")->GetValueAsString(), "MILES");

    // In a row's open editor too.
    pg()->SelectProperty(row("Title"), false);
    testutil::settleEvents();
    pg()->GetEditorControl()->SetFocus();
    testutil::settleEvents();
    EXPECT_TRUE(processor()->hasEditFocus());

    // With the focus in the file table the grid is left alone.
    grid()->SetFocus();
    testutil::settleEvents();
    EXPECT_FALSE(processor()->hasEditFocus());
    pg()->SelectProperty(row("Artist"), false);
    command(wxID_CLEAR);
    EXPECT_EQ(row("Artist")->GetValueAsString(), "MILES");
}

// The page's row states and layout are the settings' across a restart of
// the main window.
TEST_F(EditorPageInPaneTest, RowStatesComeBackWithTheMainWindow)
{
    command(ID_Menu_EditorWindow);
    ASSERT_NE(page(), nullptr);
    pg()->changeAsUser(row("Album"), "Kept");
    row("Comment")->SetModifiedStatus(true);
    restart();
    ASSERT_NE(processor(), nullptr);
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::EditorPage);
    EXPECT_EQ(row("Album")->GetValueAsString(), "Kept");
    EXPECT_EQ(EditorPropertyGrid::stateOf(row("Comment")), EditorPropertyGrid::Emptied);
}

} // namespace
