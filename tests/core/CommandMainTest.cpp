/*
 * Tests the main window's commands: tag synchronisation and task launchers run over the selected
 * rows or every row as one undoable history entry, the album look-up caps how many rows it sends,
 * help, about and web addresses go through a recording launcher and dialogs, and the page commands
 * act only on pages that a pane has registered. Test doubles declared as fixture members (table,
 * wait, shell, launcher, dialogs, pages, grid) record what the commands ask for, and the
 * assertions read those records. The fixtures build and load the files first, then clear, select
 * or stop before each command runs.
 */
#include "core/CommandMain.h"
#include "core/LaunchLinks.h"
#include "core/Launcher.h"
#include "core/Task.h"
#include "core/UndoHistory.h"

#include "CommandTestDoubles.h"
#include "EditingFixture.h"
#include "FakeFileGrid.h"
#include "FakeFileTable.h"
#include "FakeWaitProgress.h"

#include <wx/filename.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

// ---------------------------------------------------------------- tag synchronisation and tasks

class LauncherCommandTest : public EditingTest {
protected:
    // Three files with an ID3v1 title "one", "two", "three" and no ID3v2 tag;
    // row i shows file i.
    void putAndLoad()
    {
        // Only ID3v1 titles are written, so every ID3v2 title starts empty and a later
        // ID3v1-to-ID3v2 sync shows exactly which rows it touched.
        const char* titles[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            fixture::Id3v1Spec v1spec;
            v1spec.title = titles[i];
            put("f" + std::to_string(i) + ".mp3", mp3({}, &v1spec));
        }
        // The files load in General mode; showAll makes row i show file i, so the selected rows
        // map straight onto file numbers.
        load(GeneralTag);
        table.showAll();
        history = UndoHistory::Instance();
    }
    // Lists the ID3v2 titles of files 0 to 2 in order; an empty entry means that file was not
    // synchronised.
    std::vector<wxString> v2Titles()
    {
        std::vector<wxString> titles;
        for (int f = 0; f < 3; ++f)
            titles.push_back(v2(f, Code::Title));
        return titles;
    }

    FakeWaitProgress wait;
    FakeFileTable table;
    FakeShell shell;
    UndoHistory* history = nullptr;
};

TEST_F(LauncherCommandTest, SynchronisationRunsOverTheChosenRowsAsOneUndoableStep)
{
    putAndLoad();
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool all;
        std::vector<wxString> titles;
        std::size_t entries;
    };
    // For example, selection {2, 0} copies the titles of files 0 and 2 and leaves file 1 empty,
    // all in one history entry; an empty selection with the all flag off adds no entry.
    const Case cases[] = {
        {"selected rows", {2, 0}, false, {"one", "", "three"}, 1},
        {"all rows", {}, true, {"one", "two", "three"}, 1},
        // Nothing selected: nothing to do, and no entry that undoes nothing.
        {"nothing selected", {}, false, {"", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the history so that count and undo see only the entry that case made.
        history->clear();
        table.selectedRows = c.selected;
        EXPECT_TRUE(CommandTagSyncApply(SyncId3v1ToId3v2, false, c.all).execute());
        EXPECT_EQ(v2Titles(), c.titles);
        EXPECT_EQ(history->count(), c.entries);
        // Undoing each case's entry sets all three ID3v2 titles back to empty, so the next case
        // starts from the same files.
        if (c.entries) {
            history->undo();
            EXPECT_EQ(v2Titles(), (std::vector<wxString>{"", "", ""}));
        }
    }
    // Every row is walked with the wait shown at once from 500 files on.
    ASSERT_FALSE(table.requests.empty());
    // The last request the table recorded for its row walk carries the threshold of 500 files and
    // the step of 100.
    EXPECT_EQ(table.requests.back().threshold, 500);
    EXPECT_EQ(table.requests.back().step, 100);
}

TEST_F(LauncherCommandTest, ASynchronisationThatChangesNothingIsStillOneStep)
{
    putAndLoad();
    table.selectedRows = {0};
    // Syncing ID3v2 into ID3v1 when no ID3v2 tag exists leaves the ID3v1 title as it was, yet it
    // still adds one history entry.
    ASSERT_TRUE(CommandTagSyncApply(SyncId3v2ToId3v1, true, false).execute());
    EXPECT_EQ(history->count(), 1u);
    EXPECT_EQ(v1(0, Code::Title), "one");
}

TEST_F(LauncherCommandTest, TasksRunOverTheSelectedRowsOrEveryRow)
{
    putAndLoad();
    // Each call builds a new task, so every command gets its own pointer.
    const auto editorTask = [] {
        auto* task = new TaskEditor(Id3v2Tag);
        task->addItem("x", Code::Album);
        return task;
    };
    // With row 1 alone selected, only file 1 receives the album.
    table.selectedRows = {1};
    ASSERT_TRUE(CommandTaskEditorApply(editorTask()).execute());
    EXPECT_EQ(v2(0, Code::Album), "");
    EXPECT_EQ(v2(1, Code::Album), "x");

    // An empty selection makes the command run over every row.
    table.selectedRows.clear();
    auto* task = editorTask();
    // The task now holds "x" and then "y" for the album, and every file ends up with "y".
    task->addItem("y", Code::Album);
    ASSERT_TRUE(CommandTaskEditorApply(task).execute());
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(v2(f, Code::Album), "y") << f;
    EXPECT_EQ(history->count(), 2u);
    // Undo reverts only the all-rows run, so file 1 gets back the "x" from the first run.
    history->undo();
    EXPECT_EQ(v2(0, Code::Album), "");
    EXPECT_EQ(v2(1, Code::Album), "x");

    // The other two launchers hand their tasks on the same way.
    auto* rename = new TaskRename(Id3v1Tag);
    rename->addItem("%T", Code::Filename);
    // The rename and fill-tag launchers each add one entry as well, which brings the history to
    // three.
    ASSERT_TRUE(CommandTaskRenameApply(rename).execute());
    auto* fill = new TaskFillTag(Id3v2Tag);
    fill->addItem("%T", Code::Title);
    ASSERT_TRUE(CommandTaskFillTagApply(fill).execute());
    EXPECT_EQ(history->count(), 3u);
    EXPECT_EQ(v2(2, Code::Title), "three");
}

// ---------------------------------------------------------------- album look-up

TEST(CommandTagFreedbTest, TakesAtMostTheFirstHundredSelectedRowsOrTheFirst32)
{
    struct Case {
        const char* name;
        int rows;
        std::vector<int> selected;
        // looked holds the offsets of the first and last rows looked up, then how many rows there
        // were.
        std::vector<int> looked; // first, last, count
    };
    std::vector<int> many(150);
    std::iota(many.begin(), many.end(), 0);
    std::vector<int> scattered = {120, 5, 5, 60};
    // In the scattered case the selection {120, 5, 5, 60} counts 5 once and is sorted to 5, 60,
    // 120: first 5, last 120, three rows. With nothing selected only the first 32 rows are sent,
    // or all 10 when there are fewer rows.
    const Case cases[] = {
        {"150 selected", 150, many, {0, 99, 100}},
        {"none selected", 150, {}, {0, 31, 32}},
        {"none selected, few rows", 10, {}, {0, 9, 10}},
        {"scattered", 150, scattered, {5, 120, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new grid and dialogs, so lookups[0] is always that case's single
        // look-up.
        FakeFileGrid grid;
        grid.cols = {Code::Title};
        // Row r shows file 1000 + r.
        for (int r = 0; r < c.rows; ++r)
            grid.rows.push_back(1000 + r);
        grid.selRows = c.selected;
        FakeDialogs dialogs;
        ASSERT_TRUE(CommandTagFreedb(&grid).execute());
        ASSERT_EQ(dialogs.lookups.size(), 1u);
        const std::vector<int>& fnums = dialogs.lookups[0];
        ASSERT_EQ(int(fnums.size()), c.looked[2]);
        EXPECT_EQ(fnums.front(), 1000 + c.looked[0]);
        EXPECT_EQ(fnums.back(), 1000 + c.looked[1]);
        // The table is left showing the rows looked up.
        std::vector<int> shown(grid.selRows);
        std::sort(shown.begin(), shown.end());
        ASSERT_EQ(shown.size(), fnums.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(1000 + shown[i], fnums[i]);
    }
}

// ---------------------------------------------------------------- help, about, web addresses

class OpeningCommandTest : public ::testing::Test {
protected:
    RecordingLauncher launcher;
    FakeShell shell;
    FakeDialogs dialogs;
    fixture::TempDir dir;
};

TEST_F(OpeningCommandTest, HelpOpensTheManualOfTheProgramFolderOrSaysItIsMissing)
{
    // The empty temporary folder holds no manual: execute returns false, one error box appears and
    // nothing is launched.
    EXPECT_FALSE(CommandHelp(dir.path()).execute());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], std::make_pair(wxString("Error"), wxString("The help file was not found.")));
    EXPECT_TRUE(launcher.started.empty());

    // The folder name has a space and a quote: the program gets one argument,
    // a link with a plain name to the manual.
    const std::string folder = dir.path("my 'help");
    // The folder name has a space and a quote, which checks that the launched argument still
    // arrives as one plain argument.
    wxFileName::Mkdir(folder);
    fixture::writeFile(folder + "/MivoltManual.html", {'<'});
    // The argument may be a link instead of the manual's own path: it must be plain according to
    // LaunchLinks, keep the manual's file name and resolve to the real file.
    const auto isManual = [&](const wxString& arg) {
        SCOPED_TRACE(arg.utf8_string());
        EXPECT_TRUE(LaunchLinks::IsPlain(arg));
        EXPECT_TRUE(arg.EndsWith("/MivoltManual.html"));
        EXPECT_EQ(wxFileName(arg).ResolveLink().GetFullPath(), wxString::FromUTF8(folder + "/MivoltManual.html"));
    };
    // Listing "html" among the launcher's types makes the HTML program, recorded as "player-html",
    // the one that opens the manual.
    launcher.types = {"html"};
    EXPECT_TRUE(CommandHelp(folder).execute());
    ASSERT_EQ(launcher.started.size(), 1u);
    ASSERT_EQ(launcher.started[0].size(), 2u);
    EXPECT_EQ(launcher.started[0][0], "player-html");
    isManual(launcher.started[0][1]);

    // No program for HTML: the desktop's default application.
    launcher.types.clear();
    EXPECT_TRUE(CommandHelp(folder).execute());
    ASSERT_EQ(launcher.started.size(), 2u);
    ASSERT_EQ(launcher.started[1].size(), 2u);
    EXPECT_EQ(launcher.started[1][0], "xdg-open");
    isManual(launcher.started[1][1]);
    LaunchLinks::Destroy();
}

TEST_F(OpeningCommandTest, HelpOfAnInstalledProgramOpensTheManualInShareBesideItsBinFolder)
{
    // The installed layout: PREFIX/bin/mivolt, PREFIX/share/mivolt/MivoltManual.html.
    const std::string prefix = dir.path("prefix");
    wxFileName::Mkdir(prefix + "/bin", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(prefix + "/share/mivolt", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string manual = prefix + "/share/mivolt/MivoltManual.html";
    fixture::writeFile(manual, {'<'});
    // Seen from a bin folder, ManualPath finds the manual in the share folder beside it.
    EXPECT_EQ(CommandHelp::ManualPath(prefix + "/bin"), manual);
    launcher.types = {"html"};
    EXPECT_TRUE(CommandHelp(prefix + "/bin").execute());
    EXPECT_TRUE(shell.boxes.empty());
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0][1], manual);

    // A manual beside the program comes first (a build folder).
    fixture::writeFile(prefix + "/bin/MivoltManual.html", {'<'});
    EXPECT_EQ(CommandHelp::ManualPath(prefix + "/bin"), prefix + "/bin/MivoltManual.html");
}

TEST_F(OpeningCommandTest, TheShippedManualCoversTheMainTasksAndOpens)
{
    // Reads the manual shipped in the source tree and checks that it has an anchor for each main
    // topic and a closing html tag.
    const wxString folder = wxString(MIVOLT_SOURCE_DIR) + "/doc";
    const fixture::Bytes bytes = fixture::readFile((folder + "/MivoltManual.html").ToStdString());
    const std::string html(bytes.begin(), bytes.end());
    for (const char* topic : {"id=\"open\"", "id=\"edit\"", "id=\"patterns\"", "id=\"undo\"", "id=\"save\"",
                              "id=\"playlists\"", "</html>"}) {
        SCOPED_TRACE(topic);
        EXPECT_NE(html.find(topic), std::string::npos);
    }
    EXPECT_TRUE(CommandHelp(folder).execute());
    EXPECT_TRUE(shell.boxes.empty());
    ASSERT_EQ(launcher.started.size(), 1u);
}

TEST_F(OpeningCommandTest, AboutShowsNameVersionAndDescription)
{
    EXPECT_TRUE(CommandAbout().execute());
    ASSERT_EQ(dialogs.abouts.size(), 1u);
    EXPECT_FALSE(dialogs.abouts[0].name.empty());
    EXPECT_EQ(dialogs.abouts[0].version, "2.1");
    EXPECT_EQ(dialogs.abouts[0].description, "\nThis program is created to edit tags in MP3 files.");
    EXPECT_EQ(dialogs.abouts[0].iconName, "zub_48.png");
}

TEST_F(OpeningCommandTest, OnlyHttpAndHttpsAddressesReachTheBrowserAsOneArgument)
{
    struct Case {
        const char* url;
        bool opened;
        const char* argument;
    };
    const Case cases[] = {
        {"  https://example.org/a b?x=1&y=2  ", true, "https://example.org/a b?x=1&y=2"},
        {"HTTP://example.org", true, "HTTP://example.org"},
        {"   ", false, ""},
        {"", false, ""},
        {"http://", false, ""},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"--help", false, ""},
        {"ftp://example.org", false, ""},
        {"example.org", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Each case clears the launcher, so an empty record proves that this case launched
        // nothing.
        launcher.started.clear();
        EXPECT_EQ(GoUrlCommand(c.url).execute(), c.opened);
        if (c.opened) {
            ASSERT_EQ(launcher.started.size(), 1u);
            ASSERT_EQ(launcher.started[0].size(), 2u);
            EXPECT_EQ(launcher.started[0][0], "xdg-open");
            EXPECT_EQ(launcher.started[0][1], c.argument);
        } else {
            EXPECT_TRUE(launcher.started.empty());
        }
    }
}

// ---------------------------------------------------------------- table and pages

TEST(PageCommandTest, ApplyRunsTheActivePagesApplyAndTheShowCommandsSelectTheirPages)
{
    // Without a pane nothing happens.
    EXPECT_TRUE(CommandApply().execute());
    EXPECT_TRUE(CommandShowEditorWindow().execute());

    // Apply runs for active pages 1 to 3 and not for page 0, which the applied list shows.
    FakePages pages;
    for (int page : {0, 1, 2, 3}) {
        pages.active = page;
        EXPECT_TRUE(CommandApply().execute());
    }
    EXPECT_EQ(pages.applied, (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(CommandShowEditorWindow().execute());
    EXPECT_TRUE(CommandShowRenameWindow().execute());
    EXPECT_TRUE(CommandShowFillTagWindow().execute());
    // Each show command records its own page id, in the order the commands ran.
    EXPECT_EQ(pages.shown, (std::vector<int>{6017, 6018, 6019}));
}

// Pages come one by one: only a page the pane registered can be shown, and
// Apply acts only while the active page is one that applies and is there.
TEST(PageCommandTest, ItemsOfAPageThatIsNotThereAreDisabledAndDoNothing)
{
    const int pageIds[] = {ProcessorPages::TagPageId, ProcessorPages::EditorPageId, ProcessorPages::RenamePageId,
                           ProcessorPages::FillTagPageId};
    for (int id : pageIds)
        EXPECT_FALSE(ProcessorPages::IsCommandEnabled(id)) << "no pane: " << id;
    // With no pane, Apply and every page item are disabled, while an id the pane does not own
    // stays enabled.
    EXPECT_FALSE(ProcessorPages::IsCommandEnabled(ProcessorPages::ApplyId));
    EXPECT_TRUE(ProcessorPages::IsCommandEnabled(6003)) << "not the pane's command";

    // This pane registers only the Rename and FillTag pages.
    FakePages pages{ProcessorPages::RenamePageId, ProcessorPages::FillTagPageId};
    const struct {
        int active;
        bool applies;
    } rows[] = {{ProcessorPages::TagPage, false},
                {ProcessorPages::EditorPage, false},
                {ProcessorPages::RenamePage, true},
                {ProcessorPages::FillTagPage, true},
                {7, false}};
    // Apply is enabled only while the active page is Rename or FillTag. Execute returns true for
    // every page, including one numbered 7 that does not exist, but applies only on those two.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.active);
        pages.active = row.active;
        EXPECT_EQ(ProcessorPages::IsCommandEnabled(ProcessorPages::ApplyId), row.applies);
        pages.applied.clear();
        EXPECT_TRUE(CommandApply().execute());
        EXPECT_EQ(pages.applied.size(), row.applies ? 1u : 0u);
    }
    EXPECT_EQ(std::vector<bool>({ProcessorPages::IsCommandEnabled(pageIds[0]),
                                 ProcessorPages::IsCommandEnabled(pageIds[1]),
                                 ProcessorPages::IsCommandEnabled(pageIds[2]),
                                 ProcessorPages::IsCommandEnabled(pageIds[3])}),
              std::vector<bool>({false, false, true, true}));
    // Showing the Editor page does nothing because it is not registered, so only the Rename page
    // id is recorded.
    EXPECT_TRUE(CommandShowEditorWindow().execute());
    EXPECT_TRUE(CommandShowRenameWindow().execute());
    EXPECT_EQ(pages.shown, (std::vector<int>{ProcessorPages::RenamePageId})) << "the Editor page is not there";
}

TEST(PageCommandTest, ANewViewCharsetRedrawsTheTable)
{
    // Without a table the command still succeeds; once a table exists it is refreshed exactly
    // once.
    EXPECT_TRUE(ViewEncodingCommand().execute());
    FakeFileTable table;
    EXPECT_TRUE(ViewEncodingCommand().execute());
    EXPECT_EQ(table.refreshes, 1);
}

} // namespace
