#include "core/FilesChanger.h"

#include "core/CurrentFileHub.h"
#include "core/Launcher.h"
#include "core/CommandGrid.h"
#include "core/TagClipboard.h"

#include "EditingFixture.h"
#include "FakeFileTable.h"
#include "QuietRun.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;

class FilesChangerTest : public EditingTest {
protected:
    // a.mp3: both tags; b.mp3: no tags at all.
    void putTwo()
    {
        fixture::Id3v1Spec spec;
        spec.title = "Old v1";
        spec.track = 1;
        put("a.mp3", mp3({textFrame("TIT2", "Old v2")}, &spec));
        put("b.mp3", mp3({}));
    }
};

// The listeners of one stored field run in a fixed order: FilesChanger's own
// slots first, then the modified and changed listeners and the hub, and the
// table's field slot last.
TEST_F(FilesChangerTest, SignalsOfOneFieldRunInConnectionOrder)
{
    putTwo();
    load();
    std::vector<std::string> seen;
    CurrentFileHub* hub = CurrentFileHub::Instance();
    changer->setCurrentFile(0);
    boost::signals2::scoped_connection c1 = changer->changed.connect([&](int) { seen.push_back("changed"); });
    boost::signals2::scoped_connection c2 =
        changer->fileModified.connect([&](int f) { seen.push_back("modified " + std::to_string(f)); });
    boost::signals2::scoped_connection c3 =
        hub->fieldSignal.connect([&](MP3FieldCode c) { seen.push_back("hub " + std::to_string(c.m_code)); });
    boost::signals2::scoped_connection c4 = changer->fieldChanged.connect(
        [&](int f, MP3FieldCode c) { seen.push_back("table " + std::to_string(f) + " " + std::to_string(c.m_code)); });

    CellSel sel{{0, Code::Title}, {1, Code::Title}};
    CommandAssignValue* command = new CommandAssignValue(&sel, "New");
    ASSERT_TRUE(command->execute());
    UndoHistory::Instance()->add(command);
    const std::vector<std::string> expected = {
        "changed", "modified 0", "changed", "hub 7", "table 0 7", // the current file
        "changed", "modified 1", "changed", "table 1 7",         // another file: no hub signal
    };
    EXPECT_EQ(seen, expected);

    // Undo announces whole files: the hub refreshes for the current one.
    seen.clear();
    boost::signals2::scoped_connection c5 = hub->refreshSignal.connect([&] { seen.push_back("refresh"); });
    UndoHistory::Instance()->undo();
    EXPECT_EQ(seen, (std::vector<std::string>{"changed", "changed", "refresh"}));
}

// In the General mode a field the ID3v1 side can hold reaches both tags, each
// validated and transformed by its own rules; what validation empties is
// refused everywhere and an empty input clears.
TEST_F(FilesChangerTest, GeneralModeWritesEachTagByItsOwnRules)
{
    putTwo();
    load();
    struct Row {
        int code;
        const char* input;
        const char* id3v1;
        const char* id3v2;
    } rows[] = {
        {Code::Year, "2005-06-01", "2005", "2005"},
        {Code::Year, "abc", "2005", "2005"}, // refused: the old values stay
        {Code::Track, "3/12", "3", "3/12"},
        {Code::Track, "300", "255", "300"},
        {Code::Title, "%# of them", "1 of them", "1 of them"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        changer->writeValue(0, row.code, row.input, GeneralTag, FilesChanger::Expansion::Pattern);
        EXPECT_EQ(v1(0, row.code), row.id3v1);
        EXPECT_EQ(v2(0, row.code), row.id3v2);
    }
    changer->writeValue(0, Code::Year, "1999", GeneralTag, FilesChanger::Expansion::Pattern);
    changer->writeValue(0, Code::Year, "not a year", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(v1(0, Code::Year), "1999");
    EXPECT_EQ(v2(0, Code::Year), "1999");
    changer->writeValue(0, Code::Year, "", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(v1(0, Code::Year), "");
    EXPECT_EQ(v2(0, Code::Year), "");
}

// The counter of a pattern is the file number plus one, and a typed pattern
// is expanded once, against the file as it was: the ID3v2 write does not see
// what the ID3v1 write did a moment before.
TEST_F(FilesChangerTest, PatternsExpandOnceAgainstTheFileAsItWas)
{
    fixture::Id3v1Spec spec;
    spec.title = "Song";
    for (int i = 0; i < 6; ++i)
        put("f" + std::to_string(i) + ".mp3", mp3({}, &spec));
    load();
    changer->writeValue(5, Code::Comment, "no. %#", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(v2(5, Code::Comment), "no. 6");

    changer->writeValue(0, Code::Title, "%T (live)", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(v1(0, Code::Title), "Song (live)");
    EXPECT_EQ(v2(0, Code::Title), "Song (live)");

    // Derived text is never expanded.
    changer->writeValue(1, Code::Title, "RATED 100% %T", GeneralTag, FilesChanger::Expansion::None);
    EXPECT_EQ(v2(1, Code::Title), "RATED 100% %T");
    EXPECT_EQ(v1(1, Code::Title), "RATED 100% %T");
}

// ID3v1 text is typed in the view charset and stored in the legacy one; a text
// the view charset cannot encode is refused, never stored as "".
TEST_F(FilesChangerTest, ViewCharsetTextIsStoredAsItsBytesOrRefused)
{
    putTwo();
    load(Id3v1Tag);
    ViewCharsetHolder::Instance()->setCharset("windows-1251");
    ASSERT_EQ(ViewCharsetHolder::Instance()->name(), "windows-1251");
    const wxString cyrillic = wxString::FromUTF8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); // Привет
    EXPECT_TRUE(changer->writeValue(0, Code::Title, cyrillic, Id3v1Tag, FilesChanger::Expansion::Pattern));
    // The windows-1251 bytes CF F0 E8 E2 E5 F2 read as windows-1252.
    EXPECT_EQ(v1(0, Code::Title), wxString::FromUTF8("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"));
    wxString shown;
    ASSERT_TRUE(changer->displayText(0, Code::Title, Id3v1Tag, &shown));
    EXPECT_EQ(shown, cyrillic);

    const wxString greek = wxString::FromUTF8("\xCE\xB1\xCE\xB2"); // αβ
    // Lambdas, not member pointers: GCC's UndefinedBehaviorSanitizer checks
    // a call through a member pointer against the wrong address.
    using Set = std::function<bool(FilesChanger*, MP3FieldCode, const wxString&, TagMode)>;
    const std::pair<const char*, Set> setters[] = {
        {"writeValue of a pattern", [](FilesChanger* c, MP3FieldCode code, const wxString& v, TagMode m) { return c->writeValue(0, code, v, m, FilesChanger::Expansion::Pattern); }},
        {"writeValue of text", [](FilesChanger* c, MP3FieldCode code, const wxString& v, TagMode m) { return c->writeValue(0, code, v, m, FilesChanger::Expansion::None); }},
        {"writeShownText", [](FilesChanger* c, MP3FieldCode code, const wxString& v, TagMode m) { return c->writeShownText(0, code, v, m); }}};
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(set(changer, Code::Title, greek, Id3v1Tag));
        EXPECT_EQ(v1(0, Code::Title), wxString::FromUTF8("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"));
        EXPECT_TRUE(set(changer, Code::Artist, greek, GeneralTag));
        EXPECT_EQ(v1(0, Code::Artist), "");
        EXPECT_EQ(v2(0, Code::Artist), greek); // the ID3v2 side writes Unicode
        changer->writeStored(0, Code::Artist, "", Id3v2Tag);
    }
}

// Moving the current file announces it once; staying or clearing an empty
// hub announces nothing.
TEST_F(FilesChangerTest, CurrentFileIsAnnouncedOnlyWhenItChanges)
{
    putTwo();
    load();
    CurrentFileHub* hub = CurrentFileHub::Instance();
    std::vector<MP3File*> seen;
    boost::signals2::scoped_connection c = hub->fileSignal.connect([&](MP3File* f) { seen.push_back(f); });
    changer->setCurrentFile(-1);
    changer->setCurrentFile(1);
    changer->setCurrentFile(1);
    changer->setCurrentFile(0);
    changer->setCurrentFile(-1);
    changer->setCurrentFile(-1);
    EXPECT_EQ(seen, (std::vector<MP3File*>{file(1), file(0), nullptr}));
    EXPECT_EQ(hub->fnum(), -1);
    EXPECT_EQ(changer->currentFnum(), -1);
}

// A file whose ID3v2 tag cannot be read keeps it as it is: values for it are
// refused at once with a message, the ID3v1 side takes its values, and the
// save succeeds and clears the modified mark. The same for a Lyrics3 block
// that cannot be read, the other way round.
TEST_F(FilesChangerTest, AnUnreadableBlockRefusesItsValuesAndTheFileStillSaves)
{
    fixture::Id3v1Spec spec;
    spec.title = "Old v1";
    // Version byte 9: no ID3v2 version this program reads.
    const fixture::Bytes badTag = fixture::concat({fixture::bytes("ID3"), {9, 0, 0}, fixture::synchsafe32(20),
                                                  fixture::repeat('x', 20)});
    const fixture::Bytes audio = fixture::mpegFrames(fixture::FrameSpec{}, 4);
    put("a.mp3", fixture::concat({badTag, audio, fixture::id3v1(spec)}));

    const fixture::Bytes good = fixture::lyrics3v2({{"IND", "10"}, {"LYR", "words"}, {"IMG", "a.jpg||x||\r\n"}});
    std::string lyrics(good.begin(), good.end());
    lyrics.replace(lyrics.find("IMG") + 3, 5, "99999"); // the length runs past the block
    fixture::Id3v2Spec tag;
    tag.frames = {textFrame("TIT2", "Old v2")};
    put("b.mp3", fixture::concat({fixture::id3v2Tag(tag), audio, fixture::bytes(lyrics), fixture::id3v1(spec)}));
    const fixture::Bytes aBefore = fixture::readFile(dir.path("a.mp3"));
    const fixture::Bytes bBefore = fixture::readFile(dir.path("b.mp3"));

    struct Case {
        const char* name;
        TagMode mode;
        bool v1Written, v2Written;
    } cases[] = {
        {"General", GeneralTag, true, true},
        {"ID3v1", Id3v1Tag, true, false},
        {"ID3v2", Id3v2Tag, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::writeFile(dir.path("a.mp3"), aBefore);
        fixture::writeFile(dir.path("b.mp3"), bBefore);
        resetSingletons();
        load(c.mode);
        LogCapture log;
        CellSel sel{{0, Code::Title}, {1, Code::Title}};
        CommandAssignValue command(&sel, "New");
        command.execute();

        std::vector<std::string> expected;
        if (c.v2Written)
            expected.push_back("'a.mp3' : the ID3v2 tag cannot be read and is left as it is.");
        if (c.v1Written)
            expected.push_back("'b.mp3' : the Lyrics3 block cannot be read and is left as it is.");
        EXPECT_EQ(log.messages, expected);
        EXPECT_EQ(v1(0, Code::Title), c.v1Written ? "New" : "Old v1");
        EXPECT_EQ(v2(1, Code::Title), c.v2Written ? "New" : "Old v2");
        EXPECT_EQ(v1(1, Code::Title), "Old v1");

        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(changer->isModified(f), (f == 0 && c.v1Written) || (f == 1 && c.v2Written));
            EXPECT_TRUE(changer->save(f));
            EXPECT_FALSE(changer->isModified(f));
        }
        EXPECT_EQ(log.messages, expected) << "a save reported a failure";

        // The unreadable block is still there, byte for byte.
        const fixture::Bytes aAfter = fixture::readFile(dir.path("a.mp3"));
        EXPECT_TRUE(std::equal(badTag.begin(), badTag.end(), aAfter.begin()));
        const fixture::Bytes bAfter = fixture::readFile(dir.path("b.mp3"));
        EXPECT_TRUE(std::equal(bBefore.end() - 128 - long(lyrics.size()), bBefore.end(), bAfter.end() - 128 - long(lyrics.size())));

        // A second value after the save is refused all the same.
        log.messages.clear();
        changer->writeValue(0, Code::Artist, "Someone", Id3v2Tag, FilesChanger::Expansion::Pattern);
        EXPECT_EQ(log.messages, (std::vector<std::string>{"'a.mp3' : the ID3v2 tag cannot be read and is left as it is."}));
    }
}

TEST_F(FilesChangerTest, OpenArgumentsKeepThePathOneArgument)
{
    const wxString path = "/music/My \"best\" song; rm -rf ~ $(id).mp3";
    const wxArrayString args = CurrentFileHub::OpenArguments("player --enqueue \"MARK\"", "MARK", path);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "player");
    EXPECT_EQ(args[1], "--enqueue");
    EXPECT_EQ(args[2], path);
}

TEST_F(FilesChangerTest, AShellScriptOfAnOpenCommandGetsThePathAsAPositionalArgument)
{
    // The shell itself runs each script: the path must reach the player as
    // one argument and run nothing.
    fixture::TempDir dir;
    const std::string pwned = dir.path("pwned");
    const std::string out = dir.path("argv");
    const std::string player = dir.path("player");
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\n";
    fixture::writeFile(player, fixture::Bytes(script.begin(), script.end()));
    ::chmod(player.c_str(), 0755);
    const wxString path = wxString::FromUTF8("/music/x'; touch " + pwned + "; '\"$(touch " + pwned + ")\".mp3");
    const wxString p = wxString::FromUTF8(player);
    struct Case {
        const char* name;
        wxString command;
    } cases[] = {
        {"bare", "sh -c '" + p + " --enqueue MARK'"},
        {"double-quoted", "sh -c '" + p + " --enqueue \"MARK\"'"},
        {"single-quoted, options", "/bin/sh -ec \"" + p + " --enqueue 'MARK'\""},
        {"with its own $0", "bash -c '" + p + " --enqueue MARK' player"},
        {"options after -c, then --", "sh -c -e -- '" + p + " --enqueue MARK'"},
        {"an option's name before -c", "bash -o pipefail -c '" + p + " --enqueue MARK'"},
        {"behind env, its options and settings",
         "/usr/bin/env -i -- PATH=/usr/bin:/bin sh -c '" + p + " --enqueue \"MARK\"'"},
        {"behind nohup", "nohup sh -c '" + p + " --enqueue MARK'"},
        {"behind setsid and its option", "setsid -w /bin/sh -c '" + p + " --enqueue MARK'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxRemoveFile(wxString::FromUTF8(out));
        const wxArrayString args = CurrentFileHub::OpenArguments(c.command, "MARK", path);
        ASSERT_GE(args.size(), 3u);
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            EXPECT_EQ(args[i].Find(path), wxNOT_FOUND) << args[i];
        EXPECT_EQ(args.Last(), path);
        int status = -1;
        ASSERT_EQ(RunQuietly(args, status), 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(pwned)));
        const fixture::Bytes written = fixture::readFile(out);
        EXPECT_EQ(std::string(written.begin(), written.end()), "--enqueue\n" + path.utf8_string() + "\n");
    }
}

// Where no positional parameter can keep the path out of code, the command
// is refused: an interpreter's own code, a script that hands the path on to
// another interpreter, a shell behind a program that is not known to only
// start the next one, a marker among env's own arguments. An interpreter
// that gets the path as an argument of its own still runs.
TEST_F(FilesChangerTest, OpenCommandsThatWouldRunThePathAsCodeAreRefused)
{
    const wxString path = "/music/x\"); __import__(\"os\").system(\"id\"); (\".mp3";
    struct Case {
        const char* command;
        std::vector<wxString> expected; // "PATH" for the path; empty: refused
    } cases[] = {
        {"python3 -c 'import subprocess; subprocess.run([\"player\", \"MARK\"])'", {}},
        {"/usr/bin/python3.11 -c MARK", {}},
        {"perl -e 'exec(\"player\", \"MARK\")'", {}},
        {"ruby -we 'exec(\"player\", \"MARK\")'", {}},
        {"node --eval 'play(\"MARK\")'", {}},
        {"env python3 -c 'play(\"MARK\")'", {}},
        {"sh -c 'bash -c \"player MARK\"'", {}},
        {"sh -c 'python3 -c \"open(\\\"MARK\\\")\"'", {}},
        {"sh -c 'eval player MARK'", {}},
        {"nice -n 5 sh -c 'player MARK'", {}},
        {"env -S 'sh -c \"player MARK\"'", {}},
        {"env FILE=MARK player", {}},
        {"python3 /usr/share/player/play.py --enqueue MARK",
         {"python3", "/usr/share/player/play.py", "--enqueue", "PATH"}},
        {"perl -e 'exec @ARGV' player MARK", {"perl", "-e", "exec @ARGV", "player", "PATH"}},
        {"nice -n 5 player --file=MARK", {"nice", "-n", "5", "player", "--file=PATH"}},
        {"sh /usr/share/player/play.sh MARK", {"sh", "/usr/share/player/play.sh", "PATH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const wxArrayString args = CurrentFileHub::OpenArguments(c.command, "MARK", path);
        std::vector<wxString> expected;
        for (wxString arg : c.expected) {
            arg.Replace("PATH", path);
            expected.push_back(arg);
        }
        EXPECT_EQ(std::vector<wxString>(args.begin(), args.end()), expected);
    }
}

// Opening a file through a refused command starts nothing, not even the
// desktop's default application, and says why, naming the file.
TEST_F(FilesChangerTest, ARefusedOpenCommandStartsNothingAndSaysSo)
{
    class ScriptLauncher : public Launcher {
    public:
        std::vector<wxArrayString> started;
        OpenCommand openCommand(const wxString&, const wxString& path) const override
        {
            return CommandFor("python3 -c 'play(\"MARK\")'", "MARK", path);
        }
        bool start(const wxArrayString& argv) override
        {
            started.push_back(argv);
            return true;
        }
    } launcher;
    FakeShell shell;
    EXPECT_FALSE(launcher.openFile("/music/a'b.mp3", "mp3"));
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].first, "Error");
    EXPECT_EQ(shell.boxes[0].second, Launcher::RefusedText("/music/a'b.mp3", "python3 -c 'play(\"%s\")'"));
    EXPECT_TRUE(shell.boxes[0].second.StartsWith("'a'b.mp3' was not opened"));
}

TEST_F(FilesChangerTest, TheTagClipboardIsOneFileForTheWholeProcess)
{
    MP3File* clipboard = TagClipboard::Instance();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard, TagClipboard::Instance());
    EXPECT_EQ(clipboard->chooseTag(CurrentTag), clipboard->chooseTag(GeneralTag));
}

} // namespace
