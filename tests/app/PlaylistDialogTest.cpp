/*
 * Tests the playlist dialog and the About box without a user. The playlist tests build the dialog
 * against an in-memory wxFileConfig that the fixture installs, set its controls directly or answer
 * its modal children through wxTEST_DIALOG, then check the controls, the settings stored under
 * /PlsDlg and the choices the dialog hands back. One test shows the dialog and drives it with a
 * simulated pointer and keys, saving a screenshot when asked to. The last test checks only the
 * wxAboutDialogInfo built from an AboutInfo.
 */
#include "app/AppCommandDialogs.h"
#include "app/PlaylistDialog.h"

#include "ModalAnswer.h"
#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>

namespace {

using testutil::Answer;

// Each test gets its own settings and its own temporary folder; the config member is declared
// first, so the settings exist before any dialog is made.
class PlaylistDialogTest : public ::testing::Test {
protected:
    // Settings in memory, fresh for each test.
    PlaylistDialogTest() : config(new wxFileConfig(wxString(), wxString(), wxString(), wxString(), 0)) {}

    // Clicks a control as a user would, with the pointer moved there first.
    void click(wxWindow* window)
    {
        // The pointer goes to 6 pixels right of and below the control's top-left corner, so the
        // click lands inside it.
        wxUIActionSimulator sim;
        sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(6, 6));
        testutil::settleEvents();
        // Events are settled after the move so the pointer's new place is handled before the click
        // arrives.
        sim.MouseClick();
        testutil::settleEvents();
    }
    // Sends the button event straight to the button's handler, so the dialog's handler runs at
    // once without the dialog being shown.
    void press(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void pressOk(PlaylistDialog& dialog) { press(dialog.FindWindow(wxID_OK)); }

    ScopedGlobalConfig config;
    fixture::TempDir dir;
};

TEST_F(PlaylistDialogTest, StoredChoicesComeBackWhenInRange)
{
    // apl and rel are the values written, where -1 leaves the key unwritten; addTo, kind, copy and
    // copyEnabled are what the dialog should show.
    struct Case {
        const char* name;
        long apl, rel;
        bool hasCopy, copy;
        int addTo, kind;
        bool copyEnabled;
    };
    // In the "out of range" row, apl 2 and rel 5 are both refused and show as selection 0, while
    // "without volume" keeps its rel of 2.
    const Case cases[] = {
        {"nothing stored", -1, -1, false, false, 0, 0, false},
        {"all, absolute, copy", 1, 1, true, true, 1, 1, true},
        {"out of range", 2, 5, true, false, 0, 0, false},
        {"without volume", 0, 2, false, false, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's keys are cleared so each case starts from exactly what it writes.
        config.get()->DeleteAll();
        if (c.apl >= 0)
            config.get()->Write("/PlsDlg/apl", c.apl);
        if (c.rel >= 0)
            config.get()->Write("/PlsDlg/rel", c.rel);
        if (c.hasCopy)
            config.get()->Write("/PlsDlg/cp", c.copy);
        // The dialog is built after the writes, because it reads the stored choices when it is
        // made.
        PlaylistDialog dialog;
        EXPECT_EQ(dialog.addToBox()->GetSelection(), c.addTo);
        EXPECT_EQ(dialog.pathKindBox()->GetSelection(), c.kind);
        EXPECT_EQ(dialog.copyBox()->GetValue(), c.copy);
        EXPECT_EQ(dialog.copyDirBox()->IsEnabled(), c.copyEnabled);
        EXPECT_EQ(dialog.copyDirButton()->IsEnabled(), c.copyEnabled);
    }
}

TEST_F(PlaylistDialogTest, OkStoresTheChoicesAndSettlesTheFormatFromATypedPath)
{
    struct Case {
        const char* typed;
        const char* format;
    };
    // The format follows the typed extension regardless of case (".PLA" gives "pla"), and falls
    // back to "m3u" for an unknown extension or an empty path.
    const Case cases[] = {{"/a/b.PLA", "pla"}, {"/a/b.m3u8", "m3u8"}, {"/a/list.txt", "m3u"}, {"", "m3u"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PlaylistDialog dialog;
        dialog.pathBox()->ChangeValue(c.typed);
        dialog.pathKindBox()->SetSelection(1);
        dialog.addToBox()->SetSelection(1);
        dialog.copyBox()->SetValue(true);
        pressOk(dialog);
        EXPECT_EQ(dialog.getFormat(), c.format);
        // The typed path stays as typed; the command adds the extension.
        EXPECT_EQ(dialog.getPlaylistPathText(), c.typed);
    }
    // The loop's last OK stored the selections made above: rel 1, apl 1 and copy true.
    long value = -1;
    EXPECT_TRUE(config.get()->Read("/PlsDlg/rel", &value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(config.get()->Read("/PlsDlg/apl", &value));
    EXPECT_EQ(value, 1);
    bool copy = false;
    EXPECT_TRUE(config.get()->Read("/PlsDlg/cp", &copy));
    EXPECT_TRUE(copy);
}

TEST_F(PlaylistDialogTest, TheFileChooserPreselectsTheTypeAndSetsPathFormatAndCopyFolder)
{
    PlaylistDialog dialog;
    dialog.pathBox()->ChangeValue(dir.path("list.pla"));
    int preselected = -1;
    wxString startFolder;
    // GTK's chooser gives its answer only after running for real, so the
    // answer goes to the dialog the way the chooser's OK hands it on.
    wxTEST_DIALOG(press(dialog.pathButton()), Answer<wxFileDialog>([&](wxFileDialog& chooser) {
                      preselected = chooser.GetFilterIndex();
                      startFolder = chooser.GetDirectory();
                      return wxID_CANCEL;
                  }));
    // With "list.pla" typed, the chooser opens on filter 3 in the typed path's folder.
    EXPECT_EQ(preselected, 3);
    EXPECT_EQ(startFolder, dir.path());
    EXPECT_EQ(dialog.getPlaylistPathText(), dir.path("list.pla"));
    EXPECT_TRUE(dialog.getFormat().empty());

    // Filter 2 wins over the chosen extension: "party.m3u" becomes "party.pls", and the copy
    // folder is that path without its extension.
    EXPECT_TRUE(dialog.acceptChosenFile(2, dir.path("party.m3u")));
    EXPECT_EQ(dialog.getPlaylistPathText(), dir.path("party.pls"));
    EXPECT_EQ(dialog.getCopyDirText(), dir.path("party"));
    EXPECT_EQ(dialog.getFormat(), "pls");

    // Once the chooser has set the format, the typed extension no longer does.
    dialog.pathBox()->ChangeValue(dir.path("x.m3u"));
    pressOk(dialog);
    EXPECT_EQ(dialog.getFormat(), "pls");
}

TEST_F(PlaylistDialogTest, AChosenNameThatWouldReplaceAnotherFileIsAskedAboutAgain)
{
    // A file "notes.txt.m3u" exists, so choosing "notes.txt" with filter 0, which gains ".m3u",
    // would replace it and brings up a question.
    fixture::writeFile(dir.path("notes.txt.m3u"), {'k', 'e', 'e', 'p'});
    PlaylistDialog dialog;
    dialog.pathBox()->ChangeValue(dir.path("old.m3u"));
    bool accepted = true;
    // Answering No refuses the choice and leaves the earlier path and the empty format.
    wxTEST_DIALOG(accepted = dialog.acceptChosenFile(0, dir.path("notes.txt")),
                  wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(dialog.getPlaylistPathText(), dir.path("old.m3u"));
    EXPECT_TRUE(dialog.getFormat().empty());

    wxTEST_DIALOG(accepted = dialog.acceptChosenFile(0, dir.path("notes.txt")),
                  wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialog.getPlaylistPathText(), dir.path("notes.txt.m3u"));

    EXPECT_EQ(dialog.choices().confirmedPath, dir.path("notes.txt.m3u")) << "the user agreed to replace it";

    // A name the chooser itself asked about is taken as it is; one that does
    // not exist was asked about by nobody.
    EXPECT_TRUE(dialog.acceptChosenFile(1, dir.path("notes.txt.m3u8")));
    // Filter 1 gives "m3u8"; "notes.txt.m3u8" does not exist, so no confirmed path is kept.
    EXPECT_EQ(dialog.getFormat(), "m3u8");
    EXPECT_EQ(dialog.choices().confirmedPath, "");
    // The existing file chosen straight from the chooser is accepted without a question and
    // recorded as confirmed.
    EXPECT_TRUE(dialog.acceptChosenFile(0, dir.path("notes.txt.m3u")));
    EXPECT_EQ(dialog.choices().confirmedPath, dir.path("notes.txt.m3u"));
    // A path typed afterwards is another question, which the command asks.
    dialog.pathBox()->ChangeValue(dir.path("typed.m3u"));
    // Changing the path box clears the confirmed path.
    EXPECT_EQ(dialog.choices().confirmedPath, "");
}

TEST_F(PlaylistDialogTest, EnterMovesOnAndTheCopyBoxEnablesTheCopyFolder)
{
    PlaylistDialog dialog;
    // The dialog is sized and shown so that real focus changes and clicks reach its controls.
    dialog.SetSize(dialog.GetBestSize());
    dialog.Show();
    testutil::settleEvents();

    wxUIActionSimulator sim;
    sim.MouseMove(dialog.pathBox()->GetScreenRect().GetPosition() + wxPoint(5, 5));
    testutil::settleEvents();
    dialog.pathBox()->SetFocus();
    testutil::settleEvents();
    // Return in the path box moves focus on to the path button instead of closing the dialog.
    sim.Char(WXK_RETURN);
    testutil::settleEvents();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), dialog.pathButton());

    click(dialog.copyBox());
    EXPECT_TRUE(dialog.copyBox()->GetValue());
    EXPECT_TRUE(dialog.copyDirBox()->IsEnabled());
    EXPECT_TRUE(dialog.copyDirButton()->IsEnabled());
    // The second click unticks the box and disables the copy folder again.
    click(dialog.copyBox());
    EXPECT_FALSE(dialog.copyDirBox()->IsEnabled());

    // The screenshot is taken only when this environment variable names a folder.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (shots) {
        dialog.pathBox()->ChangeValue("/home/user/Music/Rock/Album/Album.m3u");
        dialog.copyDirBox()->ChangeValue("/home/user/Music/Rock/Album/Album");
        EXPECT_TRUE(testutil::saveScreenshot(&dialog, shots, "playlist-dialog"));
    }
    dialog.Hide();
}

TEST_F(PlaylistDialogTest, AskFillsTheChoicesOnOkOnly)
{
    PlaylistChoices choices;
    choices.path = "/music/Album.m3u";
    choices.copyDir = "/music/Album";
    wxString shownPath, shownCopy;
    bool asked = false;
    // The answer reads what Ask filled in, changes the path and two selections, and closes with
    // OK, so Ask copies them back into choices.
    wxTEST_DIALOG(asked = PlaylistDialog::Ask(choices), Answer<PlaylistDialog>([&](PlaylistDialog& dialog) {
                      shownPath = dialog.getPlaylistPathText();
                      shownCopy = dialog.getCopyDirText();
                      dialog.pathBox()->ChangeValue("/lists/mine.pls");
                      dialog.addToBox()->SetSelection(1);
                      dialog.pathKindBox()->SetSelection(2);
                      return wxID_OK;
                  }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(shownPath, "/music/Album.m3u");
    EXPECT_EQ(shownCopy, "/music/Album");
    EXPECT_EQ(choices.path, "/lists/mine.pls");
    EXPECT_TRUE(choices.allFiles);
    EXPECT_EQ(choices.pathKind, 2);
    // The copy box was never ticked, and the fresh settings store no copy choice.
    EXPECT_FALSE(choices.copyFiles);

    PlaylistChoices cancelled;
    cancelled.path = "/keep.m3u";
    // Cancel leaves the choices as they were, even though the path box was changed.
    wxTEST_DIALOG(asked = PlaylistDialog::Ask(cancelled), Answer<PlaylistDialog>([](PlaylistDialog& dialog) {
                      dialog.pathBox()->ChangeValue("/other.m3u");
                      return wxID_CANCEL;
                  }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(cancelled.path, "/keep.m3u");
}

TEST(AboutBoxTest, ShowsNameVersionDescriptionAndIcon)
{
    AboutInfo info;
    info.name = "Mivolt";
    info.version = "2.1";
    info.description = "\nThis program is created to edit tags in MP3 files.";
    info.iconName = "zub_48.png";
    // Only the info is built; no About box is shown.
    const wxAboutDialogInfo about = AppCommandDialogs::AboutDialogInfo(info);
    EXPECT_EQ(about.GetName(), "Mivolt");
    EXPECT_EQ(about.GetVersion(), "2.1");
    EXPECT_EQ(about.GetDescription(), info.description);
    ASSERT_TRUE(about.HasIcon());
    // The icon loaded from the name "zub_48.png" is expected to be 48 pixels wide.
    EXPECT_EQ(about.GetIcon().GetWidth(), 48);
}

} // namespace
