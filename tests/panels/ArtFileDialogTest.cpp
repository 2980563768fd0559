/*
 * Tests the picture file dialogs: the open dialog's texts, filter and flags, the save dialog, the
 * extra settings panel in each tag mode, and how CommandDialogs::chooseArtFiles and
 * chooseArtSavePath drive them. Each dialog is answered through wxTEST_DIALOG by a
 * coverpanel::Answer whose callback works on the dialog and returns the button id, so the tests do
 * not wait for a user. The folder a dialog opens in shows which folder was remembered; after an OK
 * it is also found under "/ArtDialog/fst/".
 */
#include "CoverPanelFixture.h"

#include "tags/PictureType.h"

#include <wx/app.h>
#include <wx/radiobox.h>

#include <cstdlib>

namespace {

using coverpanel::Answer;

class ArtFileDialogTest : public CoverPanelTest {};

TEST_F(ArtFileDialogTest, OpenDialogTextsFilterAndStyle)
{
    ArtFileDialog dialog(path(""), Id3v2Tag);
    EXPECT_EQ(dialog.GetMessage(), "Choose picture files");
    EXPECT_EQ(dialog.GetWildcard(), "All picture files|*.jpg;*.jpeg;*.png;*.bmp;*.gif|JPEG (*.jpg;*.jpeg)|"
                                    "*.jpg;*.jpeg;|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|GIF (*.gif)|*.gif");
    EXPECT_TRUE(dialog.HasFlag(wxFD_OPEN));
    EXPECT_TRUE(dialog.HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_TRUE(dialog.HasFlag(wxFD_MULTIPLE));
    EXPECT_EQ(dialog.GetName(), "filedlg");

    // The save dialog takes the suggested file name as its second argument, here "song".
    ArtFileSaveDialog save(path(""), "song");
    EXPECT_EQ(save.GetMessage(), "Save pictures to files");
    EXPECT_EQ(save.GetWildcard(), dialog.GetWildcard());
    EXPECT_TRUE(save.HasFlag(wxFD_SAVE));
    EXPECT_FALSE(save.HasFlag(wxFD_OVERWRITE_PROMPT)) << "the command never replaces a file: no question";
    EXPECT_EQ(save.GetFilename(), "song");
    EXPECT_EQ(save.GetName(), "filedlg");
}

// The extra panel per tag mode, and what is read when the user typed nothing.
TEST_F(ArtFileDialogTest, ExtraPanelInEachTagMode)
{
    struct Row {
        TagMode mode;
        bool typeEnabled, radioEnabled, link;
    };
    // GeneralTag and Id3v2Tag enable the type choice and the embed or link radio box; Id3v1Tag
    // disables both and answers asLink true.
    for (const Row& row : {Row{GeneralTag, true, true, false}, Row{Id3v2Tag, true, true, false},
                           Row{Id3v1Tag, false, false, true}}) {
        SCOPED_TRACE(int(row.mode));
        ArtFileDialog dialog(path(""), row.mode);
        // Before the panel exists (the dialog was never shown), its defaults.
        EXPECT_EQ(dialog.getDescription(), "");
        EXPECT_EQ(dialog.pictureType(), 0);
        EXPECT_EQ(dialog.asLink(), row.link);

        // Once paramsPanel() has given a panel, the getters must still give the same defaults as
        // before.
        ArtParamsCtrl* panel = dialog.paramsPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->typeChoice()->IsEnabled(), row.typeEnabled);
        EXPECT_EQ(panel->embedOrLink()->IsEnabled(), row.radioEnabled);
        EXPECT_EQ(panel->embedOrLink()->GetString(0), "Embed picture");
        EXPECT_EQ(panel->embedOrLink()->GetString(1), "Link to picture");
        EXPECT_EQ(dialog.asLink(), row.link);
        EXPECT_EQ(dialog.getDescription(), "");
        EXPECT_EQ(dialog.pictureType(), 0);
        // Types 0-19 in code order; 20 is not offered.
        ASSERT_EQ(panel->typeChoice()->GetCount(), 20u);
        // The choice lists the picture types with the same names as PictureType::CodeTypeToString,
        // in code order.
        for (unsigned t = 0; t < 20; ++t)
            EXPECT_EQ(panel->typeChoice()->GetString(t), PictureType::CodeTypeToString(t));
        EXPECT_EQ(panel->typeChoice()->GetSelection(), 0);
    }
}

// The core's question through the dialog: files, description, type and link
// come back on OK; the folder is remembered only then.
TEST_F(ArtFileDialogTest, AnswersTheCoreAndRemembersTheFolderOnOk)
{
    wxMkdir(path("first"));
    wxMkdir(path("later"));
    CommandDialogs* dialogs = CommandDialogs::Instance();
    CommandDialogs::ArtFiles answer;
    wxString startedIn;
    // The cancel answer records where the dialog opened and moves it to "later"; since it returns
    // wxID_CANCEL, that move must not be remembered.
    auto cancel = Answer<ArtFileDialog>([&](ArtFileDialog& d) {
        startedIn = d.GetDirectory();
        d.SetDirectory(path("later"));
        return wxID_CANCEL;
    });
    bool ok = true;
    wxTEST_DIALOG(ok = dialogs->chooseArtFiles(path("first"), Id3v2Tag, answer), cancel);
    EXPECT_FALSE(ok);
    EXPECT_EQ(startedIn, path("first"));

    // The confirm answer types "liner", picks radio item 1 (link), moves to "later" and sets the
    // two chosen paths with acceptChosenPaths(); the type is left at 0.
    auto confirm = Answer<ArtFileDialog>([&](ArtFileDialog& d) {
        startedIn = d.GetDirectory();
        d.paramsPanel()->descriptionBox()->SetValue("liner");
        d.paramsPanel()->embedOrLink()->SetSelection(1);
        d.SetDirectory(path("later"));
        d.acceptChosenPaths(paths({path("later/x.png"), path("later/y.png")}));
        return wxID_OK;
    });
    wxTEST_DIALOG(ok = dialogs->chooseArtFiles(path("first"), Id3v2Tag, answer), confirm);
    EXPECT_TRUE(ok);
    EXPECT_EQ(startedIn, path("first")) << "a cancelled dialog is not remembered";
    EXPECT_EQ(answer.description, "liner");
    EXPECT_EQ(answer.pictureType, 0);
    EXPECT_TRUE(answer.asLink);
    EXPECT_EQ(answer.paths, paths({path("later/x.png"), path("later/y.png")}));

    // The caller still passes "first", yet the dialog opens in "later": the folder remembered on
    // OK is used over the caller's, and the Id3v1 mode does not change this.
    wxTEST_DIALOG(ok = dialogs->chooseArtFiles(path("first"), Id3v1Tag, answer), cancel);
    EXPECT_EQ(startedIn, path("later"));
    EXPECT_EQ(config.get()->Read("/ArtDialog/fst/"), path("later"));
}

TEST_F(ArtFileDialogTest, SaveDialogStartsWhereTheCallerSays)
{
    wxString folderShown, nameShown;
    wxString chosen;
    bool ok = false;
    // The caller gives the folder and the suggested name; acceptChosenPath() sets the path the
    // dialog hands back on OK.
    wxTEST_DIALOG(ok = CommandDialogs::Instance()->chooseArtSavePath(path(""), "track", chosen),
                  Answer<ArtFileSaveDialog>([&](ArtFileSaveDialog& d) {
                      folderShown = d.GetDirectory();
                      nameShown = d.GetFilename();
                      d.acceptChosenPath(path("track.png"));
                      return wxID_OK;
                  }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(folderShown, path(""));
    EXPECT_EQ(nameShown, "track");
    EXPECT_EQ(chosen, path("track.png"));
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the extra panel in both modes.
TEST_F(ArtFileDialogTest, Screenshots)
{
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    // For each mode value, a frame sized to the panel's best size is saved as a picture and then
    // destroyed.
    for (int mode : {2, 1}) {
        auto* f = new wxFrame(nullptr, wxID_ANY, "Picture settings");
        auto* params = new ArtParamsCtrl(f, mode, wxSize(500, 300));
        f->SetClientSize(params->GetBestSize());
        EXPECT_TRUE(testutil::saveScreenshot(f, shots, wxString::Format("art-file-dialog-panel-mode%d", mode)));
        f->Destroy();
    }
    // The file dialog itself, shown for real for a moment.
    wxMkdir(path("pictures"));
    fixture::writeFile(dir.path("pictures/front.png"), picture(40, 40));
    ArtFileDialog dialog(path("pictures"), Id3v2Tag);
    bool saved = false;
    // ShowModal() blocks, so the screen grab and the closing are queued with CallAfter to run
    // inside its loop; EndModal(wxID_CANCEL) then lets ShowModal() return.
    wxTheApp->CallAfter([&] {
        testutil::settleEvents();
        // GTK's chooser is a window of its own: the whole screen is taken.
        for (int i = 0; i < 20; ++i)
            testutil::settleEvents();
        const wxImage screen = testutil::grabScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
        saved = screen.IsOk() && screen.SaveFile(wxString(shots) + "/art-file-dialog.png", wxBITMAP_TYPE_PNG);
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_TRUE(saved);
}

} // namespace
