/*
 * Checks TagSyncDialog, one dialog object shared by every caller, with three controls. The way box
 * chooses the direction of copying, the only-blank box limits copying to empty fields, and the
 * apply-to box picks the selected rows or all rows. UpdateWindowUI must run after each change of
 * way, because it is what enables or forces the only-blank box. OK must sync the chosen files as a
 * single undo step, and Cancel must change nothing. The helpers shown, choose and press drive the
 * dialog without a user, and the fixture deletes the dialog after each test so every test starts
 * from a fresh one.
 */
#include "app/TagSyncDialog.h"
#include "core/UndoHistory.h"

#include "../core/EditingFixture.h"
#include "../core/FakeFileTable.h"
#include "../core/FakeWaitProgress.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/uiaction.h>

#include <cstdlib>

namespace {

using Code = MP3FieldCode;

class TagSyncDialogTest : public EditingTest {
protected:
    // Deleting the shared dialog keeps one test's choices from reaching the next.
    ~TagSyncDialogTest() override { TagSyncDialog::DeleteInstance(); }

    // Two files: ID3v1 title "v1 title" and artist "v1 artist", ID3v2 artist
    // "v2 artist" only.
    void putAndLoad()
    {
        fixture::Id3v1Spec spec;
        spec.title = "v1 title";
        spec.artist = "v1 artist";
        // Both files are identical, so the cases below differ only in which rows they touch.
        for (const char* name : {"a.mp3", "b.mp3"})
            put(name, mp3({fixture::textFrame("TPE1", "v2 artist")}, &spec));
        load(GeneralTag);
        table.showAll();
    }
    // Instance hands back the same object until DeleteInstance is called. UpdateWindowUI runs the
    // update handlers, so the enabled state and the ticks are current before any check.
    TagSyncDialog* shown()
    {
        TagSyncDialog* dialog = TagSyncDialog::Instance();
        dialog->Show();
        testutil::settleEvents();
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog;
    }
    // The way is set and the UI updated first, so the box is enabled or disabled for that way
    // before its tick is set. While the box is disabled (both ways), the forced tick is left
    // alone. A scope of 0 means the selected rows and 1 means all rows.
    void choose(TagSyncDialog* dialog, int way, bool onlyBlank, int scope)
    {
        dialog->wayBox()->SetSelection(way);
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        if (dialog->onlyBlankBox()->IsEnabled())
            dialog->onlyBlankBox()->SetValue(onlyBlank);
        dialog->applyToBox()->SetSelection(scope);
    }
    // Sends the button's event straight to its handler, which runs the same code as a click
    // without moving the mouse.
    void press(TagSyncDialog* dialog, int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    FakeWaitProgress wait;
    FakeFileTable table;
    FakeShell shell;
};

// The box is forced on while both ways are chosen; back on one way it shows
// what the user had chosen, not the forced tick.
TEST_F(TagSyncDialogTest, BothWaysForcesOnlyBlankFieldsUntilAnotherWayIsChosen)
{
    TagSyncDialog* dialog = shown();
    // The box starts ticked.
    EXPECT_TRUE(dialog->onlyBlankBox()->GetValue());
    dialog->onlyBlankBox()->SetValue(false);
    dialog->wayBox()->SetSelection(2);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // Way 2 is both ways, as WayOfChoice shows below; it disables the box and forces the tick.
    EXPECT_FALSE(dialog->onlyBlankBox()->IsEnabled());
    EXPECT_TRUE(dialog->onlyBlankBox()->GetValue());

    dialog->wayBox()->SetSelection(0);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog->onlyBlankBox()->IsEnabled());
    // Back on one way, the user's earlier untick comes back, and a second update below does not
    // force the tick again.
    EXPECT_FALSE(dialog->onlyBlankBox()->GetValue());
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dialog->onlyBlankBox()->GetValue());

    // Ticked by the user before: still ticked after the visit.
    dialog->onlyBlankBox()->SetValue(true);
    dialog->wayBox()->SetSelection(2);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    dialog->wayBox()->SetSelection(1);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog->onlyBlankBox()->GetValue());

    // Choice index 0 copies ID3v2 to ID3v1, 1 copies ID3v1 to ID3v2, and 2 copies both ways.
    const TagSyncWay ways[] = {SyncId3v2ToId3v1, SyncId3v1ToId3v2, SyncBothWays};
    for (int choice = 0; choice < 3; ++choice)
        EXPECT_EQ(TagSyncDialog::WayOfChoice(choice), ways[choice]);
}

TEST_F(TagSyncDialogTest, OkSynchronisesTheChosenFilesAsOneUndoableStep)
{
    putAndLoad();
    struct Case {
        const char* name;
        int way;
        bool onlyBlank;
        int scope;
        std::vector<int> selected;
        // After OK: ID3v2 title and ID3v1 artist of files 0 and 1.
        wxString v2Title0, v2Title1, v1Artist0, v1Artist1;
    };
    // In case 1 only row 1 gets "v1 title" in ID3v2. In case 3 the ID3v1 artist stays, because it
    // is not blank. In case 4 both ways forces only-blank: the empty ID3v2 title is filled in, and
    // the ID3v1 artist is kept.
    const Case cases[] = {
        {"ID3v1 to ID3v2, selected", 1, false, 0, {1}, "", "v1 title", "v1 artist", "v1 artist"},
        {"ID3v2 to ID3v1, all", 0, false, 1, {}, "", "", "v2 artist", "v2 artist"},
        {"ID3v2 to ID3v1 only blank", 0, true, 1, {}, "", "", "v1 artist", "v1 artist"},
        {"both ways, all", 2, false, 1, {}, "v1 title", "v1 title", "v1 artist", "v1 artist"},
    };
    UndoHistory* history = UndoHistory::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below measures only this OK.
        history->clear();
        table.selectedRows = c.selected;
        TagSyncDialog* dialog = shown();
        choose(dialog, c.way, c.onlyBlank, c.scope);
        press(dialog, wxID_OK);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(v2(0, Code::Title), c.v2Title0);
        EXPECT_EQ(v2(1, Code::Title), c.v2Title1);
        EXPECT_EQ(v1(0, Code::Artist), c.v1Artist0);
        EXPECT_EQ(v1(1, Code::Artist), c.v1Artist1);
        // Both files' changes make exactly one undo step.
        ASSERT_EQ(history->count(), 1u);
        // Undoing restores the files for the next case; the two checks confirm the state was put
        // back.
        history->undo();
        EXPECT_EQ(v2(1, Code::Title), "");
        EXPECT_EQ(v1(0, Code::Artist), "v1 artist");
    }
}

TEST_F(TagSyncDialogTest, CancelRunsNothingAndTheChoicesStayForTheNextOpening)
{
    putAndLoad();
    TagSyncDialog* dialog = shown();
    choose(dialog, 1, false, 1);
    press(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
    EXPECT_EQ(v2(0, Code::Title), "");

    TagSyncDialog* again = shown();
    // Opening again returns the same object, which still holds the choices made before Cancel.
    EXPECT_EQ(again, dialog);
    EXPECT_EQ(again->wayBox()->GetSelection(), 1);
    EXPECT_FALSE(again->onlyBlankBox()->GetValue());
    EXPECT_EQ(again->applyToBox()->GetSelection(), 1);
    again->Hide();
}

TEST_F(TagSyncDialogTest, AClickOnOkWithNothingSelectedAddsNoUndoStep)
{
    putAndLoad();
    table.selectedRows.clear();
    TagSyncDialog* dialog = shown();
    choose(dialog, 1, false, 0);
    // A real mouse move and click, placed 8 px inside the OK button's corner, go through the event
    // loop the way a user's click does.
    wxUIActionSimulator sim;
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    sim.MouseMove(ok->GetScreenRect().GetPosition() + wxPoint(8, 8));
    testutil::settleEvents();
    sim.MouseClick();
    testutil::settleEvents();
    EXPECT_FALSE(dialog->IsShown());
    // The dialog closes, but with no rows selected and scope 0 it records no undo step and changes
    // no tag.
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
    EXPECT_EQ(v2(0, Code::Title), "");

    // A screenshot of the dialog is written only when the variable names a folder.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (shots) {
        dialog->wayBox()->SetSelection(2);
        EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "tag-sync-dialog"));
        dialog->Hide();
    }
}

} // namespace
