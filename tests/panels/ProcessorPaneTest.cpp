// The processor pane in the program's main window: the View menu opens it,
// the pattern pages rename files and fill tags through the table's selection,
// and undo, redo and save act on what they did.

#include "TagPanelsWindowFixture.h"

#include "panels/FileProcessorCtrl.h"
#include "panels/FillTagCtrl.h"
#include "panels/PatternsPromptPane.h"
#include "panels/PromptCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/RenameResultExampleCtrl.h"
#include "panels/TagPanels.h"
#include "tags/MP3File.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/generic/stattextg.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <filesystem>

namespace {

using Code = MP3FieldCode;

// Adds three helpers to the main-window fixture: listing a folder on disk, typing into a pattern
// box so its handlers run, and clicking a button with the real mouse.
class ProcessorPaneTest : public TagPanelsWindowTest {
protected:
    // Collects the plain names of the folder's direct entries and sorts them, because
    // directory_iterator yields entries in no set order.
    std::vector<std::string> namesOnDisk(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void typeInto(wxComboBox* box, const wxString& text)
    {
        // ChangeValue clears the box without a text event, so the SetValue that follows always
        // changes the value and sends one event, and the preview sees the whole pattern at once.
        box->ChangeValue(wxString());
        box->SetValue(text);
        box->SetInsertionPointEnd();
        // Lets the text event and anything it queues run before the test looks at the preview.
        testutil::settleEvents();
    }
    // A real click of the mouse on a button.
    void clickButton(wxButton* button)
    {
        // A simulated click lands on whatever lies at that screen point, so the button must really
        // be visible there.
        ASSERT_TRUE(button->IsShownOnScreen());
        // Aims at the button's centre: a button at (100, 40) sized 80x24 is hit at (140, 52).
        sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }
};

} // namespace

TEST_F(ProcessorPaneTest, RenameAndFillFromTheViewMenuThroughUndoRedoAndSave)
{
    // Row 0 has no tags but a name the fill pattern can split; rows 1 to 3 carry title, artist and
    // track, in that order.
    const std::string folder = writeFolder("music", {{"04. Nobody - Quiet.mp3", "", "", ""},
                                                     {"a.mp3", "delta", "Zed", "3"},
                                                     {"b.mp3", "alpha", "Ann", "5"},
                                                     {"c.mp3", "echo", "Bob", "1"}});
    open(folder);
    ASSERT_NE(processor(), nullptr);
    // Menu enabled and checked states are only refreshed by an update pass, so one runs before
    // each menu check.
    updateUi();
    EXPECT_TRUE(menuEnabled(ID_Menu_ProcessorWindow));
    EXPECT_TRUE(menuEnabled(ID_Menu_PatternsPrompt));

    // Closed, then opened again from the View menu on its Rename files page.
    command(ID_Menu_ProcessorWindow, 0);
    EXPECT_FALSE(frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
    // This item shows the processor pane again and turns it to the Rename files page in one step.
    command(ID_Menu_RenameWindow);
    EXPECT_TRUE(frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::RenamePage);
    updateUi();
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));

    RenameCtrl* rename = processor()->renameCtrl();
    // Rows 1 to 3 only, so row 0 keeps its name through the rename and the undo.
    selectRows(1, 3);
    EXPECT_TRUE(rename->applyButton()->IsEnabled());
    // With the check off, the spaces of the pattern stay in the names, as "Zed - delta.mp3" shows.
    rename->spaceCheck()->SetValue(false);
    typeInto(rename->patternCombo(), "%A - %T");
    // The preview follows the first selected row, a.mp3: %A gives "Zed" and %T gives "delta".
    EXPECT_EQ(rename->preview()->filenameBox()->GetValue(), "Zed - delta.mp3");
    clickButton(rename->applyButton());
    const std::vector<wxString> renamed = {"Zed - delta.mp3", "Ann - alpha.mp3", "Bob - echo.mp3"};
    auto shownNames = [this] { return std::vector<wxString>{cell(1, Code::Filename), cell(2, Code::Filename),
                                                            cell(3, Code::Filename)}; };
    EXPECT_EQ(shownNames(), renamed);
    EXPECT_EQ(cell(0, Code::Filename), "04. Nobody - Quiet.mp3");
    // The trailing " *" in the title marks unsaved changes.
    EXPECT_TRUE(frame->GetTitle().EndsWith(" *"));
    // Undo and redo change only the table's names; nothing reaches the disk until SaveAll.
    command(ID_Menu_Undo);
    EXPECT_EQ(shownNames(), (std::vector<wxString>{"a.mp3", "b.mp3", "c.mp3"}));
    command(ID_Menu_Redo);
    EXPECT_EQ(shownNames(), renamed);
    command(ID_Menu_SaveAll);
    // The sorted list puts "04. ..." first because digits sort before capital letters.
    EXPECT_EQ(namesOnDisk(folder), (std::vector<std::string>{"04. Nobody - Quiet.mp3", "Ann - alpha.mp3",
                                                             "Bob - echo.mp3", "Zed - delta.mp3"}));

    // Tags from the name of the file without tags.
    command(ID_Menu_FillTagWindow);
    EXPECT_EQ(processor()->activePage(), FileProcessorCtrl::FillTagPage);
    FillTagCtrl* fill = processor()->fillTagCtrl();
    // Only the untagged row is selected, so row 1 keeps its title "delta", as checked below.
    selectRows(0, 0);
    // "04. Nobody - Quiet" splits into %R "04", %A "Nobody" and %T "Quiet"; the track keeps its
    // leading zero.
    typeInto(fill->patternCombo(), "%R. %A - %T");
    clickButton(fill->applyButton());
    EXPECT_EQ(cell(0, Code::Track), "04");
    EXPECT_EQ(cell(0, Code::Artist), "Nobody");
    EXPECT_EQ(cell(0, Code::Title), "Quiet");
    EXPECT_EQ(cell(1, Code::Title), "delta");
    command(ID_Menu_SaveAll);

    // The files hold it, as the file model and mutagen read them.
    for (const auto& [name, tags] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"04. Nobody - Quiet.mp3", {"Quiet", "Nobody", "04"}},
             {"Zed - delta.mp3", {"delta", "Zed", "3"}},
             {"Ann - alpha.mp3", {"alpha", "Ann", "5"}}}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        MP3File file;
        ASSERT_TRUE(file.load(wxString::FromUTF8(path)));
        EXPECT_EQ(file.getField(Code::Title), wxString::FromUTF8(tags[0]));
        EXPECT_EQ(file.getField(Code::Artist), wxString::FromUTF8(tags[1]));
        // Starts at -1, so a run that never sets the exit code fails the check.
        int code = -1;
        // Prints title, artist and track joined by "|", for example "Quiet|Nobody|04" followed by
        // a newline.
        const std::string out = fixture::runPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "print(t['TIT2'].text[0], t['TPE1'].text[0], t['TRCK'].text[0], sep='|')\n",
            {path}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, tags[0] + "|" + tags[1] + "|" + tags[2] + "\n");
    }
}

// The "Patterns prompt" pane comes from the View menu and changes nothing.
TEST_F(ProcessorPaneTest, PatternsPromptPaneHelpsOnly)
{
    updateUi();
    EXPECT_FALSE(frame->auiManager().isPaneShown(MainAuiManager::IdPrompt));
    // With 1 the menu toggle shows the prompt pane, which the check before showed as hidden.
    command(ID_Menu_PatternsPrompt, 1);
    EXPECT_TRUE(frame->auiManager().isPaneShown(MainAuiManager::IdPrompt));
    PromptCtrl* help = panels()->promptPane()->prompt();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->hasTab(PromptCtrl::FileTab));
    EXPECT_EQ(help->captionLabel(PromptCtrl::MainTab, 0)->GetLabel(), "Table row : ");
    const wxString before = processor()->renameCtrl()->patternCombo()->GetValue();
    // Only a left-button press is sent straight to the label's handler. The rename pattern staying
    // unchanged shows that the pane inserts nothing.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(help->captionLabel(PromptCtrl::MainTab, 1));
    help->captionLabel(PromptCtrl::MainTab, 1)->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(processor()->renameCtrl()->patternCombo()->GetValue(), before);
}

// Pictures of both pages, the prompt on each of its tabs and the "Patterns
// prompt" pane, when MIVOLT_SCREENSHOT_DIR names a folder.
TEST_F(ProcessorPaneTest, Screenshots)
{
    const wxString dir = shotDir();
    // Skips the test when no folder is named, so normal runs make no files.
    if (dir.empty())
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR is not set";
    open(writeFolder("music", three()));
    // Sets a current row, so the pages have a file to preview in the pictures.
    grid()->SetGridCursor(0, 0);
    testutil::settleEvents();
    wxWindow* notebook = processor()->notebook();
    command(ID_Menu_RenameWindow);
    EXPECT_TRUE(testutil::saveScreenshot(frame, dir, "main-window-processor"));
    EXPECT_TRUE(testutil::saveScreenshot(notebook, dir, "page-rename"));
    PromptCtrl* prompt = processor()->renameCtrl()->prompt();
    for (int t = 0; t < PromptCtrl::TabCount; ++t) {
        const auto tab = PromptCtrl::Tab(t);
        wxToggleButton* button = prompt->button(tab);
        // SetValue on a toggle button sends no event, so the toggle event is built and processed
        // by hand to switch the tab.
        button->SetValue(true);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
        EXPECT_TRUE(testutil::saveScreenshot(notebook, dir, "prompt-" + PromptCtrl::tabWord(tab)));
    }
    command(ID_Menu_FillTagWindow);
    EXPECT_TRUE(testutil::saveScreenshot(notebook, dir, "page-tags-by-filenames"));
    // The prompt pane is shown only after the page pictures, so it stays out of them.
    command(ID_Menu_PatternsPrompt, 1);
    wxPanel* promptPanel = panels()->promptPane()->panel();
    EXPECT_TRUE(testutil::saveScreenshot(promptPanel, dir, "patterns-prompt-pane"));
}
