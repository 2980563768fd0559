// The keyboard and clipboard of the panels' property grids, driven by the
// keys of the UI simulator, and the grid's rows, splitter and saved state.
#include "PropertyGridFixture.h"

#include "panels/PropertyGridVar.h"
#include "tags/Id3Genres.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/propgrid/editors.h>
#include <wx/textctrl.h>

namespace {

TEST_F(PropertyGridTest, PopulateBuildsCategoriesTextChoiceAndRatingRowsWithTheirAttributes)
{
    EXPECT_TRUE(row("Main")->IsCategory());
    EXPECT_TRUE(row("More")->IsCategory());
    EXPECT_EQ(EditorPropertyGrid::getMP3Code(row("Title")), 7);
    EXPECT_EQ(EditorPropertyGrid::getMP3Code(row("Genre")), 11);
    EXPECT_TRUE(EditorPropertyGrid::isReadOnly(row("Directory")));
    EXPECT_FALSE(EditorPropertyGrid::isReadOnly(row("Title")));
    EXPECT_FALSE(EditorPropertyGrid::isUnicode(row("Title")));
    EXPECT_EQ(row("Title")->GetEditorClass()->GetName(), "TextButtonEditor");
    EXPECT_EQ(row("Genre")->GetEditorClass()->GetName(), "ComboBoxButtonEditor");
    EXPECT_EQ(row("Rating")->GetEditorClass()->GetName(), "RatingButtonEditor");
    EXPECT_EQ(row("Genre")->GetChoices().GetCount(), 126u);
    EXPECT_EQ(row("Genre")->GetChoices().GetLabel(0), Id3Genres::GenresSorted()[0]);
    // Every value row starts unchanged.
    for (const char* name : {"Title", "Artist", "Genre", "Rating", "Comment"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(state(name), EditorPropertyGrid::Unchanged);
        EXPECT_EQ(hint(name), "<don't change>");
    }
}

TEST_F(PropertyGridTest, PopulateFitsTheSplitterToTheWidestCaptionAndAnEmptyListLeavesIt)
{
    wxClientDC dc(grid);
    dc.SetFont(grid->GetFont());
    const int widest = dc.GetTextExtent("Directory").x;
    EXPECT_GT(grid->GetSplitterPosition(), widest + 30);
    EXPECT_LT(grid->GetSplitterPosition(), widest + 30 + 40);

    EditorPropertyGrid* empty = new EditorPropertyGrid(panel);
    empty->SetSize(300, 200);
    empty->SetSplitterPosition(77);
    empty->populate(TestRows, 0);
    EXPECT_EQ(empty->GetSplitterPosition(), 77);
}

TEST_F(PropertyGridTest, TabWalksTheValueRowsOpensEditorsWithTextSelectedAndLeavesTheGridAtTheEnds)
{
    setByUser("Title", "Song");
    setByUser("Artist", "Band");
    select("Title");
    sim.MouseMove(grid->GetScreenPosition() + wxPoint(20, 20));
    testutil::settleEvents();
    grid->SetFocus();
    testutil::settleEvents();

    // Tab on a row whose editor is not focused opens it, all text selected.
    press(WXK_TAB);
    ASSERT_TRUE(grid->isEditorFocused());
    auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetStringSelection(), "Song");

    // The next Tab stops on the read-only Directory row, without an editor;
    // one more goes on to Artist's editor.
    press(WXK_TAB);
    EXPECT_EQ(grid->GetSelection(), row("Directory"));
    EXPECT_FALSE(grid->isEditorFocused());
    press(WXK_TAB);
    EXPECT_EQ(grid->GetSelection(), row("Artist"));
    EXPECT_TRUE(grid->isEditorFocused());
    text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetStringSelection(), "Band");

    // Shift+Tab goes back the same way, and from the first row out of the
    // grid.
    press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(grid->GetSelection(), row("Directory"));
    press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(grid->GetSelection(), row("Title"));
    EXPECT_TRUE(grid->isEditorFocused());
    press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(focus(), before);

    // From the last row Tab leaves forwards.
    select("Comment");
    press(WXK_TAB);
    EXPECT_TRUE(grid->isEditorFocused());
    press(WXK_TAB);
    EXPECT_EQ(focus(), after);
}

TEST_F(PropertyGridTest, TabOnAReadOnlyRowMovesOnEnterOpensAndClosesTheEditorHomeAndEndJump)
{
    select("Directory");
    press(WXK_TAB);
    EXPECT_EQ(grid->GetSelection(), row("Artist"));
    EXPECT_TRUE(grid->isEditorFocused());

    // Enter commits what was typed and gives the focus back to the grid.
    wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(text);
    sim.Text("Typed");
    testutil::settleEvents();
    press(WXK_RETURN);
    EXPECT_FALSE(grid->isEditorFocused());
    EXPECT_EQ(value("Artist"), "Typed");
    EXPECT_EQ(state("Artist"), EditorPropertyGrid::Set);
    press(WXK_RETURN);
    EXPECT_TRUE(grid->isEditorFocused());
    press(WXK_RETURN);

    // Enter on a read-only row does nothing.
    select("Directory");
    press(WXK_RETURN);
    EXPECT_FALSE(grid->isEditorFocused());

    press(WXK_END);
    EXPECT_EQ(grid->GetSelection(), row("Comment"));
    press(WXK_HOME);
    EXPECT_EQ(grid->GetSelection(), row("Title"));
    press(WXK_PAGEDOWN);
    EXPECT_EQ(grid->GetSelection(), row("Comment"));
    press(WXK_PAGEUP);
    EXPECT_EQ(grid->GetSelection(), row("Title"));
}

// What one clipboard key does to a row, and to the clipboard.
struct ClipboardCase {
    const char* name;
    int key;            // with Ctrl, or WXK_DELETE alone
    const char* row;
    const char* before; // the row's value before ("" for unchanged)
    const char* clipboard; // text on the clipboard before; null: no text at all
    const char* after;  // the row's value after
    EditorPropertyGrid::RowState state;
    const char* clipboardAfter;
};

TEST_F(PropertyGridTest, ClipboardKeysActOnceOnTheSelectedRowAsTheMenuLabelsSay)
{
    const ClipboardCase cases[] = {
        {"copy", 'C', "Title", "Song", "", "Song", EditorPropertyGrid::Set, "Song"},
        {"cut", 'X', "Title", "Song", "", "", EditorPropertyGrid::Unchanged, "Song"},
        {"paste", 'V', "Title", "", "New", "New", EditorPropertyGrid::Set, "New"},
        {"paste over", 'V', "Title", "Old", "New", "New", EditorPropertyGrid::Set, "New"},
        {"paste empty", 'V', "Title", "Old", "", "Old", EditorPropertyGrid::Set, ""},
        {"paste no text", 'V', "Title", "Old", nullptr, "Old", EditorPropertyGrid::Set, ""},
        {"cut read-only", 'X', "Directory", "/music", "", "/music", EditorPropertyGrid::Set, "/music"},
        {"paste read-only", 'V', "Directory", "/music", "x", "/music", EditorPropertyGrid::Set, "x"},
        {"delete", WXK_DELETE, "Title", "Song", "", "", EditorPropertyGrid::Unchanged, ""},
        {"delete read-only", WXK_DELETE, "Directory", "/music", "", "/music", EditorPropertyGrid::Set, ""},
        {"copy genre", 'C', "Genre", "Rock", "", "Rock", EditorPropertyGrid::Set, "Rock"},
        {"paste genre", 'V', "Genre", "", "Free text", "Free text", EditorPropertyGrid::Set, "Free text"},
    };
    // A menu accelerator for the same chords counts how often they reach it.
    int accelerated = 0;
    wxAcceleratorEntry entries[] = {{wxACCEL_CTRL, 'X', wxID_CUT}, {wxACCEL_CTRL, 'C', wxID_COPY},
                                    {wxACCEL_CTRL, 'V', wxID_PASTE}};
    frame->SetAcceleratorTable(wxAcceleratorTable(3, entries));
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++accelerated; });
    sim.MouseMove(grid->GetScreenPosition() + wxPoint(20, 20));
    for (const ClipboardCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxPGProperty* p = row(c.row);
        p->SetValue(wxString(c.before));
        p->SetModifiedStatus(*c.before != 0);
        if (c.clipboard)
            setClipboard(new wxTextDataObject(c.clipboard));
        else
            setClipboard(new wxBitmapDataObject(wxBitmap(4, 4)));
        select(c.row);
        press(c.key, c.key == WXK_DELETE ? wxMOD_NONE : wxMOD_CONTROL);
        EXPECT_EQ(value(c.row), c.after);
        if (*c.after)
            EXPECT_EQ(state(c.row), c.state);
        else
            EXPECT_EQ(state(c.row), EditorPropertyGrid::Unchanged);
        EXPECT_EQ(testutil::clipboardText(), c.clipboardAfter);
    }
    EXPECT_EQ(accelerated, 0);
}

TEST_F(PropertyGridTest, KeysInAnOpenEditorAreTheEditors)
{
    setByUser("Title", "Song");
    select("Title");
    sim.MouseMove(grid->GetScreenPosition() + wxPoint(20, 20));
    press(WXK_RETURN);
    ASSERT_TRUE(grid->isEditorFocused());
    auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(text);
    // All of it is selected: Delete removes the text in the editor, not the
    // row's value, until the edit is committed.
    press(WXK_DELETE);
    EXPECT_EQ(text->GetValue(), "");
    EXPECT_EQ(value("Title"), "Song");
    sim.Text("abc");
    testutil::settleEvents();
    press('A', wxMOD_CONTROL);
    EXPECT_EQ(text->GetStringSelection(), "abc");
    press(WXK_RETURN);
    EXPECT_EQ(value("Title"), "abc");
}

TEST_F(PropertyGridTest, SplitterPositionIsTheFirstUsableSplitterposEntryOfTheGridsPages)
{
    const struct {
        const char* state;
        int position;
    } cases[] = {
        {"selection=Title;splitterpos=150,200;descboxheight=50", 150},
        {"splitterpos=0;splitterpos=88", 88},
        {"splitterpos=abc,5;splitterpos=-3;splitterpos=40", 40},
        {"splitterpos=25", 25},
        {"nothing=here", 0},
        {"", 0},
        {"a\\;splitterpos=99;b=1", 0},       // escaped: part of another entry
        {"x=1|splitterpos=120", 0},           // the second page does not exist
        {"splitterpos=12345678901234", 0},    // no splitter of that size
        {"splitterpos=\\,7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(PropertyGridVar::splitterPosOf(c.state), c.position);
    }
    EXPECT_EQ(PropertyGridVar::splitterPosOf("x=1|splitterpos=120", 2), 120);
}

TEST_F(PropertyGridTest, StateRoundTripsThroughTheSettingsAndASmallSplitterIsLeftAlone)
{
    select("Artist");
    grid->SetSplitterPosition(140);
    grid->PropertyGridVar::saveState("/Test/st");
    wxString stored;
    ASSERT_TRUE(wxConfigBase::Get()->Read("/Test/st", &stored));
    EXPECT_NE(stored.find("splitterpos=140"), wxString::npos);

    grid->SelectProperty(row("Title"));
    grid->SetSplitterPosition(90);
    grid->PropertyGridVar::loadState("/Test/st");
    EXPECT_EQ(grid->GetSelection(), row("Artist"));
    EXPECT_EQ(grid->GetSplitterPosition(), 140);

    // Below 30 the stored position is left to the framework's own restore.
    grid->SetSplitterPosition(100);
    wxConfigBase::Get()->Write("/Test/small", "splitterpos=25");
    grid->PropertyGridVar::loadState("/Test/small");
    EXPECT_NE(grid->GetSplitterPosition(), 25);
    // Nothing stored changes nothing.
    grid->SetSplitterPosition(100);
    grid->PropertyGridVar::loadState("/Test/absent");
    EXPECT_EQ(grid->GetSplitterPosition(), 100);
}

// A grid hidden for a whole run (the ID3v1 grids in the General mode) never
// gets its width: what it stores is the caption column it was to have, not
// the sliver the framework left it, which cut "Title" to "Titl" at every
// later start.
TEST_F(PropertyGridTest, AGridThatNeverHadItsWidthStoresTheCaptionColumnItWasToHave)
{
    EditorPropertyGrid* hidden = new EditorPropertyGrid(panel);
    hidden->Hide();
    hidden->SetSize(40, 100);
    hidden->populate(TestRows, std::size(TestRows));
    wxClientDC dc(hidden);
    dc.SetFont(hidden->GetFont());
    const int fitted = dc.GetTextExtent("Directory").x + 30;
    hidden->PropertyGridVar::saveState("/Test/hidden");
    wxString stored;
    ASSERT_TRUE(wxConfigBase::Get()->Read("/Test/hidden", &stored));
    EXPECT_GT(PropertyGridVar::splitterPosOf(stored), fitted) << stored;
    EXPECT_LT(PropertyGridVar::splitterPosOf(stored), fitted + 40) << stored;

    // Restored into a grid that is laid out, the captions show whole.
    grid->SetSplitterPosition(50);
    grid->PropertyGridVar::loadState("/Test/hidden");
    testutil::settleEvents();
    EXPECT_EQ(grid->GetSplitterPosition(), PropertyGridVar::splitterPosOf(stored));

    EXPECT_EQ(PropertyGridVar::withSplitterPos("selection=Title;splitterpos=45,1;scrollpos=0,0", 120),
              "selection=Title;splitterpos=120,1;scrollpos=0,0");
    EXPECT_EQ(PropertyGridVar::withSplitterPos("selection=Title", 120), "selection=Title;splitterpos=120");
}

TEST_F(PropertyGridTest, DisablePropertiesDisablesEveryValueRowAndEnablesThemAgain)
{
    grid->disableProperties(true);
    for (const char* name : {"Title", "Directory", "Artist", "Genre", "Rating", "Comment"})
        EXPECT_FALSE(row(name)->IsEnabled()) << name;
    grid->disableProperties(false);
    for (const char* name : {"Title", "Directory", "Artist", "Genre", "Rating", "Comment"})
        EXPECT_TRUE(row(name)->IsEnabled()) << name;
}

} // namespace
