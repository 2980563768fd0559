/*
 * Tests the column chooser dialog, which shows the ID3v2 and ID3v1 column sets as two notebook
 * pages of check lists. A modal-expectation helper runs an action supplied by the test on the open
 * dialog and then presses OK or Cancel by sending the button event to that button's own handler.
 * The fixture resets the global column sets before and after each test, and in between marks
 * Rating shown in the v2 set and Title hidden in the v1 set, so those two marks appear in the
 * lists. The tests cover captions and their order, what OK reports through the dialog's two
 * signals, what Cancel restores, and the size limits.
 */
#include "app/ColumnsDialog.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/notebook.h>
#include <wx/testing.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::pair<std::string, bool>>;

// Captions in list order, as UTF-8, for comparison with plain string vectors.
std::vector<std::string> items(wxCheckListBox* list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i).utf8_string());
    return out;
}

// Only the captions whose box is checked, still in list order.
std::vector<std::string> checkedItems(wxCheckListBox* list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (list->IsChecked(i))
            out.push_back(list->GetString(i).utf8_string());
    return out;
}

// Finds the row by its caption and sets its mark; the tests pass only captions that the list
// holds.
void check(wxCheckListBox* list, const wxString& caption, bool on)
{
    list->Check(unsigned(list->FindString(caption)), on);
}

class ExpectColumns : public wxExpectModalBase<ColumnsDialog, ExpectColumns> {
public:
    ExpectColumns(std::function<void(ColumnsDialog&)> act, int button) : m_act(std::move(act)), m_button(button) {}

protected:
    // Acts on the lists, then presses the button as the user would.
    int OnInvoked(ColumnsDialog* dialog) const override
    {
        m_act(*dialog);
        // The event carries the button as its object and is processed by that button's handler, as
        // a real click would be; the returned ID becomes the modal result.
        wxCommandEvent press(wxEVT_BUTTON, m_button);
        press.SetEventObject(dialog->FindWindow(m_button));
        dialog->FindWindow(m_button)->GetEventHandler()->ProcessEvent(press);
        return m_button;
    }

private:
    std::function<void(ColumnsDialog&)> m_act;
    int m_button;
};

class ColumnsDialogTest : public ::testing::Test {
protected:
    ColumnsDialogTest()
    {
        // By the trailing comments, indices 37 and 1 are the Rating and Title rows, so Rating
        // shows checked on the v2 page and Title unchecked on the v1 page.
        ResetColumnSets();
        ColumnsV2[37].visible = true; // Rating
        ColumnsV1[1].visible = false; // Title
    }
    // Resetting again keeps one test's changes out of the next test.
    ~ColumnsDialogTest() override { ResetColumnSets(); }

    // ShowModal returns only after OnInvoked has pressed the chosen button.
    void show(ColumnsDialog& dialog, std::function<void(ColumnsDialog&)> act, int button)
    {
        wxTEST_DIALOG(dialog.ShowModal(), ExpectColumns(std::move(act), button));
    }
};

TEST_F(ColumnsDialogTest, ListsEveryFieldOfEachSetAlphabetically)
{
    ColumnsDialog dialog(nullptr, GeneralTag, ColumnSetV2(), ColumnSetV1());
    EXPECT_EQ(dialog.GetTitle(), "Customize columns");
    ASSERT_EQ(dialog.notebook()->GetPageCount(), 2u);
    EXPECT_EQ(dialog.notebook()->GetPageText(0), "General, ID3v2");
    EXPECT_EQ(dialog.notebook()->GetPageText(1), "ID3v1");
    EXPECT_EQ(dialog.notebook()->GetSelection(), 0);

    EXPECT_EQ(items(dialog.listV1()),
              (std::vector<std::string>{"Album", "Art", "Artist", "Bitrate", "Comment", "Directory", "Duration",
                                        "File size", "Filename", "Frequency", "Genre", "Lyrics", "Mode", "Title",
                                        "Track", "Writer", "Year"}));
    EXPECT_EQ(checkedItems(dialog.listV1()),
              (std::vector<std::string>{"Album", "Artist", "Comment", "Filename", "Genre", "Track", "Year"}));
    // Rows that are only separators are not listed; for example, "more" is no row.
    EXPECT_EQ(dialog.listV2()->GetCount(), 42u) << "48 rows less six separators";
    EXPECT_EQ(dialog.listV2()->FindString("more"), wxNOT_FOUND);
    EXPECT_EQ(checkedItems(dialog.listV2()), (std::vector<std::string>{"Album", "Artist", "Comment", "Filename",
                                                                        "Genre", "Rating", "Title", "Track", "Year"}));
    // A copy sorted without regard to case must equal the list, which shows the dialog already
    // sorts that way.
    std::vector<std::string> sorted = items(dialog.listV2());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b)) < 0;
    });
    EXPECT_EQ(items(dialog.listV2()), sorted);

    // Opened in ID3v1 mode the dialog starts on the second page, and setMode(Id3v2Tag) moves it to
    // the first.
    ColumnsDialog v1Mode(nullptr, Id3v1Tag, ColumnSetV2(), ColumnSetV1());
    EXPECT_EQ(v1Mode.notebook()->GetSelection(), 1);
    v1Mode.setMode(Id3v2Tag);
    EXPECT_EQ(v1Mode.notebook()->GetSelection(), 0);
}

TEST_F(ColumnsDialogTest, OkReportsEveryColumnAndCancelPutsTheMarksBack)
{
    ColumnsDialog dialog(nullptr, GeneralTag, ColumnSetV2(), ColumnSetV1());
    Calls calls;
    // Each signal call is stored with a v1 or v2 prefix, so the order across both sets can be
    // checked.
    dialog.columnShownV1.connect([&](wxString caption, bool shown) { calls.emplace_back("v1 " + caption.utf8_string(), shown); });
    dialog.columnShownV2.connect([&](wxString caption, bool shown) { calls.emplace_back("v2 " + caption.utf8_string(), shown); });

    show(dialog, [](ColumnsDialog& d) {
        check(d.listV1(), "Writer", true);
        check(d.listV2(), "Title", false);
    }, wxID_OK);
    // OK reports every row, checked or not: 17 v1 rows first, then 42 v2 rows, so index 16 is the
    // last v1 row and index 17 the first v2 row.
    ASSERT_EQ(calls.size(), 17u + 42u);
    EXPECT_EQ(calls.front(), std::make_pair(std::string("v1 Album"), true));
    EXPECT_EQ(calls[16].first, "v1 Year");
    EXPECT_EQ(calls[17].first.substr(0, 3), "v2 ");
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(std::string("v1 Writer"), true)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(std::string("v2 Title"), false)), calls.end());

    // Marks changed and then cancelled go back to what "&Ok" confirmed last;
    // a column shown or hidden from outside (the header menu) while the
    // dialog was closed stays as it is now, found by its caption in any case.
    calls.clear();
    // Outside changes are matched to rows by caption regardless of case, so "TITLE" checks Title;
    // an unknown caption changes nothing.
    dialog.onColumnShown("TITLE", true, GeneralTag);
    EXPECT_TRUE(dialog.listV2()->IsChecked(unsigned(dialog.listV2()->FindString("Title"))));
    dialog.onColumnShown("Writer", false, Id3v1Tag);
    dialog.onColumnShown("No such column", true, GeneralTag);
    // Year unchecked and BPM checked inside the dialog are both undone by Cancel.
    show(dialog, [](ColumnsDialog& d) {
        EXPECT_FALSE(d.listV1()->IsChecked(unsigned(d.listV1()->FindString("Writer"))));
        check(d.listV1(), "Year", false);
        check(d.listV2(), "BPM", true);
    }, wxID_CANCEL);
    // Cancel emits no signal at all.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dialog.listV2()->IsChecked(unsigned(dialog.listV2()->FindString("Title"))));
    EXPECT_FALSE(dialog.listV1()->IsChecked(unsigned(dialog.listV1()->FindString("Writer"))));
    EXPECT_TRUE(dialog.listV1()->IsChecked(unsigned(dialog.listV1()->FindString("Year"))));
    EXPECT_FALSE(dialog.listV2()->IsChecked(unsigned(dialog.listV2()->FindString("BPM"))));

    // The next "&Ok" therefore reports the columns as they are.
    show(dialog, [](ColumnsDialog&) {}, wxID_OK);
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(std::string("v1 Writer"), false)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(std::string("v2 Title"), true)), calls.end());
}

TEST_F(ColumnsDialogTest, OnlyTheHeightChanges)
{
    ColumnsDialog dialog(nullptr, GeneralTag, ColumnSetV2(), ColumnSetV1());
    const wxSize start = dialog.GetSize();
    // The dialog starts 450 pixels tall with a minimum height of 320, and its width is fixed both
    // ways; a request 200 wider and 200 tall ends at the same width and at the 320 minimum.
    EXPECT_EQ(start.y, 450);
    EXPECT_EQ(dialog.GetMinSize(), wxSize(start.x, 320));
    EXPECT_EQ(dialog.GetMaxSize().x, start.x);
    dialog.SetSize(start.x + 200, 200);
    EXPECT_EQ(dialog.GetSize().x, start.x);
    EXPECT_EQ(dialog.GetSize().y, 320);

    dialog.SetSize(start);
    // Saves a picture only when the screenshot directory variable is set.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (shots) {
        EXPECT_TRUE(testutil::saveScreenshot(&dialog, shots, "columns_dialog"));
    }
}

} // namespace
