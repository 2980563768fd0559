#include "core/CommandTask.h"

#include "EditingFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;

struct Tags {
    std::string title, artist, album, year = "1999", track = "3";
};

class CommandTaskTest : public EditingTest {
protected:
    // The same values in both tags.
    void putFile(const std::string& name, const Tags& t)
    {
        std::vector<fixture::Id3v2Frame> frames = {textFrame("TYER", t.year), textFrame("TRCK", t.track)};
        if (!t.title.empty())
            frames.push_back(textFrame("TIT2", t.title));
        if (!t.artist.empty())
            frames.push_back(textFrame("TPE1", t.artist));
        if (!t.album.empty())
            frames.push_back(textFrame("TALB", t.album));
        fixture::Id3v1Spec v1;
        v1.title = t.title;
        v1.artist = t.artist;
        v1.album = t.album;
        v1.year = t.year;
        v1.track = std::uint8_t(std::stoi(t.track));
        put(name, mp3(frames, &v1));
    }
    void clearFolder()
    {
        resetSingletons();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
    }
    std::vector<std::string> folder()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Every field of both tags, the name and the modified flag.
    std::vector<wxString> values(int f)
    {
        std::vector<wxString> all{file(f)->getField(Code::Filename), file(f)->isModified() ? "modified" : ""};
        for (int c = Code::Title; c <= Code::Art; ++c) {
            all.push_back(v1(f, c));
            all.push_back(v2(f, c));
        }
        return all;
    }
    // The value of a field in the tags the mode writes (in the General mode,
    // both must agree).
    wxString value(int f, int code, TagMode mode)
    {
        if (mode != GeneralTag)
            return file(f)->getFieldOfTag(code, mode);
        EXPECT_EQ(v1(f, code), v2(f, code)) << code;
        return v2(f, code);
    }
};

// Title and artist swap, because both are read from the file as it was; a
// year or a track that validation refuses leaves the field as it was; an
// empty value clears its field; text taken from a field is not expanded a
// second time. Undo gives everything back, redo the same result.
TEST_F(CommandTaskTest, EditorWritesItsValuesInEveryMode)
{
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(int(mode));
        clearFolder();
        putFile("a.mp3", {"Song A", "Band%T", "Album A"});
        putFile("b.mp3", {"Song B", "Other", "Album B", "2001", "7"});
        load(mode);
        const std::vector<wxString> before0 = values(0), before1 = values(1);

        auto* task = new TaskEditor(mode);
        task->addItem("%A", Code::Title);
        task->addItem("%T", Code::Artist);
        task->addItem("abc", Code::Year);
        task->addItem("Intro", Code::Track);
        task->addItem("", Code::Album);
        FnumSel sel{0, 1};
        CommandTaskEditor command(task, &sel);
        ASSERT_TRUE(command.execute());

        EXPECT_EQ(value(0, Code::Title, mode), "Band%T");
        EXPECT_EQ(value(0, Code::Artist, mode), "Song A");
        EXPECT_EQ(value(1, Code::Title, mode), "Other");
        EXPECT_EQ(value(1, Code::Artist, mode), "Song B");
        EXPECT_EQ(value(1, Code::Year, mode), "2001");
        EXPECT_EQ(value(1, Code::Track, mode), "7");
        EXPECT_EQ(value(0, Code::Album, mode), "");
        const std::vector<wxString> after0 = values(0), after1 = values(1);

        command.undo();
        EXPECT_EQ(values(0), before0);
        EXPECT_EQ(values(1), before1);
        command.redo();
        EXPECT_EQ(values(0), after0);
        EXPECT_EQ(values(1), after1);
        EXPECT_EQ(command.memSize(), 16 + 20 + task->memSize() + command.state()->memSize());
    }
}

// Collects the warnings logged while it lives.
class WarningCapture : public wxLog {
public:
    WarningCapture() : m_old(wxLog::SetActiveTarget(this)), m_level(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~WarningCapture() override
    {
        wxLog::SetActiveTarget(m_old);
        wxLog::SetLogLevel(m_level);
    }
    std::vector<wxString> warnings;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Warning)
            warnings.push_back(msg);
    }

private:
    wxLog* m_old;
    wxLogLevel m_level;
};

// A value the tag of the mode cannot take (a year that is no number, a
// character the ID3v1 charset lacks) is left out of that tag, never stored
// empty, and one warning names each file and field; redo says nothing more.
TEST_F(CommandTaskTest, EditorReportsTheValuesTheTagsRefused)
{
    const struct {
        TagMode mode;
        const char* expected;
    } cases[] = {
        {Id3v1Tag, "'a.mp3' : Year\n'a.mp3' : Title\n'a.mp3' : Album\n'b.mp3' : Year\n'b.mp3' : Title\n'b.mp3' : Album"},
        {GeneralTag, "'a.mp3' : Year\n'a.mp3' : Title (ID3v1 tag)\n'a.mp3' : Album (ID3v1 tag)\n'b.mp3' : Year\n"
                     "'b.mp3' : Title (ID3v1 tag)\n'b.mp3' : Album (ID3v1 tag)"},
        {Id3v2Tag, "'a.mp3' : Year\n'b.mp3' : Year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        clearFolder();
        putFile("a.mp3", {"Song A", "Band A", "Album A"});
        putFile("b.mp3", {"Song B", "Band B", "Album B", "2001"});
        load(c.mode);

        auto* task = new TaskEditor(c.mode);
        task->addItem("abc", Code::Year);
        task->addItem(wxString::FromUTF8("\xD0\x82\xD0\xBE\xD1\x80\xD1\x92\xD0\xB5"), Code::Title);
        task->addItem("New", Code::Artist);
        const wxString longAlbum(wxUniChar('x'), 260); // more than the Lyrics3 block takes
        task->addItem(longAlbum, Code::Album);
        FnumSel sel{0, 1};
        CommandTaskEditor command(task, &sel);
        WarningCapture log;
        ASSERT_TRUE(command.execute());
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_NE(log.warnings[0].find(c.expected), wxString::npos) << log.warnings[0];
        EXPECT_EQ(file(1)->getFieldOfTag(Code::Year, c.mode == GeneralTag ? Id3v1Tag : c.mode), "2001");
        EXPECT_EQ(file(0)->getFieldOfTag(Code::Artist, c.mode), "New");
        if (c.mode != Id3v2Tag) {
            EXPECT_EQ(file(0)->getFieldOfTag(Code::Title, Id3v1Tag), "Song A");
            EXPECT_EQ(file(0)->getFieldOfTag(Code::Album, Id3v1Tag), "Album A");
        }
        if (c.mode != Id3v1Tag) {
            EXPECT_EQ(file(0)->getFieldOfTag(Code::Album, Id3v2Tag), longAlbum);
        }
        command.undo();
        command.redo();
        EXPECT_EQ(log.warnings.size(), 1u);
    }
}

// In the General mode a value the ID3v1 side cannot hold with all its
// letters (here under the Default charset) goes to the ID3v2 tag of every
// file. The warning names every file whose ID3v1 copy was left out, those
// without an ID3v1 block too, and none of those gets a block holding "?".
TEST_F(CommandTaskTest, EditorNamesEveryFileWhoseId3v1CopyLosesLetters)
{
    putFile("a.mp3", {"Song A", "Band A", "Album A"});
    put("b.mp3", mp3({textFrame("TIT2", "Song B")}));
    put("c.mp3", mp3({textFrame("TIT2", "Song C")}));
    load(GeneralTag);
    const wxString album = wxString::FromUTF8("Editor Album \xD0\x81"); // Ё
    auto* task = new TaskEditor(GeneralTag);
    task->addItem(album, Code::Album);
    FnumSel sel{0, 1, 2};
    CommandTaskEditor command(task, &sel);
    WarningCapture log;
    ASSERT_TRUE(command.execute());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("'a.mp3' : Album (ID3v1 tag)\n'b.mp3' : Album (ID3v1 tag)\n"
                                   "'c.mp3' : Album (ID3v1 tag)"),
              wxString::npos)
        << log.warnings[0];
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(v2(f, Code::Album), album);
        ASSERT_TRUE(changer->save(f));
    }
    EXPECT_EQ(v1(0, Code::Album), "Album A");
    for (const char* name : {"b.mp3", "c.mp3"}) {
        const fixture::Bytes data = fixture::readFile(dir.path(name));
        EXPECT_NE(std::string(data.end() - 128, data.end() - 125), "TAG") << name;
    }
}

struct RenameCase {
    const char* what;
    Tags tags;
    const char* pattern;
    std::vector<MP3FieldCode> mustNotBeBlank;
    const char* replace;
    int maxLength;
    int caseMode;
    const char* expected; // "" when the file keeps its name
};

// Each rename over one file: the name in memory, undo and redo, and the file
// in the folder once saved.
TEST_F(CommandTaskTest, RenameMakesNamesThatStayInTheFolder)
{
    const Tags song{"Song", "Band", "Album"};
    const std::vector<RenameCase> cases = {
        {"plain", song, "%A - %T", {}, "", 0, 0, "Band - Song.mp3"},
        {"spaces to underscores", song, "%A - %T", {}, " _", 0, 0, "Band_-_Song.mp3"},
        {"cut to ten", {"abcdefgh", "x", "y"}, "%T", {}, "", 10, 0, "abcdef.mp3"},
        {"no limit", {"abcdefghijklmnop", "x", "y"}, "%T", {}, "", 0, 0, "abcdefghijklmnop.mp3"},
        {"limit leaves only the extension", song, "%T", {}, "", 4, 0, ""},
        {"upper case", song, "%A - %T", {}, "", 0, 1, "BAND - SONG.MP3"},
        {"every word", {"a song", "the band", "y"}, "%A - %T", {}, "", 0, 3, "The Band - A Song.mp3"},
        {"blank album", {"Song", "Band", ""}, "%A - %T", {Code::Artist, Code::Album}, "", 0, 0, ""},
        {"filled must-not-be-blank", song, "%A - %T", {Code::Artist, Code::Album}, "", 0, 0, "Band - Song.mp3"},
        {"colon", {"a:b", "x", "y"}, "%T", {}, "", 0, 0, "a_b.mp3"},
        {"slash", {"Song", "AC/DC", "y"}, "%A - %T", {}, "", 0, 0, "AC_DC - Song.mp3"},
        {"parent folder", {"../x", "Band", "y"}, "%T", {}, "", 0, 0, ".._x.mp3"},
        {"dots only", {"..", "Band", "y"}, "%T", {}, "", 0, 0, "...mp3"},
        {"empty expansion", {"Song", "Band", ""}, "%L", {}, "", 0, 0, ""},
        {"replacement brings a slash", song, "%A - %T", {}, " /", 0, 0, "Band_-_Song.mp3"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearFolder();
        putFile("orig.mp3", c.tags);
        load(GeneralTag);
        auto* task = new TaskRename(GeneralTag);
        task->addItem(c.pattern, Code::Filename);
        task->m_mustNotBeBlank = c.mustNotBeBlank;
        task->m_replace = c.replace;
        task->m_maxLength = c.maxLength;
        task->m_caseMode = c.caseMode;
        FnumSel sel{0};
        CommandTaskRename command(task, &sel);
        ASSERT_TRUE(command.execute());
        const std::string expected = *c.expected ? c.expected : "orig.mp3";
        EXPECT_EQ(file(0)->getField(Code::Filename), wxString::FromUTF8(expected));
        EXPECT_EQ(file(0)->isModified(), *c.expected != 0);
        command.undo();
        EXPECT_EQ(file(0)->getField(Code::Filename), "orig.mp3");
        EXPECT_FALSE(file(0)->isModified());
        command.redo();
        EXPECT_EQ(file(0)->getField(Code::Filename), wxString::FromUTF8(expected));
        ASSERT_TRUE(changer->save(0));
        EXPECT_EQ(folder(), std::vector<std::string>{expected});
    }
}

// A blank must-not-be-blank field leaves no state; the other files are
// renamed, and undo puts back each name.
TEST_F(CommandTaskTest, RenameSkipsFilesWithBlankFields)
{
    putFile("a.mp3", {"One", "Band", "Album"});
    putFile("b.mp3", {"Two", "", "Album"});
    putFile("c.mp3", {"Three", "Band", "Album"});
    load(Id3v2Tag);
    auto* task = new TaskRename(Id3v2Tag);
    task->addItem("%2# %T", Code::Filename);
    task->m_mustNotBeBlank = {Code::Artist};
    FnumSel sel{0, 1, 2};
    CommandTaskRename command(task, &sel);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(command.state()->size(), 2u);
    EXPECT_EQ(file(0)->getField(Code::Filename), "01 One.mp3");
    EXPECT_EQ(file(1)->getField(Code::Filename), "b.mp3");
    EXPECT_EQ(file(2)->getField(Code::Filename), "03 Three.mp3");
    command.undo();
    EXPECT_EQ(file(0)->getField(Code::Filename), "a.mp3");
    EXPECT_EQ(file(2)->getField(Code::Filename), "c.mp3");
}

// Names made from tags never take another file's place: two files of one run
// with the same tags, a file already on disk under the wanted name, and the
// pending new name of another loaded file all push the name on to "(2)",
// "(3)"; a file keeps its own name without a number, and a pattern that
// already ends in ".mp3" gives the extension once. Undo, redo and the save
// give the same names, and nothing on disk is overwritten.
TEST_F(CommandTaskTest, RenameNeverGivesTwoFilesOneName)
{
    putFile("a.mp3", {"Song", "Band", "x"});
    putFile("b.mp3", {"Song", "Band", "x"});
    putFile("c.mp3", {"Other", "Band", "x"});
    putFile("d.mp3", {"Keep", "Band", "x"});
    load(Id3v2Tag);
    // A loaded file outside the run already waits for "(2)".
    changer->writeStored(3, Code::Filename, "Band - Song (2).mp3", Id3v2Tag);
    auto* task = new TaskRename(Id3v2Tag);
    task->addItem("%A - %T.mp3", Code::Filename);
    FnumSel sel{0, 1, 2};
    CommandTaskRename command(task, &sel);
    ASSERT_TRUE(command.execute());
    const std::vector<wxString> expected = {"Band - Song.mp3", "Band - Song (3).mp3", "Band - Other.mp3"};
    auto names = [this] {
        return std::vector<wxString>{file(0)->getField(Code::Filename), file(1)->getField(Code::Filename),
                                     file(2)->getField(Code::Filename)};
    };
    EXPECT_EQ(names(), expected);
    command.undo();
    EXPECT_EQ(names(), (std::vector<wxString>{"a.mp3", "b.mp3", "c.mp3"}));
    command.redo();
    EXPECT_EQ(names(), expected);

    // A file that already has the name keeps it, without a number.
    auto* again = new TaskRename(Id3v2Tag);
    again->addItem("%A - %T", Code::Filename);
    FnumSel first{0};
    ASSERT_TRUE(changer->save(0));
    CommandTaskRename same(again, &first);
    ASSERT_TRUE(same.execute());
    EXPECT_EQ(file(0)->getField(Code::Filename), "Band - Song.mp3");

    for (int f = 1; f < 4; ++f)
        EXPECT_TRUE(changer->save(f)) << f;
    std::vector<std::string> onDisk = folder();
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"Band - Other.mp3", "Band - Song (2).mp3", "Band - Song (3).mp3",
                                                "Band - Song.mp3"}));
}

// A file on disk that is not loaded keeps its name: the new one is numbered.
TEST_F(CommandTaskTest, RenameNeverOverwritesAFileOnDisk)
{
    putFile("a.mp3", {"Song", "Band", "x"});
    load(Id3v2Tag);
    put("Band - Song.mp3", mp3({textFrame("TIT2", "not loaded")}));
    auto* task = new TaskRename(Id3v2Tag);
    task->addItem("%A - %T", Code::Filename);
    FnumSel sel{0};
    CommandTaskRename command(task, &sel);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(file(0)->getField(Code::Filename), "Band - Song (2).mp3");
    ASSERT_TRUE(changer->save(0));
    std::vector<std::string> onDisk = folder();
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"Band - Song (2).mp3", "Band - Song.mp3"}));
}

struct FillCase {
    const char* what;
    const char* name;
    const char* pattern;
    bool onlyBlank;
    const char* replace;
    int caseMode;
    Tags before;
    Tags expected;
};

// Tags by filenames over one file per case: the fields taken from the name,
// then undo and redo.
TEST_F(CommandTaskTest, FillTakesFieldsFromNames)
{
    const std::vector<FillCase> cases = {
        {"plain", "Band - Song.mp3", "%A - %T", false, "", 0, {"t", "a", "l"}, {"Song", "Band", "l"}},
        {"capital extension", "Band - Song.MP3", "%A - %T", false, "", 0, {"t", "a", "l"}, {"Song", "Band", "l"}},
        {"only blank", "Band - Song.mp3", "%A - %T", true, "", 0, {"Kept", "", "l"}, {"Kept", "Band", "l"}},
        {"underscores", "My_Band - My_Song.mp3", "%A - %T", false, "_ ", 0, {"t", "a", "l"}, {"My Song", "My Band", "l"}},
        {"case", "my band - a song.mp3", "%A - %T", false, "", 3, {"t", "a", "l"}, {"A Song", "My Band", "l"}},
        {"track refused", "Intro - Song.mp3", "%R %T =~ /^(.*) - (.*)$/", false, "", 0, {"t", "a", "l", "1999", "5"},
         {"Song", "a", "l", "1999", "5"}},
        {"year refused", "abc - Song.mp3", "%Y %T =~ /^(.*) - (.*)$/", false, "", 0, {"t", "a", "l"},
         {"Song", "a", "l"}},
        {"percent stays", "100% - x.mp3", "%A - %T", false, "", 0, {"t", "a", "l"}, {"x", "100%", "l"}},
    };
    for (TagMode mode : {GeneralTag, Id3v1Tag}) {
        for (const FillCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(int(mode)));
            clearFolder();
            putFile(c.name, c.before);
            load(mode);
            const std::vector<wxString> before = values(0);
            auto* task = new TaskFillTag(mode);
            task->addItem(c.pattern, Code::Filename);
            task->m_overwriteOnlyBlank = c.onlyBlank;
            task->m_replace = c.replace;
            task->m_caseMode = c.caseMode;
            FnumSel sel{0};
            CommandTaskFillTag command(task, &sel);
            ASSERT_TRUE(command.execute());
            auto check = [&] {
                EXPECT_EQ(value(0, Code::Title, mode), wxString::FromUTF8(c.expected.title));
                EXPECT_EQ(value(0, Code::Artist, mode), wxString::FromUTF8(c.expected.artist));
                EXPECT_EQ(value(0, Code::Album, mode), wxString::FromUTF8(c.expected.album));
                EXPECT_EQ(value(0, Code::Year, mode), wxString::FromUTF8(c.expected.year));
                EXPECT_EQ(value(0, Code::Track, mode), wxString::FromUTF8(c.expected.track));
            };
            check();
            command.undo();
            EXPECT_EQ(values(0), before);
            command.redo();
            check();
        }
    }
}

// A pattern that takes nothing out of a name writes nothing, keeps a state
// without fields, and its undo leaves a file modified before as it was.
TEST_F(CommandTaskTest, FillWithoutMatchKeepsTheFile)
{
    putFile("plain.mp3", {"t", "a", "l"});
    load(GeneralTag);
    changer->writeValue(0, Code::Comment, "edited", GeneralTag, FilesChanger::Expansion::Pattern);
    const std::vector<wxString> before = values(0);
    auto* task = new TaskFillTag(GeneralTag);
    task->addItem("%A - %T", Code::Filename);
    task->m_overwriteOnlyBlank = false;
    FnumSel sel{0};
    CommandTaskFillTag command(task, &sel);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(values(0), before);
    ASSERT_EQ(command.state()->size(), 1u);
    command.undo();
    EXPECT_EQ(values(0), before);
    EXPECT_TRUE(file(0)->isModified());
}

} // namespace
