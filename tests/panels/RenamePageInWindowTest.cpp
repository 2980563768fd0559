// The "Rename files" page in the program's main window, used as a user uses
// it: a folder of songs in several scripts opened from the folder tree's path
// box, "%A - %T" typed into the page and applied, the files saved; the names
// on disk keep every letter of the tags.

#include "TagPanelsWindowFixture.h"

#include "panels/RenameCtrl.h"
#include "panels/RenameResultExampleCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

namespace {

struct Song {
    const char* file;
    const char* artist;
    const char* title;
    int version;           // of the ID3v2 tag
    std::uint8_t encoding; // of its text frames
};

class RenamePageInWindowTest : public TagPanelsWindowTest {
protected:
    RenameCtrl* page() const { return processor()->renameCtrl(); }
    void clickOn(wxWindow* window)
    {
        ASSERT_TRUE(window->IsShownOnScreen());
        clickAt(window->GetScreenPosition() + wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
    }
};

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(RenamePageInWindowTest, NamesFromTagsKeepEveryScriptOnDisk)
{
    const Song songs[] = {
        {"1.mp3", "Кино", "Ночь над Москвой 1", 4, 3},
        {"2.mp3", "Χάρις Αλεξίου", "Η δική μας νύχτα", 3, 1},
        {"3.mp3", "スマップ", "夜空ノムコウ", 4, 3},
        {"4.mp3", "Zoë & Ђорђе", "Zoë", 3, 1},
        {"5.mp3", "Björk", "Jóga", 3, 0},
    };
    const std::string folder = dir.path("scripts");
    wxMkdir(wxString::FromUTF8(folder));
    std::vector<std::string> expected;
    for (const Song& s : songs) {
        fixture::Id3v2Spec tag;
        tag.version = s.version;
        tag.frames = {fixture::textFrame("TPE1", s.artist, s.encoding), fixture::textFrame("TIT2", s.title, s.encoding)};
        tag.padding = 64;
        fixture::writeFile(folder + "/" + s.file, fixture::concat({fixture::id3v2Tag(tag), audio()}));
        expected.push_back(std::string(s.artist) + " - " + s.title + ".mp3");
    }
    std::sort(expected.begin(), expected.end());

    chooseInTree(folder);
    ASSERT_EQ(grid()->GetNumberRows(), 5);
    command(ID_Menu_RenameWindow);
    ASSERT_NE(processor(), nullptr);
    ASSERT_EQ(processor()->activePage(), FileProcessorCtrl::RenamePage);
    grid()->SetGridCursor(0, 0);
    testutil::settleEvents();

    // Spaces stay spaces; the pattern typed into the page's box.
    if (page()->spaceCheck()->GetValue())
        clickOn(page()->spaceCheck());
    ASSERT_FALSE(page()->spaceCheck()->GetValue());
    clickOn(page()->patternCombo());
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("%A - %T");
    sim.Char(WXK_RETURN);
    testutil::settleEvents();
    ASSERT_EQ(page()->patternCombo()->GetValue(), "%A - %T");
    // The preview, on the first file.
    EXPECT_EQ(page()->preview()->filenameBox()->GetValue(),
              wxString::FromUTF8(std::string(songs[0].artist) + " - " + songs[0].title + ".mp3"));

    grid()->ClearSelection();
    testutil::settleEvents();
    clickOn(page()->applyButton());
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(cell(row, MP3FieldCode::Filename).EndsWith(".mp3")) << row;
    command(ID_Menu_SaveAll);
    EXPECT_FALSE(frame->GetTitle().EndsWith(" *"));
    EXPECT_EQ(namesIn(folder), expected);
}
