#include "core/CommandGrid.h"

#include "core/CharsetConv.h"
#include "core/UndoHistory.h"
#include "tags/LegacyConv.h"

#include "EditingFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;

// Everything an undo must bring back: both tags' fields, whether each tag
// exists, the modified flag.
struct Snapshot {
    std::vector<wxString> values;
    std::vector<bool> flags;
    bool operator==(const Snapshot& o) const { return values == o.values && flags == o.flags; }
};

class CommandGridTest : public EditingTest {
protected:
    Snapshot snapshot()
    {
        Snapshot s;
        for (int f = 0; f < FilesCollection::Instance()->count(); ++f) {
            MP3File* m = file(f);
            for (int c = Code::Title; c <= Code::Art; ++c)
                s.values.push_back(m->getFieldOfTag(c, Id3v1Tag));
            for (int c = Code::Title; c <= Code::PaymentWebPage; ++c)
                s.values.push_back(m->getFieldOfTag(c, Id3v2Tag));
            s.flags.push_back(m->id3v1().exists());
            s.flags.push_back(m->id3v2().exists());
            s.flags.push_back(m->isModified());
        }
        return s;
    }
    // Runs a command as its builder does: execute, then into the history.
    void run(Command* command)
    {
        ASSERT_TRUE(command->execute());
        UndoHistory::Instance()->add(command);
    }
};

const char* const Base = "  mIxed  case_x ";

// Every cell command over the three tag modes: the shown value becomes what
// the command makes of it, undo brings every tag and modified flag back, redo
// gives the result of the first run again.
TEST_F(CommandGridTest, EveryCommandUndoesAndRedoesInEveryMode)
{
    fixture::Id3v1Spec spec;
    spec.title = Base;
    put("a.mp3", mp3({textFrame("TIT2", Base)}, &spec)); // both tags
    put("b.mp3", mp3({}, &spec));                         // ID3v1 only
    put("c.mp3", mp3({textFrame("TIT2", Base)}));         // ID3v2 only

    using Make = std::function<Command*(SelFields*)>;
    struct Row {
        const char* name;
        Make make;
        const char* fromBase;  // the result on the base text
        const char* fromEmpty; // on an empty field
    } rows[] = {
        {"assign", [](SelFields* s) { return new CommandAssignValue(s, "New %T"); }, nullptr, "New "},
        {"upper", [](SelFields* s) { return new CommandUpper(s); }, "  MIXED  CASE_X ", ""},
        {"lower", [](SelFields* s) { return new CommandLower(s); }, "  mixed  case_x ", ""},
        {"capitalized", [](SelFields* s) { return new CommandCapitalized(s); }, "  Mixed  case_x ", ""},
        {"all capitalized", [](SelFields* s) { return new CommandAllCapitalized(s); }, "  Mixed  Case_X ", ""},
        {"left spaces", [](SelFields* s) { return new CommandRemoveLeftSpaces(s); }, "mIxed  case_x ", ""},
        {"right spaces", [](SelFields* s) { return new CommandRemoveRightSpaces(s); }, "  mIxed  case_x", ""},
        {"spaces", [](SelFields* s) { return new CommandReplaceSpaces(s); }, "__mIxed__case_x_", ""},
        {"underscores", [](SelFields* s) { return new CommandReplaceUnderscores(s); }, "  mIxed  case x ", ""},
    };
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in mode " + std::to_string(mode));
            resetSingletons();
            load(mode);
            file(0)->setModified(true); // modified before: stays so after undo
            const Snapshot before = snapshot();
            std::vector<wxString> shown;
            for (int f = 0; f < 3; ++f)
                shown.push_back(file(f)->getFieldOfTag(Code::Title, mode));

            CellSel sel = CellSel::column(Code::Title, 0, 2);
            run(row.make(&sel));
            for (int f = 0; f < 3; ++f) {
                const wxString expected = !shown[f].empty() && row.fromBase
                                              ? wxString(row.fromBase)
                                              : row.fromBase ? wxString(row.fromEmpty) : "New " + shown[f];
                EXPECT_EQ(file(f)->getFieldOfTag(Code::Title, mode), expected) << "file " << f;
                EXPECT_TRUE(file(f)->isModified());
            }
            const Snapshot after = snapshot();

            UndoHistory::Instance()->undo();
            EXPECT_TRUE(snapshot() == before);
            EXPECT_TRUE(file(0)->isModified());
            EXPECT_FALSE(file(1)->isModified());
            UndoHistory::Instance()->redo();
            EXPECT_TRUE(snapshot() == after);
        }
    }
}

// Undo in the General mode gives each tag its own value back: the ID3v1 value
// the merged view hid, an empty ID3v2 field stays empty, and an ID3v1 tag the
// command created goes again.
TEST_F(CommandGridTest, GeneralModeUndoRestoresEachTag)
{
    fixture::Id3v1Spec spec;
    spec.title = "One";
    spec.artist = "V1 artist";
    put("a.mp3", mp3({textFrame("TPE1", "V2 artist")}, &spec));
    put("b.mp3", mp3({textFrame("TIT2", "Two")}));
    load(GeneralTag);
    ASSERT_FALSE(file(1)->id3v1().exists());
    const Snapshot before = snapshot();

    CellSel sel{{0, Code::Title}, {0, Code::Artist}, {1, Code::Title}};
    run(new CommandUpper(&sel));
    EXPECT_EQ(v1(0, Code::Title), "ONE");
    EXPECT_EQ(v2(0, Code::Title), "ONE");
    EXPECT_EQ(v1(0, Code::Artist), "V2 ARTIST");
    EXPECT_TRUE(file(1)->id3v1().exists());

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v1(0, Code::Title), "One");
    EXPECT_EQ(v2(0, Code::Title), "");
    EXPECT_EQ(v1(0, Code::Artist), "V1 artist");
    EXPECT_EQ(v2(0, Code::Artist), "V2 artist");
    EXPECT_FALSE(file(1)->id3v1().exists());
    EXPECT_TRUE(snapshot() == before);
}

// A cell named twice is changed once; a file that comes back after another
// file gets a second state, and undo restores them all, oldest value last.
TEST_F(CommandGridTest, EachCellIsVisitedOnce)
{
    put("a.mp3", mp3({textFrame("TIT2", "a"), textFrame("TPE1", "x")}));
    put("b.mp3", mp3({textFrame("TIT2", "b")}));
    load(Id3v2Tag);
    const Snapshot before = snapshot();
    CellSel sel{{0, Code::Title}, {1, Code::Title}, {0, Code::Artist}, {0, Code::Title}, {1, Code::Title}};
    auto* command = new CommandAssignValue(&sel, "%T!");
    run(command);
    EXPECT_EQ(v2(0, Code::Title), "a!");
    EXPECT_EQ(v2(1, Code::Title), "b!");
    EXPECT_EQ(v2(0, Code::Artist), "a!!"); // the title was changed first
    EXPECT_EQ(command->state()->size(), 3u);
    UndoHistory::Instance()->undo();
    EXPECT_TRUE(snapshot() == before);
    UndoHistory::Instance()->redo();
    EXPECT_EQ(v2(0, Code::Title), "a!");
    EXPECT_EQ(v2(0, Code::Artist), "a!!");
}

// Text made by a command is stored as it is: a "%" in it is no pattern.
TEST_F(CommandGridTest, DerivedTextIsNotExpandedAgain)
{
    put("a.mp3", mp3({textFrame("TIT2", "Rated 100%"), textFrame("TPE1", "x %T y")}));
    load(GeneralTag);
    CellSel sel{{0, Code::Title}, {0, Code::Artist}};
    run(new CommandUpper(&sel));
    EXPECT_EQ(v2(0, Code::Title), "RATED 100%");
    EXPECT_EQ(v2(0, Code::Artist), "X %T Y");
    EXPECT_EQ(v1(0, Code::Artist), "X %T Y");
}

// Numbering by row and relative to the first selected row; a redo numbers
// the rows the files hold then.
TEST_F(CommandGridTest, NumberingByRowAndRelative)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        put(name, mp3({textFrame("TIT2", name)}));
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(mode);
        resetSingletons();
        load(mode);
        FakeRows rows;
        rows.rows = {4, 5, 7};
        const Snapshot before = snapshot();
        CellSel sel = CellSel::column(Code::Track, 0, 2);
        run(new CommandRowNumber(&sel, &rows));
        std::vector<wxString> got;
        for (int f = 0; f < 3; ++f)
            got.push_back(file(f)->getFieldOfTag(Code::Track, mode));
        EXPECT_EQ(got, (std::vector<wxString>{"5", "6", "8"}));

        CellSel sel2 = CellSel::column(Code::Track, 0, 2);
        run(new CommandRelNumber(&sel2, &rows, 4));
        got.clear();
        for (int f = 0; f < 3; ++f)
            got.push_back(file(f)->getFieldOfTag(Code::Track, mode));
        EXPECT_EQ(got, (std::vector<wxString>{"1", "2", "4"}));

        UndoHistory::Instance()->undo();
        UndoHistory::Instance()->undo();
        EXPECT_TRUE(snapshot() == before);
        rows.rows = {2, 1, 0};
        UndoHistory::Instance()->redo();
        EXPECT_EQ(file(0)->getFieldOfTag(Code::Track, mode), "3");
        EXPECT_EQ(file(2)->getFieldOfTag(Code::Track, mode), "1");
    }
}

// ID3v1 text that the view charset cannot show faithfully is left alone by
// the commands that work on the shown text; undo writes stored text back
// as it was, without a second conversion.
TEST_F(CommandGridTest, CellsTheViewCharsetCannotShowAreSkipped)
{
    fixture::Id3v1Spec a, b;
    a.title = "caf\xE9 x";      // E9 is no UTF-8
    b.title = "\xC3\xA9t\xC3\xA9"; // "été" in UTF-8
    put("a.mp3", mp3({}, &a));
    put("b.mp3", mp3({}, &b));
    load(Id3v1Tag);
    ViewCharsetHolder::Instance()->setCharset("UTF-8");
    ASSERT_EQ(ViewCharsetHolder::Instance()->name(), "UTF-8");
    const Snapshot before = snapshot();
    for (int k = 0; k < 2; ++k) {
        CellSel sel = CellSel::column(Code::Title, 0, 1);
        run(k == 0 ? static_cast<Command*>(new CommandUpper(&sel)) : new CommandReplaceSpaces(&sel));
    }
    EXPECT_EQ(v1(0, Code::Title), wxString::FromUTF8("caf\xC3\xA9 x")); // unchanged, never ""
    wxString shown;
    ASSERT_TRUE(changer->displayText(1, Code::Title, Id3v1Tag, &shown));
    EXPECT_EQ(shown, wxString::FromUTF8("\xC3\x89T\xC3\x89"));
    UndoHistory::Instance()->undo();
    UndoHistory::Instance()->undo();
    EXPECT_TRUE(snapshot() == before);
}

// Re-decoding: the shown ID3v1 text becomes the bytes of another charset;
// the General mode changes nothing but is still kept.
TEST_F(CommandGridTest, EncodingWritesTheShownTextInTheChosenCharset)
{
    fixture::Id3v1Spec a;
    a.title = "\xCF\xF0\xE8\xE2\xE5\xF2"; // Привет in windows-1251
    put("a.mp3", mp3({}, &a));
    put("b.mp3", mp3({}, &a));
    load(Id3v1Tag);
    ViewCharsetHolder::Instance()->setCharset("windows-1251");
    const wxString privet = wxString::FromUTF8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    CharsetConv koi8("KOI8-R");
    ASSERT_TRUE(koi8.IsOk());
    CellSel sel{{0, Code::Title}};
    run(new CommandEncoding(&sel, koi8));
    std::string bytes;
    ASSERT_TRUE(koi8.encode(privet, &bytes));
    EXPECT_EQ(v1(0, Code::Title), LegacyConv::decode(bytes.data(), bytes.size()));
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v1(0, Code::Title), v1(1, Code::Title));

    TagModeHolder::Instance()->setMode(GeneralTag);
    const Snapshot before = snapshot();
    CellSel sel2{{0, Code::Title}};
    auto* command = new CommandEncoding(&sel2, koi8);
    run(command);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(command->state()->size(), 1u);
    // The first command, undone, gave way to it.
    EXPECT_EQ(UndoHistory::Instance()->commands().back().get(), command);
}

// Estimates are fixed when first asked and do not shrink with the states.
TEST_F(CommandGridTest, EstimatesAreComputedOnce)
{
    put("a.mp3", mp3({textFrame("TIT2", "abc")}));
    put("b.mp3", mp3({textFrame("TIT2", "de")}));
    load(Id3v2Tag);
    CellSel sel = CellSel::column(Code::Title, 0, 1);
    auto command = std::make_unique<CommandAssignValue>(&sel, "xyz");
    ASSERT_TRUE(command->execute());
    const MemSize states = 36 + (188 + 40 + 24) + (188 + 40 + 16);
    EXPECT_EQ(command->memSize(), 52 + 24 + states);
    command->state()->remove(0);
    EXPECT_EQ(command->memSize(), 52 + 24 + states);

    CellSel none;
    CommandUpper empty(&none);
    EXPECT_TRUE(empty.execute());
    EXPECT_EQ(empty.memSize(), 16 + 36);
}

} // namespace

namespace {

// A value that its field refuses (a year that is no number) changes nothing:
// the files stay unmodified and unannounced, and the user is told, each cell
// in the log and their number in the status bar. The other cells take theirs.
TEST_F(CommandGridTest, RefusedValuesLeaveTheirRowsUnchangedAndSaySo)
{
    put("a.mp3", mp3({textFrame("TIT2", "a"), textFrame("TYER", "1999")}));
    put("b.mp3", mp3({textFrame("TIT2", "b"), textFrame("TYER", "2001")}));
    load(Id3v2Tag);
    std::vector<int> announced;
    auto connection = FilesChanger::Instance()->fileModified.connect([&](int fnum) { announced.push_back(fnum); });
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Info);
    LogCapture log;
    CellSel years{{0, Code::Year}, {1, Code::Year}};
    run(new CommandAssignValue(&years, "soon"));
    wxLog::SetLogLevel(level);
    EXPECT_EQ(v2(0, Code::Year), "1999");
    EXPECT_EQ(v2(1, Code::Year), "2001");
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_FALSE(file(1)->isModified());
    EXPECT_TRUE(announced.empty());
    int perCell = 0, status = 0;
    for (std::size_t i = 0; i < log.messages.size(); ++i) {
        perCell += log.levels[i] == wxLOG_Info && log.messages[i].find("was refused") != std::string::npos;
        status += log.levels[i] == wxLOG_Status && log.messages[i].find("2 values were refused") == 0;
    }
    EXPECT_EQ(perCell, 2);
    EXPECT_EQ(status, 1);

    // A value taken is announced as before.
    CellSel title{{1, Code::Title}};
    run(new CommandAssignValue(&title, "new"));
    EXPECT_EQ(announced, std::vector<int>{1});
}

} // namespace
