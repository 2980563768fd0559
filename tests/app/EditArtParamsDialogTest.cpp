/*
 * Tests the picture-properties dialog, built from a description, a picture type code and a tag
 * mode. Most tests run ShowModal through runDialog, where wxTEST_DIALOG hands the open dialog to
 * ExpectArtParams: that helper acts on the controls and then ends the dialog with a chosen button
 * code. Afterwards the test reads the result, getDescription() and m_pictureType. Other tests
 * check the controls straight after construction, or drive a real modal loop with CallAfter.
 */
#include "app/EditArtParamsDialog.h"

#include "ExpectArtParams.h"
#include "ScreenGrab.h"
#include "tags/PictureType.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>

namespace {

// What the picture-editing command sees after showing the dialog.
struct Outcome {
    // The code ShowModal returned, such as wxID_OK or wxID_CANCEL.
    int result;
    wxString description;
    int type;
};

// The dialog lives on the stack, so its description and m_pictureType are read after ShowModal
// returns but before the dialog is destroyed at the end of this function.
Outcome runDialog(const wxString& description, std::uint8_t type, TagMode mode,
                  std::function<void(EditArtParamsDialog&)> act, int button)
{
    EditArtParamsDialog dialog(description, type, mode);
    // Starts as wxID_NONE, so a ShowModal that never assigned a result differs from both button
    // codes.
    int result = wxID_NONE;
    wxTEST_DIALOG(result = dialog.ShowModal(), ExpectArtParams(act, button));
    return {result, dialog.getDescription(), dialog.m_pictureType};
}

void typeDescription(EditArtParamsDialog& dialog, const wxString& text)
{
    dialog.descriptionBox()->SetValue(text); // sends the text-changed event
}

// As the choice reports a pick by the user.
void pickType(EditArtParamsDialog& dialog, int index)
{
    wxChoice* choice = dialog.typeChoice();
    choice->SetSelection(index);
    // SetSelection alone sends no wxEVT_CHOICE in wxWidgets. The event is therefore built by hand,
    // carrying the index and the name a real pick would carry, so the dialog's handler stores the
    // new type.
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    event.SetString(choice->GetString(unsigned(index)));
    choice->GetEventHandler()->ProcessEvent(event);
}

TEST(EditArtParamsDialogTest, ShowsTitleTypeNamesInCodeOrderAndTheStoredValues)
{
    EditArtParamsDialog dialog("Front of the sleeve", 3, Id3v2Tag);
    EXPECT_EQ(dialog.GetTitle(), "Edit picture properties");
    ASSERT_EQ(dialog.GetIcons().GetIconCount(), 1u) << "the window icon art_edit_16.png";
    EXPECT_EQ(dialog.GetIcons().GetIconByIndex(0).GetWidth(), 16);
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog.descriptionBox()->GetValue(), "Front of the sleeve");

    wxChoice* choice = dialog.typeChoice();
    // 21 types, with each name at the index of its code: a stored type of 3 selects the fourth
    // entry, "Cover Front".
    ASSERT_EQ(choice->GetCount(), 21u);
    // Spelled exactly as the dialog lists them; the comparison is by text.
    const char* const names[] = {"Other", "File Icon", "Other File Icon", "Cover Front", "Cover Back",
                                 "Leaflet Page", "Lable Side of CD", "Lead Artist", "Artist", "Conductor",
                                 "Band", "Composer", "Lyricist", "Recording Location", "During Recording",
                                 "During Performance", "Video Screen Capture", "Coloured Fish", "Illustration",
                                 "Band Logo", "Publisher Logo"};
    for (unsigned code = 0; code < 21; ++code)
        EXPECT_EQ(choice->GetString(code), names[code]) << "type " << code;
    EXPECT_EQ(choice->GetSelection(), 3);
    EXPECT_TRUE(choice->IsEnabled());

    wxButton* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    wxButton* cancel = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->GetLabel(), "&Ok");
    EXPECT_EQ(cancel->GetLabel(), "&Cancel");
    // OK is the default item, so Enter in the dialog accepts it.
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
    // Never narrower than the boxes' width, whatever the theme.
    EXPECT_GE(dialog.descriptionBox()->GetSize().x, 246);
    EXPECT_GE(choice->GetSize().x, 246);
}

TEST(EditArtParamsDialogTest, EveryTypeOpensSelectedAndSurvivesOk)
{
    // Every code from 0 up to PictureType::Count is opened, and the choice must already select it
    // when the dialog is first shown.
    for (int type = 0; type < PictureType::Count; ++type) {
        SCOPED_TRACE(type);
        int selection = -1;
        const Outcome out = runDialog("d", std::uint8_t(type), Id3v2Tag,
                                      [&](EditArtParamsDialog& d) { selection = d.typeChoice()->GetSelection(); },
                                      wxID_OK);
        EXPECT_EQ(selection, type);
        EXPECT_EQ(out.result, wxID_OK);
        EXPECT_EQ(out.type, type);
        EXPECT_EQ(out.description, "d");
    }
}

TEST(EditArtParamsDialogTest, OkReturnsWhatTheUserChanged)
{
    struct Case {
        const char* name;
        std::function<void(EditArtParamsDialog&)> act;
        const wxString description;
        int type;
    };
    // Each case starts from the description "Old" and type 4. A field the action leaves alone must
    // come back unchanged, as with "Old" in the type-only case.
    const Case cases[] = {
        {"description only", [](EditArtParamsDialog& d) { typeDescription(d, "Back, scanned"); }, "Back, scanned",
         4},
        {"empty description", [](EditArtParamsDialog& d) { typeDescription(d, ""); }, "", 4},
        {"non-ASCII description", [](EditArtParamsDialog& d) { typeDescription(d, wxString::FromUTF8("Rückseite – ✓")); },
         wxString::FromUTF8("Rückseite – ✓"), 4},
        {"type only", [](EditArtParamsDialog& d) { pickType(d, 20); }, "Old", 20},
        {"both, type first", [](EditArtParamsDialog& d) { pickType(d, 0); typeDescription(d, "New"); }, "New", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = runDialog("Old", 4, Id3v2Tag, c.act, wxID_OK);
        EXPECT_EQ(out.result, wxID_OK);
        EXPECT_EQ(out.description, c.description);
        EXPECT_EQ(out.type, c.type);
    }
}

TEST(EditArtParamsDialogTest, InId3v1ModeTheTypeShowsButCannotChange)
{
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(int(mode));
        EditArtParamsDialog dialog("Linked", 17, mode);
        EXPECT_EQ(dialog.typeChoice()->GetSelection(), 17);
        // Only Id3v1Tag disables the choice, and it still shows the stored selection 17. The
        // description stays editable in every mode.
        EXPECT_EQ(dialog.typeChoice()->IsEnabled(), mode != Id3v1Tag);
        EXPECT_TRUE(dialog.descriptionBox()->IsEnabled());
    }
}

// Real modal loops: the buttons and the close box end them with their codes.
TEST(EditArtParamsDialogTest, ButtonsAndCloseBoxEndTheModalLoop)
{
    struct Case {
        const char* name;
        int buttonId; // wxID_NONE: the close box
        int result;
    };
    for (const Case& c : {Case{"Ok", wxID_OK, wxID_OK}, Case{"Cancel", wxID_CANCEL, wxID_CANCEL},
                          Case{"close box", wxID_NONE, wxID_CANCEL}}) {
        SCOPED_TRACE(c.name);
        EditArtParamsDialog dialog("Old", 5, Id3v2Tag);
        // CallAfter runs the action once ShowModal's own event loop is running, so the click or
        // close happens inside a real modal loop. The typed text does not change the expected
        // result code.
        dialog.CallAfter([&dialog, &c] {
            typeDescription(dialog, "Typed before leaving");
            if (c.buttonId == wxID_NONE) {
                // Closing the window, with no button pressed, is expected to end the modal loop
                // with wxID_CANCEL.
                dialog.Close();
                return;
            }
            wxWindow* button = dialog.FindWindow(c.buttonId);
            wxCommandEvent click(wxEVT_BUTTON, c.buttonId);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_FALSE(dialog.IsShown());
    }
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the dialog.
TEST(EditArtParamsDialogTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    EditArtParamsDialog dialog("Front cover, 2nd pressing", 16, Id3v2Tag);
    EXPECT_TRUE(testutil::saveScreenshot(&dialog, dir, "art-params"));
    dialog.Show(false);
    // In the ID3v1 mode the picture shows the type choice greyed out, as the mode test above
    // requires.
    EditArtParamsDialog v1("Linked picture", 3, Id3v1Tag);
    EXPECT_TRUE(testutil::saveScreenshot(&v1, dir, "art-params-id3v1"));
    v1.Show(false);
}

} // namespace
