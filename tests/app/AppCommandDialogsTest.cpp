#include "app/AppCommandDialogs.h"
#include "app/EditArtParamsDialog.h"

#include "ExpectArtParams.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// The picture parameters command reaches the dialog through the installed
// dialogs: the stored values are shown, the edited ones come back on OK only.
TEST(AppCommandDialogsTest, EditsPictureParametersThroughTheDialog)
{
    AppCommandDialogs ui;
    CommandDialogs* previous = CommandDialogs::SetInstance(&ui);
    wxString description = "sleeve";
    std::int32_t type = 3;
    bool ok = false;
    wxTEST_DIALOG(ok = CommandDialogs::Instance()->editArtParams(description, type, Id3v2Tag),
                  ExpectArtParams(
                      [](EditArtParamsDialog& d) {
                          EXPECT_EQ(d.descriptionBox()->GetValue(), "sleeve");
                          EXPECT_EQ(d.typeChoice()->GetSelection(), 3);
                          d.descriptionBox()->SetValue("back");
                          d.m_pictureType = 4;
                      },
                      wxID_OK));
    EXPECT_TRUE(ok);
    EXPECT_EQ(description, "back");
    EXPECT_EQ(type, 4);

    wxTEST_DIALOG(ok = ui.editArtParams(description, type, Id3v1Tag),
                  ExpectArtParams([](EditArtParamsDialog& d) { EXPECT_FALSE(d.typeChoice()->IsEnabled()); },
                                  wxID_CANCEL));
    EXPECT_FALSE(ok);
    EXPECT_EQ(description, "back");
    CommandDialogs::SetInstance(previous);
}

// A question of a command is a message box whose default is No.
TEST(AppCommandDialogsTest, AsksYesOrNoInAMessageBox)
{
    AppCommandDialogs ui;
    for (const int answer : {wxID_YES, wxID_NO}) {
        bool yes = answer == wxID_NO;
        wxTEST_DIALOG(yes = ui.confirm("The tag links to /etc/hostname.\nShould it be copied?", "Linked pictures"),
                      wxExpectModal<wxMessageDialog>(answer).Describe("the question"));
        EXPECT_EQ(yes, answer == wxID_YES);
    }
}

} // namespace
