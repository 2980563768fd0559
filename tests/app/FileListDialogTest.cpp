// The box that lists many files (the saves refused, the values not stored),
// shown for real over the main window: however many files it names, and
// however long their names, it fits the screen with its OK button.
#include "FreshProcess.h"
#include "MainWindowFixture.h"
#include "PangoLines.h"
#include "ScopedEnv.h"

#include "app/AppCommandDialogs.h"
#include "app/FindReplaceDialog.h"
#include "app/FindReplaceDialogEx.h"
#include "app/FrameShellServices.h"
#include "app/FileListDialog.h"
#include "app/WrappingTextBox.h"
#include "core/FileListMessage.h"
#include "tags/MP3File.h"

#include <wx/button.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace mainwindow;

// Lets the list box be shown and runs look on it once it is on the screen,
// then closes it as OK does unless look closed it; any other box is answered OK at once.
class ShownListBox : public wxModalDialogHook {
public:
    explicit ShownListBox(std::function<void(FileListDialog&)> look) : m_look(std::move(look)) { Register(); }
    ~ShownListBox() override { Unregister(); }

    int listBoxes = 0;
    int otherBoxes = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<FileListDialog*>(dialog);
        if (!box) {
            ++otherBoxes;
            return wxID_OK;
        }
        ++listBoxes;
        box->CallAfter([this, box] {
            for (int i = 0; i < 10 && !box->IsShownOnScreen(); ++i)
                testutil::settleEvents();
            testutil::settleEvents();
            m_look(*box);
            if (box->IsModal())
                box->EndModal(wxID_OK);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(FileListDialog&)> m_look;
};

// What the list box showed while it was on the screen.
struct SeenBox {
    wxRect box, ok, display;
    wxString summary, whole, listHeading;
    int listLines = 0, shownLines = 0;

    void read(FileListDialog& dialog, const char* shot)
    {
        display = wxDisplay(0u).GetGeometry();
        box = dialog.GetScreenRect();
        if (wxWindow* button = dialog.FindWindow(wxID_OK))
            ok = button->GetScreenRect();
        summary = dialog.summary()->GetLabelText();
        whole = dialog.wholeList()->GetValue();
        listHeading = dialog.wholeListHeading()->GetLabel();
        listLines = dialog.wholeList()->GetNumberOfLines();
        shownLines = dialog.wholeList()->GetClientSize().y / dialog.wholeList()->GetCharHeight();
        if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
            EXPECT_TRUE(testutil::saveScreenshot(&dialog, shots, shot));
        }
    }

    // The summary starts with heading (its wrapped lines read as one), has
    // ten of the thirty files' lines and counts the rest; the scrolled list
    // holds every line; the box, OK included, is on the screen and on a
    // 1024x768 one too.
    void expectThirtyListed(const wxString& heading, const std::vector<wxString>& lines) const
    {
        SCOPED_TRACE(summary.utf8_string());
        wxString words = summary;
        words.Replace("\n", " ");
        EXPECT_TRUE(words.StartsWith(heading));
        int named = 0;
        for (const wxString& line : lines)
            named += words.Find(line) != wxNOT_FOUND;
        EXPECT_EQ(named, 10);
        EXPECT_TRUE(summary.EndsWith("\n... and 20 more."));
        for (const wxString& line : lines)
            EXPECT_NE(whole.Find(line), wxNOT_FOUND) << line;
        EXPECT_GE(listLines, 30);
        EXPECT_LT(shownLines, listLines) << "the rest of the list scrolls";

        EXPECT_TRUE(display.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_LE(box.GetBottom(), 767);
        EXPECT_LE(box.width, 1024);
        EXPECT_FALSE(ok.IsEmpty());
        EXPECT_TRUE(box.Contains(ok));
        EXPECT_TRUE(display.Contains(ok));
    }

    // The summary starts with heading and names every file of lines, its
    // name shortened in the middle; the list holds every line whole; the box,
    // OK included, is on the screen.
    void expectShortenedAndListed(const wxString& heading, const std::vector<wxString>& lines) const
    {
        SCOPED_TRACE(summary.utf8_string());
        wxString words = summary;
        words.Replace("\n", " ");
        EXPECT_TRUE(words.StartsWith(heading));
        std::size_t named = 0;
        for (const wxString& line : wxSplit(summary, '\n', '\0'))
            named += line.StartsWith("'") && line.Contains("x...x");
        EXPECT_EQ(named, lines.size());
        for (const wxString& line : lines)
            EXPECT_NE(whole.Find(line), wxNOT_FOUND) << line;
        EXPECT_TRUE(display.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_FALSE(ok.IsEmpty());
        EXPECT_TRUE(box.Contains(ok));
    }
};

// Thirty tracks in the folder "music".
std::vector<TrackSpec> thirtyTracks()
{
    std::vector<TrackSpec> tracks;
    for (int i = 1; i <= 30; ++i)
        tracks.push_back({wxString::Format("%02d - Blue Hour.mp3", i).ToStdString(), "old", "Ann", "1"});
    return tracks;
}

// Thirty files, each with a second hard link (a new file in its place would
// part the links, so each must be written in place), and a state folder
// that others have rights on (root passes any permission, not this check):
// "Save all" refuses every file for the same reason. The box says it once,
// names ten files and counts the rest, scrolls the whole list, and fits a
// 1024x768 screen with its OK button on it.
TEST_F(MainWindowTest, ThirtyRefusedSavesFitTheScreenWithTheirReasonSaidOnce)
{
    const std::vector<TrackSpec> tracks = thirtyTracks();
    const std::string music = writeFolder("music", tracks);
    const std::string links = dir.path("links");
    wxMkdir(wxString::FromUTF8(links));
    for (const TrackSpec& t : tracks)
        ASSERT_EQ(::link((music + "/" + t.name).c_str(), (links + "/" + t.name).c_str()), 0) << t.name;
    const std::string state = dir.path("state");
    wxMkdir(wxString::FromUTF8(state));
    wxMkdir(wxString::FromUTF8(state + "/Mivolt"));
    ASSERT_EQ(::chmod((state + "/Mivolt").c_str(), 0777), 0);
    ScopedEnv stateHome("XDG_STATE_HOME", state.c_str());

    open(music);
    ASSERT_EQ(grid()->GetNumberRows(), 30);
    for (int fnum = 0; fnum < 30; ++fnum)
        edit(fnum, MP3FieldCode::Title, "new");

    SeenBox seen;
    ShownListBox hook([&](FileListDialog& dialog) { seen.read(dialog, "save-failures-30"); });
    command(ID_Menu_SaveAll);

    ASSERT_EQ(hook.listBoxes, 1);
    EXPECT_EQ(hook.otherBoxes, 0);
    std::vector<wxString> lines;
    for (const TrackSpec& t : tracks)
        lines.push_back("'" + wxString::FromUTF8(music + "/" + t.name) + "'");
    seen.expectThirtyListed("30 files could not be saved; they keep their changes: All for the same reason: ", lines);
    wxString words = seen.summary;
    words.Replace("\n", " ");
    EXPECT_EQ(words.Find("other users have rights on it"), words.rfind("other users have rights on it"));
    EXPECT_NE(words.Find("other users have rights on it"), wxNOT_FOUND);

    // Nothing was written: every file keeps its edit, and its old title.
    EXPECT_TRUE(FilesCollection::Instance()->hasModified());
    for (int fnum = 0; fnum < 30; ++fnum)
        EXPECT_EQ(value(fnum, MP3FieldCode::Title), "new");
    MP3File onDisk;
    ASSERT_TRUE(onDisk.load(wxString::FromUTF8(links + "/" + tracks[0].name)));
    EXPECT_EQ(onDisk.getField(MP3FieldCode::Title), "old");
    EXPECT_EQ(frame->GetTitle(), "Mivolt *");
}

// "Replace all" puts into thirty titles a letter their ID3v1 tags cannot
// hold: the ID3v2 tags take it, and the values left out of the ID3v1 tags are told
// once the command has ended, in the same box with a warning's icon, every
// file reachable in its scrolled list. Ten values of files whose names have no
// space, too long for the box, are told in it as well, the names shortened in
// the summary and whole in the list.
TEST_F(MainWindowTest, ThirtyUnstoredValuesAfterReplaceAllAreListedWhole)
{
    const struct {
        const char* name;
        int files;
        std::size_t nameLength;
    } cases[] = {
        {"thirty values", 30, 0},
        {"ten values of long names without spaces", 10, 176},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrackSpec> tracks = thirtyTracks();
        tracks.resize(std::size_t(c.files));
        for (TrackSpec& t : tracks)
            if (c.nameLength > 0)
                t.name = t.name.substr(0, 2) + std::string(c.nameLength - 6, 'x') + ".mp3";
        const std::string music = dir.path(wxString::Format("music%d", c.files).ToStdString());
        wxMkdir(wxString::FromUTF8(music));
        fixture::Id3v1Spec v1;
        v1.title = "old";
        for (const TrackSpec& t : tracks)
            fixture::writeFile(music + "/" + t.name, fixture::concat({mp3(t), fixture::id3v1(v1)}));
        open(music);
        ASSERT_EQ(grid()->GetNumberRows(), c.files);
        ASSERT_EQ(TagModeHolder::Instance()->mode(), GeneralTag);
        const wxString letter = wxString::FromUTF8("\xD0\x81"); // Ё
        command(wxID_REPLACE);
        FindReplaceDialogEx* find = FindReplaceDialog::Instance()->dialog();
        find->findBox()->SetValue("old");
        find->replaceBox()->SetValue(letter);

        SeenBox seen;
        wxString caption;
        ShownListBox hook([&](FileListDialog& dialog) {
            seen.read(dialog, wxString::Format("unstored-values-%d", c.files).c_str());
            caption = dialog.GetTitle();
        });
        wxCommandEvent click(wxEVT_BUTTON, find->replaceAllButton()->GetId());
        click.SetEventObject(find->replaceAllButton());
        find->replaceAllButton()->GetEventHandler()->ProcessEvent(click);
        testutil::settleEvents();
        find->Hide();

        ASSERT_EQ(hook.listBoxes, 1);
        EXPECT_EQ(hook.otherBoxes, 0);
        EXPECT_EQ(caption, "Mivolt Warning");
        EXPECT_EQ(seen.listHeading, wxString::Format("All %d values:", c.files));
        std::vector<wxString> lines;
        for (const TrackSpec& t : tracks)
            lines.push_back("'" + wxString::FromUTF8(t.name) + "' : Title (ID3v1 tag)");
        const wxString heading = "These values could not be stored and the fields were left as they were: ";
        if (c.nameLength == 0)
            seen.expectThirtyListed(heading, lines);
        else
            seen.expectShortenedAndListed(heading, lines);
        for (int fnum = 0; fnum < c.files; ++fnum)
            EXPECT_EQ(value(fnum, MP3FieldCode::Title), letter);
        // Saved, so that the next folder opens without a question.
        command(ID_Menu_SaveAll);
        ASSERT_FALSE(FilesCollection::Instance()->hasModified());
    }
}

// Ten long reasons of their own wrap over several lines each: the box still
// fits the screen, the list giving up lines it then scrolls.
TEST(FileListDialog, LongReasonsOfTheirOwnStillFitTheScreen)
{
    FileListMessage list("300 files could not be saved; they keep their changes:", "All for the same reason: ");
    for (int i = 0; i < 300; ++i) {
        const wxString path = wxString::Format("/media/user/a rather long folder name/album %d/%03d - track.mp3", i, i);
        list.add(path,
                 wxString::Format("the tags were not written: a reason of this file's own that runs on and on "
                                  "for several lines of the box, number %d, so that ten of them fill it.",
                                  i));
    }
    auto* dialog = new FileListDialog(nullptr, list, "Mivolt");
    dialog->Show();
    for (int i = 0; i < 5; ++i)
        testutil::settleEvents();
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect box = dialog->GetScreenRect();
    const wxWindow* ok = dialog->FindWindow(wxID_OK);
    EXPECT_TRUE(area.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
    EXPECT_LE(box.height + 40, area.height) << "room for the window manager's title bar";
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(area.Contains(ok->GetScreenRect()));
    EXPECT_GE(dialog->wholeList()->GetSize().y, 3 * dialog->wholeList()->GetCharHeight());
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "file-list-long-reasons"));
    }
    dialog->Destroy();
    testutil::settleEvents();
}

// File names of 176 characters without a space, which wrapping cannot break,
// in the box as each list gives them, on the screen this test runs on: the
// summary stays within the box, its names shortened in the middle, and says
// how many more files there are; the scrolled list names each file whole.
// A short list, which the summary names whole but for the names' middles,
// goes through the main window's services into the same box (a message box
// grows as wide as the longest name). Run by the test below on screens of two
// sizes.
TEST(FileListDialog, DISABLED_LongNamesWithoutSpacesStayWithinTheBoxOnThisScreen)
{
    enum class Shown { Directly, AsError, AsWarning };
    const struct {
        const char* name;
        const char* heading;
        const char* sharedIntro;
        const char* reason;
        int files;
        Shown shown;
        const char* listHeading;
    } cases[] = {
        {"values not stored, each with its field",
         "These values could not be stored and the fields were left as they were:", "", "Title (ID3v1 tag)", 300,
         Shown::Directly, "All 300 values:"},
        {"refused saves, their reason said once", "300 files could not be saved; they keep their changes:",
         "All for the same reason: ", "the file could not be saved.", 300, Shown::Directly, "All 300 files:"},
        {"ten values not stored, warned of",
         "These values could not be stored and the fields were left as they were:", "", "Title (ID3v1 tag)", 10,
         Shown::AsWarning, "All 10 values:"},
        {"one refused save", "1 file could not be saved; it keeps its changes:", "All for the same reason: ",
         "the file could not be saved.", 1, Shown::AsError, "1 file:"},
        {"ten refused saves", "10 files could not be saved; they keep their changes:", "All for the same reason: ",
         "the file could not be saved.", 10, Shown::AsError, "All 10 files:"},
    };
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A field's name is said of each value, a reason of each file.
        const bool values = !c.sharedIntro[0];
        FileListMessage list(c.heading, c.sharedIntro, values ? "value" : "file", values ? "values" : "files");
        std::vector<wxString> names;
        for (int i = 0; i < c.files; ++i) {
            // An "&" is a character of the name, not a mnemonic.
            names.push_back(wxString::Format("%03d&", i) + wxString('x', 168) + ".mp3");
            list.add(names.back(), c.reason);
        }
        ASSERT_EQ(names[0].length(), 176u);
        const auto look = [&](FileListDialog* dialog) {
            const wxRect box = dialog->GetScreenRect();
            EXPECT_TRUE(area.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
            const wxStaticText* summary = dialog->summary();
            const wxRect inside(dialog->ClientToScreen(wxPoint(0, 0)), dialog->GetClientSize());
            const wxRect shown = summary->GetScreenRect();
            EXPECT_TRUE(inside.Contains(shown))
                << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
            // Room for every line of the label, the last one included.
            EXPECT_GE(shown.height, summary->GetBestSize().y);
            const wxArrayString lines = wxSplit(summary->GetLabelText(), '\n', '\0');
            for (const wxString& line : lines)
                EXPECT_LE(summary->GetTextExtent(line).x, shown.width) << line;
            ASSERT_FALSE(lines.empty());
            long more = 0;
            if (c.files > int(FileListMessage::MaxNamed)) {
                EXPECT_TRUE(lines.Last().StartsWith("... and ") && lines.Last().EndsWith(" more.") &&
                            lines.Last().Mid(8).BeforeFirst(' ').ToLong(&more) && more >= c.files - 10)
                    << lines.Last();
            } else {
                int named = 0;
                for (const wxString& line : lines)
                    named += line.StartsWith("'") && line.Contains("x...x");
                EXPECT_EQ(named, c.files) << "every file named, shortened";
            }
            int firstNamed = 0;
            for (const wxString& line : lines)
                firstNamed += line.StartsWith("'000&x");
            EXPECT_EQ(firstNamed, 1);
            // The names shortened, the list names them whole.
            EXPECT_TRUE(dialog->wholeList()->IsShownOnScreen());
            EXPECT_TRUE(inside.Contains(dialog->wholeList()->GetScreenRect()));
            EXPECT_EQ(dialog->wholeListHeading()->GetLabel(), c.listHeading);
            const wxString whole = dialog->wholeList()->GetValue();
            for (const wxString& name : names)
                EXPECT_NE(whole.Find("'" + name + "'"), wxNOT_FOUND) << name;
            const wxWindow* ok = dialog->FindWindow(wxID_OK);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(inside.Contains(ok->GetScreenRect()));
            if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
                EXPECT_TRUE(testutil::saveScreenshot(
                    dialog, shots,
                    wxString::Format("file-list-long-names-%dx%d-%d-%s", area.width, area.height, c.files,
                                     c.sharedIntro[0] ? "shared" : "own")));
            }
        };
        if (c.shown == Shown::Directly) {
            auto* dialog = new FileListDialog(nullptr, list, "Mivolt", wxString(), FileListDialog::Kind::Warning);
            dialog->Show();
            for (int i = 0; i < 5; ++i)
                testutil::settleEvents();
            look(dialog);
            dialog->Destroy();
            testutil::settleEvents();
            continue;
        }
        ShownListBox hook([&](FileListDialog& dialog) { look(&dialog); });
        FrameShellServices services;
        if (c.shown == Shown::AsError)
            services.showFileList(list);
        else
            services.showFileListWarning(list);
        for (int i = 0; i < 3 && hook.listBoxes == 0; ++i)
            testutil::settleEvents();
        // Whatever the log kept is shown now, while boxes are answered.
        wxLog::FlushActive();
        EXPECT_EQ(hook.listBoxes, 1);
        EXPECT_EQ(hook.otherBoxes, 0);
    }
}

TEST(FileListDialog, LongNamesWithoutSpacesStayWithinTheBox)
{
    for (const char* screen : {"800x600", "1280x1024"}) {
        SCOPED_TRACE(screen);
        wxString output;
        EXPECT_TRUE(testutil::passesOnScreen(
            "FileListDialog.DISABLED_LongNamesWithoutSpacesStayWithinTheBoxOnThisScreen", screen, &output))
            << output;
    }
}

// What a folder load logs, a warning a file (the saves a crash cut short,
// put right at the load), reaches the user in the log's one box at the end of
// the load: the last warning, and the others in its details.
TEST(FileListDialog, TheLogBoxOfManyWarningsFitsTheScreen)
{
    wxLog* previous = wxLog::SetActiveTarget(new wxLogGui);
    for (int i = 0; i < 300; ++i)
        wxLogWarning("'/media/user/music/album %d/%03d - track.mp3' : a save of the file was cut short; the bytes it "
                     "had overwritten were put back.",
                     i, i);
    wxRect box;
    wxString name;
    struct Hook : wxModalDialogHook {
        std::function<void(wxDialog*)> look;
        int Enter(wxDialog* dialog) override
        {
            dialog->CallAfter([this, dialog] {
                for (int i = 0; i < 10; ++i)
                    testutil::settleEvents();
                look(dialog);
                dialog->EndModal(wxID_OK);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook;
    hook.look = [&](wxDialog* dialog) {
        // The details opened, as a click on them opens them.
        for (wxWindow* child : dialog->GetChildren())
            if (auto* details = wxDynamicCast(child, wxCollapsiblePane)) {
                wxUIActionSimulator sim;
                sim.MouseMove(details->GetScreenPosition() + wxPoint(10, 8));
                testutil::settleEvents();
                sim.MouseClick();
                for (int i = 0; i < 5; ++i)
                    testutil::settleEvents();
                EXPECT_TRUE(details->IsExpanded());
            }
        box = dialog->GetScreenRect();
        name = dialog->GetClassInfo()->GetClassName();
        if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
            EXPECT_TRUE(testutil::saveScreenshot(dialog, shots, "log-300-warnings"));
        }
    };
    hook.Register();
    wxLog::FlushActive();
    hook.Unregister();
    delete wxLog::SetActiveTarget(previous);
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_FALSE(box.IsEmpty()) << name;
    EXPECT_TRUE(area.Contains(box)) << name << " " << box.x << "," << box.y << " " << box.width << "x" << box.height;
}

// A question about the files a tag links to, hundreds of them or one whose
// path is wider than the screen, shows every file in the scrolled list, fits
// the screen, has No as its default, and its Yes button, clicked, answers Yes.
TEST(FileListDialog, AQuestionAboutManyFilesFitsTheScreenAndIsAnsweredByItsButtons)
{
    struct Row {
        const char* name;
        int files;
        wxString path; // with the file's number
    };
    const Row rows[] = {{"300 files", 300, "/srv/pictures/%03d.png"},
                        {"one path of 230 characters", 1, "/srv/" + wxString('p', 220) + "%d.png"}};
    AppCommandDialogs ui;
    for (const auto& [row, answer] : {std::make_pair(rows[0], wxID_YES), std::make_pair(rows[0], wxID_NO),
                                      std::make_pair(rows[1], wxID_YES), std::make_pair(rows[1], wxID_NO)}) {
        SCOPED_TRACE(testing::Message() << row.name << (answer == wxID_YES ? ", Yes" : ", No"));
        FileListMessage list("The tag of a.mp3 links to files outside its folder:");
        for (int i = 0; i < row.files; ++i)
            list.add(wxString::Format(row.path, i), wxString());
        wxRect box, button;
        bool noIsDefault = false;
        int listLines = 0;
        wxString whole, copied;
        std::vector<testutil::ShownLine> wrapped;
        ShownListBox hook([&](FileListDialog& dialog) {
            box = dialog.GetScreenRect();
            auto* yes = wxDynamicCast(dialog.FindWindow(wxID_YES), wxButton);
            auto* no = wxDynamicCast(dialog.FindWindow(wxID_NO), wxButton);
            ASSERT_TRUE(yes && no);
            noIsDefault = dialog.GetDefaultItem() == no;
            listLines = dialog.wholeList()->GetNumberOfLines();
            whole = dialog.wholeList()->GetValue();
            wrapped = testutil::labelLines(dialog.wholeList()->label());
            copied = testutil::copiedFromLabel(dialog.wholeList()->label());
            wxButton* clicked = answer == wxID_YES ? yes : no;
            button = clicked->GetScreenRect();
            if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
                EXPECT_TRUE(testutil::saveScreenshot(&dialog, shots, "file-list-question"));
            }
            wxUIActionSimulator sim;
            sim.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
            testutil::settleEvents();
            sim.MouseClick();
            testutil::settleEvents();
        });
        const bool yes = ui.confirmFileList(list, "Should these files be copied?", "Linked pictures");
        EXPECT_EQ(hook.listBoxes, 1);
        EXPECT_EQ(yes, answer == wxID_YES);
        EXPECT_TRUE(noIsDefault);
        EXPECT_GE(listLines, row.files);
        // The list is the text as it is, and a name wider than the box
        // breaks with no hyphen drawn: names hold real ones.
        EXPECT_EQ(whole, list.wholeList());
        EXPECT_EQ(copied, list.wholeList());
        EXPECT_GE(wrapped.size(), std::size_t(row.files == 1 ? 2 : row.files)) << "a long path wraps";
        for (const testutil::ShownLine& line : wrapped)
            EXPECT_FALSE(line.extraGlyph) << "a hyphen drawn in the line at byte " << line.start;
        const wxRect area = wxDisplay(0u).GetClientArea();
        EXPECT_TRUE(area.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_TRUE(area.Contains(button));
    }
}

} // namespace
