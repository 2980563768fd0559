// The multi-file Editor page over a real file table: the three row states
// through every way of changing them, Apply in the three tag modes as one
// undo step that saves, Fill and Clear, the tag mode's two grids, and the
// row states kept across a restart of the program.
#include "../filetable/FileTableFixture.h"
#include "ScopedGlobalConfig.h"

#include "app/MenuIds.h"
#include "core/CurrentFileHub.h"
#include "core/UndoHistory.h"
#include "panels/EditorPropertyGrid.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagEditorWindow.h"

#include <wx/button.h>
#include <wx/propgrid/editors.h>
#include <wx/sizer.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using State = EditorPropertyGrid::RowState;
using Strings = std::vector<std::string>;

// Fixture that sets up a TagEditorCtrl page in a frame of its own, alongside the file table that
// FileTableTest provides. The page opens in the constructor and closes in the destructor, so each
// test starts with a fresh page.
class TagEditorCtrlTest : public FileTableTest {
protected:
    TagEditorCtrlTest() { openPage(); }
    ~TagEditorCtrlTest() override { closePage(); }

    // The page's window is added with proportion 1 and Expand so it fills the frame. Settling
    // events afterwards lets the show and layout finish before a test selects rows or reads sizes.
    void openPage()
    {
        pageFrame = new wxFrame(nullptr, wxID_ANY, "Editor", wxPoint(1010, 0), wxSize(260, 700));
        page = new TagEditorCtrl(pageFrame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page->window(), wxSizerFlags(1).Expand());
        pageFrame->SetSizer(sizer);
        pageFrame->Show();
        pageFrame->Layout();
        testutil::settleEvents();
    }
    // The page object is deleted before the frame that holds its window is destroyed. The final
    // settle runs the pending destruction, so the next test does not find this frame still alive.
    void closePage()
    {
        delete page;
        page = nullptr;
        pageFrame->Destroy();
        testutil::settleEvents();
    }

    // Files with both tags, so that every mode has something to change.
    void loadBoth(int count)
    {
        folder = dir.path("music");
        wxMkdir(wxString::FromUTF8(folder));
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            fixture::Id3v2Spec tag;
            tag.frames = {fixture::textFrame("TIT2", "Title " + n), fixture::textFrame("TPE1", "Artist " + n),
                          fixture::textFrame("TALB", "Old album"), fixture::commFrame("eng", "", "Note " + n)};
            tag.padding = 64;
            fixture::Id3v1Spec v1;
            v1.title = "Title " + n;
            v1.artist = "Artist " + n;
            v1.album = "Old album";
            v1.comment = "Note " + n;
            v1.track = std::uint8_t(i + 1);
            fixture::writeFile(folder + "/" + std::string(1, char('a' + i)) + ".mp3",
                               fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                                fixture::id3v1(v1)}));
        }
        CommandFillCollection fill(wxString::FromUTF8(folder), false);
        fill.execute();
        testutil::settleEvents();
    }

    // The grid the page shows at the moment; the tag-mode test shows it switches between v1Grid
    // and v2Grid.
    EditorPropertyGrid* pg() const { return page->grid(); }
    wxPGProperty* row(const char* name) const { return pg()->GetPropertyByName(name); }
    State state(const char* name) const { return EditorPropertyGrid::stateOf(row(name)); }
    wxString value(const char* name) const { return row(name)->GetValueAsString(); }

    // Puts a row into a state directly, without user input, so no wxEVT_PG_CHANGED is sent. Set
    // stores text and marks the row modified. Emptied stores an empty value, marks it modified and
    // shows the "<empty>" hint. Unchanged stores an empty value, clears the modified mark and
    // shows "<don't change>".
    void putState(const char* name, State s, const wxString& text = "Old")
    {
        wxPGProperty* p = row(name);
        p->SetValue(s == EditorPropertyGrid::Set ? text : wxString());
        p->SetModifiedStatus(s != EditorPropertyGrid::Unchanged);
        p->SetAttribute(wxPG_ATTR_HINT, s == EditorPropertyGrid::Emptied ? "<empty>" : "<don't change>");
    }
    // Sends the command straight to the page's menu event handler, as if chosen from it, without
    // opening the menu.
    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        page->menu()->ProcessEvent(event);
        testutil::settleEvents();
    }
    // The simulated key goes to whichever window has the focus, so callers focus the grid or its
    // editor first.
    void press(int key, int modifiers = wxMOD_NONE)
    {
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        testutil::settleEvents();
    }
    // The pointer is placed inside the grid before the focus is set, so the keys simulated
    // afterwards reach the grid.
    void focusGrid()
    {
        sim.MouseMove(pg()->GetScreenPosition() + wxPoint(20, 20));
        testutil::settleEvents();
        pg()->SetFocus();
        testutil::settleEvents();
    }
    // The field of a file in the tags of a mode.
    wxString field(int fnum, int code, int mode) const
    {
        return FilesChanger::Instance()->file(fnum)->getFieldOfTag(code, mode);
    }
    // Works on the file table, not the property grid: it replaces the selection with whole rows,
    // each added to what is already selected.
    void selectRows(std::initializer_list<int> rows)
    {
        grid->ClearSelection();
        for (int r : rows)
            grid->SelectRow(r, true);
        testutil::settleEvents();
    }

    wxFrame* pageFrame = nullptr;
    TagEditorCtrl* page = nullptr;
};

// One way of changing a row, the state it starts in and what follows.
struct StateCase {
    const char* action;
    State before;
    State after;
    const char* value;     // the row's value after
    const char* committed; // the value the grid's change event carried; null for none
};

// Every case starts from a freshly put Album state. Selecting Title and then Album again makes the
// selection anew on a row whose value was just set by hand.
TEST_F(TagEditorCtrlTest, RowStatesFollowTypingSideButtonDeleteDoubleClickAndMenu)
{
    // Short names so the table below fits one case per line; U, E and S stand for Unchanged,
    // Emptied and Set.
    const State U = EditorPropertyGrid::Unchanged, E = EditorPropertyGrid::Emptied, S = EditorPropertyGrid::Set;
    const StateCase cases[] = {
        {"type", U, S, "Typed", "Typed"},
        {"type", E, S, "Typed", "Typed"},
        {"type", S, S, "Typed", "Typed"},
        {"type nothing", S, U, "", ""},
        {"button", U, E, "", nullptr},
        {"button", E, U, "", ""},
        {"button", S, U, "", ""},
        {"delete key", U, E, "", nullptr},
        {"delete key", S, U, "", ""},
        {"delete key", E, U, "", ""},
        {"double click", U, E, "", nullptr},
        {"double click", E, U, "", ""},
        {"menu delete", U, E, "", nullptr},
        {"menu delete", S, U, "", ""},
        {"menu cut", S, U, "", ""},
        {"menu paste", U, S, "Pasted", "Pasted"},
        {"menu paste", E, S, "Pasted", "Pasted"},
        {"menu upper", S, S, "OLD", "OLD"},
        {"menu upper", E, E, "", nullptr},
        {"clear", S, U, "", nullptr},
        {"clear", E, U, "", nullptr},
    };
    // Collects the value carried by every change event from both grids. Skip lets the grid's own
    // handling of the event still run.
    std::vector<wxString> committed;
    for (EditorPropertyGrid* g : {page->v1Grid(), page->v2Grid()})
        g->Bind(wxEVT_PG_CHANGED, [&](wxPropertyGridEvent& event) {
            committed.push_back(event.GetProperty()->GetValueAsString());
            event.Skip();
        });
    // Indexed by the state's value: the hint check below relies on Unchanged being 0 and Emptied
    // being 1.
    const wxString hints[] = {"<don't change>", "<empty>", ""};
    for (const StateCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(int(c.before)));
        pg()->SelectProperty(row("Album"), false);
        putState("Album", c.before);
        pg()->SelectProperty(row("Title"), false);
        pg()->SelectProperty(row("Album"), false);
        focusGrid();
        committed.clear();
        const std::string action = c.action;
        // Return opens the editor and a second Return commits it. "type nothing" presses Delete in
        // the open editor instead of typing; per the table, this takes a Set row back to Unchanged
        // and sends an empty value.
        if (action == "type" || action == "type nothing") {
            press(WXK_RETURN);
            ASSERT_TRUE(pg()->isEditorFocused());
            if (action == "type")
                sim.Text("Typed");
            else
                press(WXK_DELETE);
            testutil::settleEvents();
            press(WXK_RETURN);
        } else if (action == "button") {
            // The row's side buttons form a wxPGMultiButton. Button 0 is clicked with the real
            // mouse, and per the table it toggles Unchanged to Emptied and any other state back to
            // Unchanged.
            auto* buttons = dynamic_cast<wxPGMultiButton*>(pg()->GetEditorControlSecondary());
            ASSERT_TRUE(buttons);
            sim.MouseMove(buttons->GetButton(0)->GetScreenPosition() + wxPoint(5, 5));
            testutil::settleEvents();
            sim.MouseClick();
            testutil::settleEvents();
        } else if (action == "delete key") {
            press(WXK_DELETE);
        } else if (action == "double click") {
            // A double click is built as an event and handled directly. The property must be set
            // on it so the handler knows which row was hit.
            wxPropertyGridEvent event(wxEVT_PG_DOUBLE_CLICK, pg()->GetId());
            event.SetProperty(row("Album"));
            event.SetEventObject(pg());
            pg()->GetEventHandler()->ProcessEvent(event);
            testutil::settleEvents();
        } else if (action == "menu delete") {
            menu(wxID_CLEAR);
        } else if (action == "menu cut") {
            menu(wxID_CUT);
        } else if (action == "menu paste") {
            // The clipboard must hold text before the paste command, otherwise there is nothing to
            // paste.
            ASSERT_TRUE(wxTheClipboard->Open());
            wxTheClipboard->SetData(new wxTextDataObject("Pasted"));
            wxTheClipboard->Close();
            menu(wxID_PASTE);
        } else if (action == "menu upper") {
            menu(ID_Menu_CaseUpper);
        } else if (action == "clear") {
            // The click is delivered through the Clear button's own event handler. The table shows
            // it resets the row without sending a change event.
            page->window()->clearButton()->GetEventHandler()->ProcessEvent(
                *wxCommandEvent(wxEVT_BUTTON, page->window()->clearButton()->GetId()).Clone());
            testutil::settleEvents();
        }
        EXPECT_EQ(state("Album"), c.after);
        EXPECT_EQ(value("Album"), c.value);
        // Expects exactly one change event with that value, or none when the case names no
        // committed value.
        EXPECT_EQ(committed, c.committed ? std::vector<wxString>{c.committed} : std::vector<wxString>{});
        // The hint is only visible when the row has no value, so it is checked only for rows that
        // end Unchanged or Emptied.
        if (c.after != S) {
            EXPECT_EQ(row("Album")->GetAttribute(wxPG_ATTR_HINT).GetString(), hints[c.after]);
        }
        // Modified rows are drawn bold.
        EXPECT_EQ(row("Album")->HasFlag(wxPG_PROP_MODIFIED), c.after != U);
    }
    // This style flag is what draws modified rows in bold.
    EXPECT_TRUE(pg()->HasFlag(wxPG_BOLD_MODIFIED));
}

// The Apply test is run once for each tag mode.
class TagEditorApplyTest : public TagEditorCtrlTest, public ::testing::WithParamInterface<TagMode> {};

TEST_P(TagEditorApplyTest, ApplyWritesExactlyTheSetAndEmptiedRowsIntoTheSelectedFilesAsOneUndoStep)
{
    {
        const TagMode mode = GetParam();
        // The mode is set before loading, so the grid shown and the tag written both follow it.
        TagModeHolder::Instance()->setMode(mode);
        loadBoth(4);
        ASSERT_EQ(grid->GetNumberRows(), 4);
        UndoHistory* history = UndoHistory::Instance();
        history->clear();
        // Rows 1 and 2 (b.mp3 and c.mp3) are the target. The current file makes Apply enabled, and
        // the Fill test shows Apply stays disabled without one.
        selectRows({1, 2});
        FilesChanger::Instance()->setCurrentFile(1);
        testutil::settleEvents();
        ASSERT_TRUE(page->window()->applyButton()->IsEnabled());

        // Nothing changed: no task, no undo entry.
        page->clear();
        page->apply();
        EXPECT_EQ(history->count(), 0u);

        // Album and Year are set as a user would set them, while Comment is emptied by hand. Apply
        // then has to write two values and delete one field.
        pg()->changeAsUser(row("Album"), "New album");
        pg()->changeAsUser(row("Year"), "2024");
        putState("Comment", EditorPropertyGrid::Emptied);
        page->window()->applyButton()->GetEventHandler()->ProcessEvent(
            *wxCommandEvent(wxEVT_BUTTON, page->window()->applyButton()->GetId()).Clone());
        testutil::settleEvents();
        EXPECT_EQ(history->count(), 1u);

        // The General mode is checked in the ID3v2 tag, and its Album is also checked in ID3v1.
        // For example, mode GeneralTag gives tag = Id3v2Tag.
        const int tag = mode == GeneralTag ? Id3v2Tag : mode;
        // Only selected files change, and only in the set and emptied fields; Title stays "Title
        // n" in every file. Before Apply, Year is empty and Comment holds "Note n".
        auto expectApplied = [&](bool applied) {
            for (int f = 0; f < 4; ++f) {
                SCOPED_TRACE(f);
                const bool selected = applied && (f == 1 || f == 2);
                EXPECT_EQ(field(f, MP3FieldCode::Album, tag), selected ? "New album" : "Old album");
                EXPECT_EQ(field(f, MP3FieldCode::Year, tag), selected ? "2024" : "");
                EXPECT_EQ(field(f, MP3FieldCode::Comment, tag),
                          selected ? wxString() : wxString::Format("Note %d", f + 1));
                EXPECT_EQ(field(f, MP3FieldCode::Title, tag), wxString::Format("Title %d", f + 1));
                if (mode == GeneralTag) {
                    EXPECT_EQ(field(f, MP3FieldCode::Album, Id3v1Tag), selected ? "New album" : "Old album");
                }
            }
        };
        expectApplied(true);
        // One undo reverts both files, showing that Apply was a single step; redo brings it all
        // back.
        history->undo();
        expectApplied(false);
        history->redo();
        expectApplied(true);

        // After saving, each file is read back from disk by MP3File. It is also read by mutagen
        // through Python, which reads only the ID3v2 tag (load_v1=False) and prints the album, the
        // year or "-", and the number of COMM frames.
        CommandSaveAllFiles save;
        ASSERT_TRUE(save.execute());
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(f);
            const std::string path = folder + "/" + std::string(1, char('a' + f)) + ".mp3";
            MP3File file;
            ASSERT_TRUE(file.load(wxString::FromUTF8(path)));
            const bool selected = f == 1 || f == 2;
            EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Album, tag), selected ? "New album" : "Old album");
            int code = -1;
            const std::string out = fixture::runPython(
                "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1], load_v1=False)\n"
                "print(t['TALB'].text[0] if 'TALB' in t else '-')\n"
                "print(str(t['TDRC'].text[0]) if 'TDRC' in t else '-')\n"
                "print(len(t.getall('COMM')))\n",
                {path}, &code);
            EXPECT_EQ(code, 0) << out;
            // mutagen reads the ID3v2 tag: the ID3v1 mode leaves it alone.
            if (mode == Id3v1Tag)
                EXPECT_EQ(out, "Old album\n-\n1\n");
            else
                EXPECT_EQ(out, selected ? "New album\n2024\n0\n" : "Old album\n-\n1\n");
        }
    }
}

// One instance of the Apply test for each mode: General, ID3v1 and ID3v2.
INSTANTIATE_TEST_SUITE_P(TagModes, TagEditorApplyTest, ::testing::Values(GeneralTag, Id3v1Tag, Id3v2Tag));

TEST_F(TagEditorCtrlTest, FillTakesTheCurrentFilesValuesAndApplyAndFillNeedACurrentFile)
{
    loadBoth(2);
    // A current file of -1 means none: Apply and Fill are disabled, while Clear still works.
    FilesChanger::Instance()->setCurrentFile(-1);
    testutil::settleEvents();
    EXPECT_FALSE(page->window()->applyButton()->IsEnabled());
    EXPECT_FALSE(page->window()->fillButton()->IsEnabled());
    EXPECT_TRUE(page->window()->clearButton()->IsEnabled());

    FilesChanger::Instance()->setCurrentFile(1);
    testutil::settleEvents();
    EXPECT_TRUE(page->window()->applyButton()->IsEnabled());
    EXPECT_TRUE(page->window()->fillButton()->IsEnabled());
    // Composer is set before Fill to check that Fill also resets rows the file leaves empty.
    putState("Composer", EditorPropertyGrid::Set, "Kept?");
    // Fill copies the values of the current file (b.mp3) into the rows as Set. Fields that are
    // empty in the file become Unchanged.
    page->fill();
    EXPECT_EQ(state("Title"), EditorPropertyGrid::Set);
    EXPECT_EQ(value("Title"), "Title 2");
    EXPECT_EQ(value("Artist"), "Artist 2");
    EXPECT_EQ(value("Filename"), "b.mp3");
    // Empty in the file: left unchanged, and what was set before is cleared.
    EXPECT_EQ(state("Year"), EditorPropertyGrid::Unchanged);
    EXPECT_EQ(state("Composer"), EditorPropertyGrid::Unchanged);
    EXPECT_EQ(row("Year")->GetAttribute(wxPG_ATTR_HINT).GetString(), "<don't change>");

    page->clear();
    for (const char* name : {"Title", "Artist", "Filename"})
        EXPECT_EQ(state(name), EditorPropertyGrid::Unchanged) << name;
}

TEST_F(TagEditorCtrlTest, TheTagModeSwapsTheGridsAndKeepsTheRowsOfBoth)
{
    // The General mode shows the ID3v2 grid, which has rows such as Payment that the ID3v1 grid
    // lacks.
    TagModeHolder::Instance()->setMode(GeneralTag);
    EXPECT_EQ(pg(), page->v2Grid());
    EXPECT_EQ(page->v2Grid()->GetPropertyByName("Payment") != nullptr, true);
    pg()->changeAsUser(row("Composer"), "Bach");
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    testutil::settleEvents();
    EXPECT_EQ(pg(), page->v1Grid());
    EXPECT_TRUE(page->v1Grid()->IsShown());
    EXPECT_FALSE(page->v2Grid()->IsShown());
    EXPECT_EQ(page->v1Grid()->GetPropertyByName("Composer"), nullptr);
    // Each grid keeps its own row states while hidden. Composer, set in the ID3v2 grid, and Title,
    // set in the ID3v1 grid, both stay Set after the switches.
    pg()->changeAsUser(row("Title"), "One");
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    testutil::settleEvents();
    EXPECT_TRUE(page->v2Grid()->IsShown());
    EXPECT_EQ(EditorPropertyGrid::stateOf(page->v2Grid()->GetPropertyByName("Composer")), EditorPropertyGrid::Set);
    EXPECT_EQ(EditorPropertyGrid::stateOf(page->v1Grid()->GetPropertyByName("Title")), EditorPropertyGrid::Set);
}

TEST_F(TagEditorCtrlTest, StoredRowStatesRestoreEveryRowWhoseNameMatches)
{
    // Each case is a stored text, read back by restoreEditedValues as name=value pairs separated
    // by ";". An empty value makes a row Emptied, and names matching no row are skipped.
    const struct {
        const char* stored;
        const char* title;
        State titleState;
        State commentState;
    } cases[] = {
        {"Title=abc;Comment=;", "abc", EditorPropertyGrid::Set, EditorPropertyGrid::Emptied},
        {"Title=abc", "abc", EditorPropertyGrid::Set, EditorPropertyGrid::Unchanged},
        // A name of no row (a row of another list) is passed over, the rows
        // named keep their states.
        {"Nothing=abc;Title=abc;", "abc", EditorPropertyGrid::Set, EditorPropertyGrid::Unchanged},
        {"Title=abc;Gone=x;Comment=;", "abc", EditorPropertyGrid::Set, EditorPropertyGrid::Emptied},
        {"Main=x;Comment=c;", "", EditorPropertyGrid::Unchanged, EditorPropertyGrid::Set},
        // Pairs as the text splits: "y" names no row.
        {"Comment=x;Title=;y;", "", EditorPropertyGrid::Emptied, EditorPropertyGrid::Set},
        {"", "", EditorPropertyGrid::Unchanged, EditorPropertyGrid::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Resetting all rows first keeps one case's states from leaking into the next.
        pg()->clear();
        pg()->restoreEditedValues(c.stored);
        EXPECT_EQ(value("Title"), c.title);
        EXPECT_EQ(state("Title"), c.titleState);
        EXPECT_EQ(state("Comment"), c.commentState);
    }

    // A value holding "=" or ";" is not written, so it cannot come back as
    // something else; the other rows are.
    pg()->clear();
    // Comment's value holds ";" and "=", so editedValues leaves it out. Only modified rows are
    // written, in grid order, each as "name=value;", with an emptied row giving "Year=".
    pg()->changeAsUser(row("Comment"), "x;Title=");
    pg()->changeAsUser(row("Album"), "A");
    putState("Year", EditorPropertyGrid::Emptied);
    EXPECT_EQ(pg()->editedValues(), "Album=A;Year=;");
}

// Runs this test binary twice as child processes, first to write and then to read. Each run is
// limited to the phase test and shares only the settings file named in the environment.
TEST(TagEditorRestart, RowStatesAndGridStateSurviveARestart)
{
    // Written by one process, read by another: the settings file is all
    // they share.
    const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
    fixture::TempDir home;
    const std::string conf = home.path("Mivolt.conf");
    for (const char* phase : {"write", "read"}) {
        SCOPED_TRACE(phase);
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["MIVOLT_EDITOR_RESTART"] = phase;
        env.env["MIVOLT_EDITOR_CONF"] = wxString::FromUTF8(conf);
        wxArrayString output, errors;
        const wxString command =
            tests.GetFullPath() + " --gtest_filter=TagEditorRestartPhase.*";
        const long status = wxExecute(command, output, errors, wxEXEC_SYNC, &env);
        wxString all;
        for (const wxString& line : output)
            all << line << "\n";
        EXPECT_EQ(status, 0) << all;
        // A skipped phase reports zero passed tests, so requiring "1 test" ensures the phase
        // really ran its checks rather than skipping.
        EXPECT_NE(all.find("[  PASSED  ] 1 test"), wxString::npos) << all;
    }
}

TEST(TagEditorRestartPhase, WriteOrRead)
{
    wxString phase, conf;
    // Without both variables this is an ordinary test run, and the phase skips itself.
    if (!wxGetEnv("MIVOLT_EDITOR_RESTART", &phase) || !wxGetEnv("MIVOLT_EDITOR_CONF", &conf))
        GTEST_SKIP() << "run by RowStatesAndGridStateSurviveARestart";
    ScopedGlobalConfig config(new SettingsConfig(conf));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Editor", wxPoint(0, 0), wxSize(300, 700));
    auto* page = new TagEditorCtrl(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page->window(), wxSizerFlags(1).Expand());
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    testutil::settleEvents();
    EditorPropertyGrid* v1 = page->v1Grid();
    EditorPropertyGrid* v2 = page->v2Grid();
    // The write phase leaves Album Set, Comment Emptied (modified with an empty value) and Writer
    // Set in the ID3v1 grid. It also leaves Composer selected and the splitter at 123, and the
    // read phase expects each of these back.
    if (phase == "write") {
        v2->changeAsUser(v2->GetPropertyByName("Album"), "Kept album");
        v2->GetPropertyByName("Comment")->SetModifiedStatus(true);
        v1->changeAsUser(v1->GetPropertyByName("Writer"), "W");
        v2->SelectProperty(v2->GetPropertyByName("Composer"));
        v2->SetSplitterPosition(123);
    } else {
        EXPECT_EQ(v2->GetPropertyByName("Album")->GetValueAsString(), "Kept album");
        EXPECT_EQ(EditorPropertyGrid::stateOf(v2->GetPropertyByName("Album")), EditorPropertyGrid::Set);
        EXPECT_EQ(EditorPropertyGrid::stateOf(v2->GetPropertyByName("Comment")), EditorPropertyGrid::Emptied);
        EXPECT_EQ(EditorPropertyGrid::stateOf(v2->GetPropertyByName("Title")), EditorPropertyGrid::Unchanged);
        EXPECT_EQ(EditorPropertyGrid::stateOf(v1->GetPropertyByName("Writer")), EditorPropertyGrid::Set);
        EXPECT_EQ(v2->GetSelection(), v2->GetPropertyByName("Composer"));
        EXPECT_EQ(v2->GetSplitterPosition(), 123);
    }
    // The page is deleted and its frame destroyed while config is still in scope, so whatever the
    // page writes at its end goes to this run's settings file.
    delete page;
    frame->Destroy();
    testutil::settleEvents();
}

} // namespace

namespace {

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the page in both tag modes,
// with set, emptied and unchanged rows and an open editor.
TEST_F(TagEditorCtrlTest, Screenshots)
{
    // Skips unless the variable names a folder for the pictures.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    loadBoth(2);
    FilesChanger::Instance()->setCurrentFile(0);
    for (TagMode mode : {Id3v2Tag, Id3v1Tag}) {
        TagModeHolder::Instance()->setMode(mode);
        testutil::settleEvents();
        pg()->changeAsUser(row("Album"), "New album");
        pg()->changeAsUser(row("Genre"), "Rock");
        putState("Comment", EditorPropertyGrid::Emptied);
        // Rating is set only in the ID3v2 mode; in the ID3v1 mode the picture shows the other
        // changes only.
        if (mode == Id3v2Tag)
            pg()->changeAsUser(row("Rating"), "204");
        pg()->SelectProperty(row("Year"), false);
        pg()->SetFocus();
        testutil::settleEvents();
        EXPECT_TRUE(testutil::saveScreenshot(pageFrame, shots, mode == Id3v1Tag ? "editor-page-id3v1" : "editor-page-id3v2"));
    }
    // The emptied Comment's editor open with its cross, the rating unchanged.
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    // Rating is put back to Unchanged, and selecting the emptied Comment row shows its editor
    // open.
    putState("Rating", EditorPropertyGrid::Unchanged);
    pg()->SelectProperty(row("Comment"), false);
    testutil::settleEvents();
    EXPECT_TRUE(testutil::saveScreenshot(pageFrame, shots, "editor-page-emptied-open"));
}

} // namespace
