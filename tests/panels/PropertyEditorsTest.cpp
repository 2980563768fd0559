// The editors of the panels' grids: the rating stars by mouse and keys, the
// genre combo box with typed text, and the tick-or-cross side button.
#include "PropertyGridFixture.h"

#include "app/RatingCtrl.h"
#include "app/ResourceImages.h"
#include "panels/RatingEditor.h"
#include "panels/SideButton.h"
#include "panels/TextButtonEditor.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/odcombo.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

class PropertyEditorsTest : public PropertyGridTest {
protected:
    PropertyEditorsTest()
    {
        grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
            committed.push_back(event.GetProperty()->GetValueAsString());
            event.Skip();
        });
    }

    wxPGMultiButton* buttons() const { return dynamic_cast<wxPGMultiButton*>(grid->GetEditorControlSecondary()); }
    // Whether the side button shows the tick (else the cross).
    bool showsTick() const
    {
        return static_cast<const TextButtonEditor*>(row("Title")->GetEditorClass())->tickShown();
    }
    void clickAt(const wxPoint& point)
    {
        sim.MouseMove(point);
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }
    void clickSideButton()
    {
        wxWindow* button = buttons()->GetButton(0);
        clickAt(button->GetScreenRect().GetPosition() + wxPoint(5, 5));
    }

    std::vector<wxString> committed;
};

TEST_F(PropertyEditorsTest, SideButtonSwitchesAnEmptyRowBetweenDontChangeAndEmptyAndKeepsTypedText)
{
    select("Title");
    ASSERT_TRUE(buttons());
    EXPECT_TRUE(showsTick());

    // Tick with an empty value: the cross, "<empty>", nothing committed.
    clickSideButton();
    EXPECT_FALSE(showsTick());
    EXPECT_EQ(state("Title"), EditorPropertyGrid::Emptied);
    EXPECT_EQ(hint("Title"), "<empty>");
    EXPECT_TRUE(committed.empty());

    // The cross again: "<don't change>", an empty value committed.
    clickSideButton();
    EXPECT_TRUE(showsTick());
    EXPECT_EQ(state("Title"), EditorPropertyGrid::Unchanged);
    EXPECT_EQ(hint("Title"), "<don't change>");
    EXPECT_EQ(committed, std::vector<wxString>{""});

    // Text typed but not committed: the tick only switches to the cross and
    // the text is committed.
    committed.clear();
    auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(text);
    clickAt(text->GetScreenRect().GetPosition() + wxPoint(5, 5));
    sim.Text("Typed");
    testutil::settleEvents();
    clickSideButton();
    EXPECT_FALSE(showsTick());
    EXPECT_EQ(value("Title"), "Typed");
    EXPECT_EQ(state("Title"), EditorPropertyGrid::Set);
    EXPECT_EQ(committed, std::vector<wxString>{"Typed"});

    // The cross on a set row empties it back to "<don't change>".
    clickSideButton();
    EXPECT_TRUE(showsTick());
    EXPECT_EQ(value("Title"), "");
    EXPECT_EQ(state("Title"), EditorPropertyGrid::Unchanged);
}

TEST_F(PropertyEditorsTest, AnEmptiedRowOpensWithTheCrossAndDoubleClickActsAsTheButton)
{
    select("Artist");
    clickSideButton();
    ASSERT_EQ(state("Artist"), EditorPropertyGrid::Emptied);
    select("Title");
    select("Artist");
    EXPECT_FALSE(showsTick());

    wxPropertyGridEvent dclick(wxEVT_PG_DOUBLE_CLICK, grid->GetId());
    dclick.SetProperty(row("Artist"));
    dclick.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(dclick);
    testutil::settleEvents();
    EXPECT_EQ(state("Artist"), EditorPropertyGrid::Unchanged);
    EXPECT_TRUE(showsTick());

    // On another row the double click selects it first.
    dclick.SetProperty(row("Comment"));
    grid->GetEventHandler()->ProcessEvent(dclick);
    testutil::settleEvents();
    EXPECT_EQ(grid->GetSelection(), row("Comment"));
    EXPECT_EQ(state("Comment"), EditorPropertyGrid::Emptied);
    // Not on a category, nor on a read-only row's button (it has none).
    dclick.SetProperty(row("More"));
    grid->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ(state("Comment"), EditorPropertyGrid::Emptied);
}

TEST_F(PropertyEditorsTest, RatingStarsCommitAtOnceByMouseAndArrowKeys)
{
    select("Rating");
    auto* rating = dynamic_cast<RatingCtrl*>(grid->GetEditorControl());
    ASSERT_TRUE(rating);
    // The third star.
    clickAt(rating->GetScreenRect().GetPosition() + wxPoint(2 * 11 + 6, 8));
    EXPECT_EQ(value("Rating"), "153");
    EXPECT_EQ(state("Rating"), EditorPropertyGrid::Set);
    EXPECT_EQ(committed, std::vector<wxString>{"153"});

    press(WXK_RIGHT);
    EXPECT_EQ(value("Rating"), "204");
    press(WXK_LEFT);
    press(WXK_LEFT);
    EXPECT_EQ(value("Rating"), "102");
    EXPECT_EQ(committed.size(), 4u);

    // A value set from outside reaches the control without being committed
    // again.
    committed.clear();
    grid->SetPropertyValue(row("Rating"), "255");
    testutil::settleEvents();
    EXPECT_EQ(rating->getValueAsString(), "255");
    EXPECT_TRUE(committed.empty());
}

TEST_F(PropertyEditorsTest, RatingCellsDrawAsManyStarsAsTheRatingHolds)
{
    RatingEditor editor;
    const struct {
        const char* text;
        int stars;
    } cases[] = {{"255", 5}, {"20", 0}, {"21", 1}, {"153", 3}, {"abc", 0}, {"", 0}};
    const wxBitmap star = LoadPngResource("rating_16.png");
    ASSERT_TRUE(star.IsOk());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wxBitmap canvas(120, 20);
        {
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            editor.DrawValue(dc, wxRect(2, 2, 116, 18), row("Rating"), c.text);
        }
        const wxImage image = canvas.ConvertToImage();
        int drawn = 0;
        // The middle of each star place, left to right.
        for (int i = 0; i < 6; ++i) {
            const int x = 4 + i * star.GetWidth() + star.GetWidth() / 2;
            if (x < image.GetWidth() && !(image.GetRed(x, 8) == 255 && image.GetGreen(x, 8) == 255 &&
                                          image.GetBlue(x, 8) == 255))
                ++drawn;
        }
        EXPECT_EQ(drawn, c.stars);
    }
}

TEST_F(PropertyEditorsTest, GenreTakesAListedNameAndFreeTextTypedIntoItsComboBox)
{
    select("Genre");
    auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(grid->GetEditorControl());
    ASSERT_TRUE(combo);
    for (const char* typed : {"Rock", "My own genre"}) {
        SCOPED_TRACE(typed);
        committed.clear();
        sim.MouseMove(grid->GetScreenPosition() + wxPoint(20, 20));
        press(WXK_RETURN); // opens the editor, its text selected
        ASSERT_TRUE(grid->isEditorFocused());
        sim.Text(typed);
        testutil::settleEvents();
        EXPECT_EQ(combo->GetValue(), typed);
        EXPECT_TRUE(grid->IsEditorsValueModified());
        press(WXK_RETURN);
        EXPECT_EQ(value("Genre"), typed);
        EXPECT_EQ(state("Genre"), EditorPropertyGrid::Set);
        EXPECT_EQ(committed, std::vector<wxString>{wxString(typed)});
        grid->SetFocus();
        testutil::settleEvents();
    }
}

} // namespace

// Grids made after others share their editors, and a plain grid's text rows
// keep the framework's own editor: making a second editor grid once deleted a
// duplicate editor, whose base class cleared the framework's text editor.
TEST_F(PropertyEditorsTest, MoreGridsLeaveEveryGridItsEditors)
{
    auto* second = new EditorPropertyGrid(panel);
    auto* third = new EditorPropertyGrid(panel);
    EXPECT_EQ(second->GetEditorByName("TextButtonEditor"), grid->GetEditorByName("TextButtonEditor"));
    third->Destroy();
    second->Destroy();

    auto* plain = new wxPropertyGrid(panel);
    wxPGProperty* text = plain->Append(new wxStringProperty("Plain", wxPG_LABEL, "x"));
    wxPGProperty* combo = plain->Append(new wxEditEnumProperty("Combo", wxPG_LABEL, wxArrayString(1, "a")));
    EXPECT_NE(text->GetEditorClass(), nullptr);
    EXPECT_NE(combo->GetEditorClass(), nullptr);
    plain->Destroy();
}
