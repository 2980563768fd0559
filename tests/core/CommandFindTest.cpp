/*
 * Exercises find, find all, replace and replace all over a fake grid of three tagged files, both
 * through CommandFind directly and through FindReplaceRunner, which reports each outcome to a
 * FindReplaceStatus. A search runs row by row and column by column, starting at the cell after the
 * cursor; it wraps around and tries the cursor cell last. Matching ignores case by default,
 * non-ASCII letters included, and the request's flags turn on regular expressions, whole words,
 * case matching, upward search and the selection scope. Replacements touch only editable cells. A
 * request that replaces leaves one entry in the shared UndoHistory, which the tests check by its
 * count and by undoing.
 */
#include "core/CommandFind.h"
#include "core/FindReplaceRunner.h"

#include "core/UndoHistory.h"

#include "EditingFixture.h"
#include "FakeFileGrid.h"

#include <wx/filename.h>

#include <set>
#include <string>
#include <vector>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;
using Cell = FakeFileGrid::Cell;

// Keeps only the last message; it starts as "before" so a test can tell an empty status that was
// set from no status being set at all.
class StatusLine : public FindReplaceStatus {
public:
    wxString text = "before";
    void setStatus(const wxString& t) override { text = t; }
};

// Three files in three rows; the file-name column is read-only.
//   row 0: a.mp3 | Hello World | Über Band | hello
//   row 1: b.mp3 | Yellow      | Straße    | Любовь
//   row 2: c.mp3 | othello     |           | HELLO again
class CommandFindTest : public EditingTest {
protected:
    void SetUp() override
    {
        put("a.mp3", mp3({textFrame("TIT2", "Hello World"), textFrame("TPE1", "Über Band", 1),
                          textFrame("TALB", "hello")}));
        put("b.mp3", mp3({textFrame("TIT2", "Yellow"), textFrame("TPE1", "Straße", 1),
                          textFrame("TALB", "Любовь", 1)}));
        put("c.mp3", mp3({textFrame("TIT2", "othello"), textFrame("TALB", "HELLO again")}));
        load(Id3v2Tag);
        // Rows map one to one onto files. Column 0 is the file name, which is searched but never
        // replaced.
        grid.rows = {0, 1, 2};
        grid.cols = {Code::Filename, Code::Title, Code::Artist, Code::Album};
        grid.readOnlyCols = {0};
    }

    // Reads both strings as UTF-8 so the non-ASCII search texts arrive intact; every option flag
    // keeps its default, which the cases show to be a plain, any-case, downward search over the
    // whole table.
    static FindReplaceData request(const char* what, const char* with = "")
    {
        FindReplaceData data;
        data.what = wxString::FromUTF8(what);
        data.with = wxString::FromUTF8(with);
        return data;
    }
    // The editable cells, row by row.
    std::vector<std::string> values()
    {
        // Nine values in this order: title, artist and album of file 0, then of file 1, then of
        // file 2, all read from the ID3v2 tag; the after lists in the cases follow the same order.
        std::vector<std::string> v;
        for (int f = 0; f < 3; ++f)
            for (int code : {Code::Title, Code::Artist, Code::Album})
                v.push_back(v2(f, code).utf8_string());
        return v;
    }
    std::vector<bool> modified()
    {
        // One modified flag per file, so a test can check that undo clears exactly the flags its
        // edit set.
        return {changer->isModified(0), changer->isModified(1), changer->isModified(2)};
    }

    FakeFileGrid grid;
    StatusLine status;
};

TEST_F(CommandFindTest, FindMovesTheCursorToTheNextMatch)
{
    struct Case {
        const char* name;
        FindReplaceData data;
        Cell cursor;
        Cell found; // (-1, -1): nothing found, the cursor stays
    };
    // Copies the request and sets its four option flags, so each case states them by position.
    auto with = [](FindReplaceData d, bool regExp, bool word, bool matchCase, bool up) {
        d.useRegExp = regExp;
        d.wholeWord = word;
        d.matchCase = matchCase;
        d.searchUp = up;
        return d;
    };
    // Cells are (row, column). From (0, 1), "hello" skips (0, 2) and lands on (0, 3); from (2, 3),
    // the last cell, it wraps to (0, 1). With no cursor, a downward search starts at the first
    // cell and an upward one at the last, giving (0, 1) and (2, 3).
    const std::vector<Case> cases = {
        {"any case", request("hello"), {0, 0}, {0, 1}},
        {"capitals find any case", request("HELLO"), {0, 3}, {2, 1}},
        {"next after the cursor", request("hello"), {0, 1}, {0, 3}},
        {"match case", with(request("HELLO"), false, false, true, false), {0, 0}, {2, 3}},
        {"whole word", with(request("hello"), false, true, false, false), {0, 3}, {2, 3}},
        {"wraps from the last cell", request("hello"), {2, 3}, {0, 1}},
        {"finds the cursor cell itself", request("yellow"), {1, 1}, {1, 1}},
        {"from (0, 0) the cursor cell comes last", request("a.mp3"), {0, 0}, {0, 0}},
        {"up", with(request("hello"), false, false, false, true), {2, 3}, {2, 1}},
        {"up wraps to the last cell", with(request("hello"), false, false, false, true), {0, 1}, {2, 3}},
        {"up from the first cell", with(request("a.mp3"), false, false, false, true), {0, 0}, {0, 0}},
        {"read-only columns are searched", request("B.MP3"), {0, 0}, {1, 0}},
        {"regular expression", with(request("^Y.*w$"), true, false, true, false), {0, 0}, {1, 1}},
        {"regular expression any case", with(request("^y"), true, false, false, false), {0, 0}, {1, 1}},
        {"regular expression case", with(request("^y"), true, false, true, false), {0, 0}, {-1, -1}},
        {"non-ASCII any case", request("über"), {0, 0}, {0, 2}},
        {"Cyrillic any case", request("ЛЮБОВЬ"), {0, 0}, {1, 3}},
        {"nothing", request("zzz"), {1, 2}, {-1, -1}},
        {"no cursor", request("hello"), {-1, -1}, {0, 1}},
        {"no cursor, up", with(request("hello"), false, false, false, true), {-1, -1}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.curRow = c.cursor.first;
        grid.curCol = c.cursor.second;
        // A fresh command per case; the grid's cursor is the only state it reads, and it is set
        // just above.
        CommandFind command(c.data, &grid);
        // execute reports whether a match was found; neither a plain search nor a valid expression
        // sets invalidRegExp.
        EXPECT_EQ(command.execute(), c.found.first >= 0);
        EXPECT_FALSE(command.invalidRegExp());
        // When nothing matches, the cursor must stay where it was.
        const Cell expected = c.found.first >= 0 ? c.found : c.cursor;
        EXPECT_EQ(Cell(grid.curRow, grid.curCol), expected);
    }
}

TEST_F(CommandFindTest, FindInSelectionConsidersOnlySelectedCells)
{
    FindReplaceData data = request("hello");
    data.inSelection = true;
    // Only (2, 3) and (1, 1) are searched: (0, 1) and (0, 3) match but lie outside the selection,
    // and "Yellow" holds no "hello", so the cursor goes from (0, 0) to (2, 3).
    grid.selCells = {{2, 3}, {1, 1}};
    grid.curRow = grid.curCol = 0;
    CommandFind command(data, &grid);
    EXPECT_TRUE(command.execute());
    EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(2, 3));
}

TEST_F(CommandFindTest, FindAllSelectsExactlyTheMatches)
{
    FindReplaceRunner runner(&grid, &status);
    // The earlier selection at (1, 2) holds no match; findAll replaces it with the four matches
    // and moves the cursor to the first of them.
    grid.selCells = {{1, 2}};
    grid.curRow = 1;
    grid.curCol = 2;
    runner.findAll(request("hello"));
    EXPECT_EQ(status.text, "Found 4 occurrences");
    EXPECT_EQ(grid.selection(), (std::set<Cell>{{0, 1}, {0, 3}, {2, 1}, {2, 3}}));
    EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(0, 1));

    // Within the selection: only the matches in it stay selected.
    FindReplaceData data = request("hello");
    data.inSelection = true;
    grid.clearSelection();
    // The selection is all of row 2 plus cells (1, 1) and (0, 3). The selected row counts cell by
    // cell, so (2, 1) and (2, 3) are found along with (0, 3), while (0, 1) is not.
    grid.selRows = {2};
    grid.selCells = {{1, 1}, {0, 3}};
    runner.findAll(data);
    EXPECT_EQ(status.text, "Found 3 occurrences");
    EXPECT_EQ(grid.selection(), (std::set<Cell>{{0, 3}, {2, 1}, {2, 3}}));
    EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(0, 3));

    // No match in the selection: the selection stays.
    grid.clearSelection();
    // "Yellow" holds no "hello", so findAll reports nothing and keeps the selection.
    grid.selCells = {{1, 1}};
    runner.findAll(data);
    EXPECT_EQ(status.text, "Nothing found");
    EXPECT_EQ(grid.selection(), (std::set<Cell>{{1, 1}}));
}

TEST_F(CommandFindTest, RunnerReportsEachOutcome)
{
    FindReplaceRunner runner(&grid, &status);
    grid.curRow = grid.curCol = 0;
    // A successful find clears the status to an empty string instead of leaving the old text.
    runner.find(request("world"));
    EXPECT_EQ(status.text, "");
    EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(0, 1));
    runner.find(request("zzz"));
    EXPECT_EQ(status.text, "Nothing found");

    // An empty find text, or a table without rows or columns, does nothing.
    status.text = "kept";
    runner.find(request(""));
    runner.replaceAll(request(""));
    grid.cols.clear();
    runner.find(request("world"));
    runner.replaceAll(request("world"));
    EXPECT_EQ(status.text, "kept");
    // Columns are back but rows are gone, so findAll must do nothing as well.
    grid.cols = {Code::Title};
    grid.rows.clear();
    runner.findAll(request("world"));
    EXPECT_EQ(status.text, "kept");
}

// A regular expression that does not compile is reported as such by every
// request, and nothing moves, is selected or changes.
TEST_F(CommandFindTest, InvalidRegularExpressionChangesNothing)
{
    FindReplaceRunner runner(&grid, &status);
    // "(hello" leaves a group unclosed, so it cannot compile; a replacement text is given, so the
    // replace requests have something to write.
    FindReplaceData data = request("(hello", "x");
    data.useRegExp = true;
    grid.curRow = 0;
    grid.curCol = 1;
    grid.selCells = {{1, 1}};
    const std::vector<std::string> before = values();
    // The four runner requests run in turn; the status is cleared each time, so every request must
    // set the message itself.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        status.text.clear();
        switch (i) {
        case 0: runner.find(data); break;
        case 1: runner.findAll(data); break;
        case 2: runner.replace(data); break;
        default: runner.replaceAll(data); break;
        }
        EXPECT_EQ(status.text, "Invalid regular expression");
        EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(0, 1));
        EXPECT_EQ(grid.selection(), (std::set<Cell>{{1, 1}}));
    }
    // After all four requests, no cell value, modified flag or undo entry differs from before.
    EXPECT_EQ(values(), before);
    EXPECT_EQ(modified(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
}

TEST_F(CommandFindTest, ReplaceChangesTheCursorCellOnly)
{
    FindReplaceRunner runner(&grid, &status);
    grid.curRow = 0;
    // The cursor is on (0, 1), "Hello World": the any-case match is replaced there, while the
    // "hello" in (0, 3) stays.
    grid.curCol = 1;
    runner.replace(request("hello", "Bye"));
    EXPECT_EQ(status.text, "Modified 1 cell");
    EXPECT_EQ(v2(0, Code::Title), "Bye World");
    EXPECT_EQ(v2(0, Code::Album), "hello");
    EXPECT_EQ(modified(), (std::vector<bool>{true, false, false}));
    // That single entry both restores the value and clears the modified flag the replacement set;
    // redo then puts "Bye World" back.
    ASSERT_EQ(UndoHistory::Instance()->count(), 1u);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Title), "Hello World");
    EXPECT_EQ(modified(), (std::vector<bool>{false, false, false}));
    UndoHistory::Instance()->redo();
    EXPECT_EQ(v2(0, Code::Title), "Bye World");

    // No match in the cursor cell, or a read-only one.
    runner.replace(request("hello", "x"));
    EXPECT_EQ(status.text, "Nothing replaced");
    // Column 0 is read-only: "a.mp3" contains "a", but the file name must stay as it is, and no
    // undo entry is added.
    grid.curCol = 0;
    runner.replace(request("a", "x"));
    EXPECT_EQ(status.text, "Nothing replaced");
    EXPECT_EQ(FilesChanger::Instance()->get(0, Code::Filename), "a.mp3");
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
}

TEST_F(CommandFindTest, ReplaceAllOverTheScopes)
{
    struct Case {
        const char* name;
        FindReplaceData data;
        std::set<Cell> selection; // with inSelection
        std::vector<std::string> after;
        const char* status;
        std::set<Cell> selectedAfter;
    };
    // Works like with in the find test, except that its last flag is inSelection.
    auto opts = [](FindReplaceData d, bool regExp, bool word, bool matchCase, bool inSel) {
        d.useRegExp = regExp;
        d.wholeWord = word;
        d.matchCase = matchCase;
        d.inSelection = inSel;
        return d;
    };
    // With whole words, "othello" is skipped, giving 3 cells; with case matching, only the
    // lowercase "hello" in (0, 3) and (2, 1) matches. The expression needs exactly two words, so
    // "Hello World", "Über Band" and "HELLO again" swap their words, while cells with one word
    // stay.
    const std::vector<Case> cases = {
        {"plain any case", request("hello", "Bye"), {},
         {"Bye World", "Über Band", "Bye", "Yellow", "Straße", "Любовь", "otBye", "", "Bye again"},
         "Modified 4 cells", {{0, 1}, {0, 3}, {2, 1}, {2, 3}}},
        {"whole word", opts(request("hello", "Bye"), false, true, false, false), {},
         {"Bye World", "Über Band", "Bye", "Yellow", "Straße", "Любовь", "othello", "", "Bye again"},
         "Modified 3 cells", {{0, 1}, {0, 3}, {2, 3}}},
        {"match case", opts(request("hello", "Bye"), false, false, true, false), {},
         {"Hello World", "Über Band", "Bye", "Yellow", "Straße", "Любовь", "otBye", "", "HELLO again"},
         "Modified 2 cells", {{0, 3}, {2, 1}}},
        {"regular expression with groups", opts(request("^(\\w+) (\\w+)$", "\\2 \\1"), true, false, false, false),
         {},
         {"World Hello", "Band Über", "hello", "Yellow", "Straße", "Любовь", "othello", "", "again HELLO"},
         "Modified 3 cells", {{0, 1}, {0, 2}, {2, 3}}},
        {"non-ASCII any case", request("ü", "ue"), {},
         {"Hello World", "ueber Band", "hello", "Yellow", "Straße", "Любовь", "othello", "", "HELLO again"},
         "Modified 1 cell ", {{0, 2}}},
        {"Cyrillic", request("любовь", "Love"), {},
         {"Hello World", "Über Band", "hello", "Yellow", "Straße", "Love", "othello", "", "HELLO again"},
         "Modified 1 cell ", {{1, 3}}},
        {"in selection", opts(request("hello", "X"), false, false, false, true), {{0, 3}, {1, 3}, {2, 3}, {1, 1}},
         {"Hello World", "Über Band", "X", "Yellow", "Straße", "Любовь", "othello", "", "X again"},
         "Modified 2 cells", {{0, 3}, {2, 3}}},
        {"only a read-only column holds it", request("c.mp3", "x"), {},
         {"Hello World", "Über Band", "hello", "Yellow", "Straße", "Любовь", "othello", "", "HELLO again"},
         "Nothing replaced", {}},
    };
    const std::vector<std::string> before = values();
    FindReplaceRunner runner(&grid, &status);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.clearSelection();
        // selCells matters only when inSelection is set; the other cases pass an empty set.
        grid.selCells = c.selection;
        // The cursor is reset to (0, 0) so that where it ends depends only on the replacements.
        grid.curRow = grid.curCol = 0;
        runner.replaceAll(c.data);
        EXPECT_EQ(status.text, c.status);
        EXPECT_EQ(values(), c.after);
        if (!c.selectedAfter.empty()) {
            EXPECT_EQ(grid.selection(), c.selectedAfter);
            // The cursor ends on the last replaced cell of the first row with
            // replacements.
            const int firstRow = c.selectedAfter.begin()->first;
            int lastCol = 0;
            for (const Cell& cell : c.selectedAfter)
                if (cell.first == firstRow)
                    lastCol = cell.second;
            EXPECT_EQ(Cell(grid.curRow, grid.curCol), Cell(firstRow, lastCol));
        }
        // One undo entry brings every cell and flag back.
        if (UndoHistory::Instance()->canUndo()) {
            UndoHistory::Instance()->undo();
            UndoHistory::Instance()->clear();
        }
        EXPECT_EQ(values(), before);
        EXPECT_EQ(modified(), (std::vector<bool>{false, false, false}));
    }
}

// In the General mode the replacement reaches both tags, and its one undo
// entry takes away the ID3v1 tags it made; redo replaces the same cells, and
// a saved replacement is in the file.
TEST_F(CommandFindTest, ReplaceAllIsOneUndoEntryInEveryTag)
{
    // General mode writes each replacement into both tags. File 1 holds no "hello" and is marked
    // modified beforehand, so the test can see that undo keeps its flag while clearing the flags
    // of files 0 and 2.
    TagModeHolder::Instance()->setMode(GeneralTag);
    FindReplaceRunner runner(&grid, &status);
    changer->setModified(1, true);
    runner.replaceAll(request("hello", "Bye"));
    EXPECT_EQ(status.text, "Modified 4 cells");
    EXPECT_EQ(v1(0, Code::Title), "Bye World");
    EXPECT_EQ(v2(2, Code::Album), "Bye again");
    // The replacement creates an ID3v1 tag in file 0, and undo must remove that tag again.
    EXPECT_TRUE(file(0)->id3v1().exists());
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
    const std::vector<std::string> after = values();

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Title), "Hello World");
    EXPECT_EQ(v2(2, Code::Album), "HELLO again");
    EXPECT_FALSE(file(0)->id3v1().exists());
    EXPECT_FALSE(file(2)->id3v1().exists());
    EXPECT_EQ(modified(), (std::vector<bool>{false, true, false}));

    UndoHistory::Instance()->redo();
    EXPECT_EQ(values(), after);
    EXPECT_EQ(v1(2, Code::Title), "otBye");

    // reload reads file 2 again, so the values checked next come from what save wrote.
    ASSERT_TRUE(changer->save(2));
    ASSERT_TRUE(changer->reload(2));
    EXPECT_EQ(v2(2, Code::Title), "otBye");
    EXPECT_EQ(v2(2, Code::Album), "Bye again");
}

// A field shown in two columns is one cell of the file: replaced once.
TEST_F(CommandFindTest, ReplaceAllChangesAFieldShownTwiceOnce)
{
    // Title appears in columns 0 and 2. If each column were replaced, the second pass would also
    // match the new "World World"; the result "Hello World World" and the count of one cell show
    // the field is replaced once.
    grid.cols = {Code::Title, Code::Album, Code::Title};
    FindReplaceRunner runner(&grid, &status);
    runner.replaceAll(request("world", "World World"));
    EXPECT_EQ(status.text, "Modified 1 cell ");
    EXPECT_EQ(v2(0, Code::Title), "Hello World World");
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Title), "Hello World");
}

// Two albums in subfolders with a track of the same name: the warning about
// the values the ID3v1 tags could not take tells the two files apart by their
// folders, and names a file of a name of its own by that name alone.
class ReplaceAllWarningTest : public EditingTest {};

TEST_F(ReplaceAllWarningTest, NamesThatRepeatAreListedWithTheirFolders)
{
    // All three files carry the ID3v1 title "Blue Hour", so in Id3v1Tag mode each one has a title
    // cell that matches "Blue".
    fixture::Id3v1Spec tail;
    tail.title = "Blue Hour";
    wxFileName::Mkdir(wxString::FromUTF8(dir.path("A")));
    wxFileName::Mkdir(wxString::FromUTF8(dir.path("B")));
    const std::string a = put("A/01 - Blue Hour 1.mp3", mp3({textFrame("TIT2", "Blue Hour")}, &tail));
    const std::string b = put("B/01 - Blue Hour 1.mp3", mp3({textFrame("TIT2", "Blue Hour")}, &tail));
    put("B/02 - Other.mp3", mp3({textFrame("TIT2", "Blue Hour")}, &tail));
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    // The count of 3 shows that the files in both subfolders were loaded.
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(dir.path(), true));
    changer = FilesChanger::Instance();
    ASSERT_EQ(FilesCollection::Instance()->count(), 3);

    FakeFileGrid grid;
    grid.rows = {0, 1, 2};
    grid.cols = {Code::Title};
    StatusLine status;
    FindReplaceRunner runner(&grid, &status);
    LogCapture log;
    FindReplaceData data;
    data.what = "Blue";
    data.with = wxString::FromUTF8("\xD0\xA1\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xB9"); // no letter of windows-1252
    // The ID3v1 tag cannot hold the replacement text, so the title of every file is refused, and
    // all three files are reported in one warning.
    runner.replaceAll(data);

    std::vector<std::string> warnings;
    // Only warning-level messages count; any other log output is ignored.
    for (std::size_t i = 0; i < log.messages.size(); ++i)
        if (log.levels[i] == wxLOG_Warning)
            warnings.push_back(log.messages[i]);
    ASSERT_EQ(warnings.size(), 1u);
    std::vector<std::string> lines;
    for (int fnum = 0; fnum < 3; ++fnum) {
        const std::string path = FilesCollection::Instance()->filePath(fnum).utf8_string();
        // The two files named "01 - Blue Hour 1.mp3" must be listed with their full paths and the
        // third by its name alone, each on a line of its own followed by the field name.
        lines.push_back("'" + (path == a || path == b ? path : std::string("02 - Other.mp3")) + "' : Title");
        EXPECT_NE(warnings[0].find("\n" + lines.back()), std::string::npos) << warnings[0];
    }
    // The refused replacement leaves the ID3v1 title of file 0 as it was.
    EXPECT_EQ(v1(0, Code::Title), "Blue Hour");
}

} // namespace
