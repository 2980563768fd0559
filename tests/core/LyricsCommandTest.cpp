#include "core/LyricClient.h"
#include "core/LyricsCommand.h"
#include "tags/MP3File.h"

#include "PictureCommandFixture.h"
#include "NameTargets.h"
#include "ScopedGlobalConfig.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using fixture::Bytes;
using Texts = std::vector<std::string>;

namespace {

// The program's settings keep a value on a key ending in "/" as a named entry
// of that group; a plain file config has no nameless entries.
class GroupValueConfig : public wxFileConfig {
public:
    explicit GroupValueConfig(const wxString& path)
        : wxFileConfig("MivoltTests", wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
    {
    }

protected:
    static wxString entry(const wxString& key) { return key.EndsWith("/") ? key + "(default)" : key; }
    bool DoReadString(const wxString& key, wxString* value) const override
    {
        return wxFileConfig::DoReadString(entry(key), value);
    }
    bool DoWriteString(const wxString& key, const wxString& value) override
    {
        return wxFileConfig::DoWriteString(entry(key), value);
    }
};

class LyricsCommandTest : public PictureCommandTest {
protected:
    LyricsCommandTest()
        : m_config(new GroupValueConfig(wxString::FromUTF8(m_settings.path("s.conf"))))
    {
    }

    // A USLT "v2 old" (German, described) and a Lyrics3 lyric "v1 old".
    Bytes bothSides(const std::string& name = "t")
    {
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", name), fixture::usltFrame("deu", "words", "v2 old " + name)};
        tag.padding = 64;
        fixture::Id3v1Spec v1;
        v1.title = name;
        return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                fixture::lyrics3v2({{"IND", "10"}, {"LYR", "v1 old " + name}}), fixture::id3v1(v1)});
    }
    Bytes noLyrics() { return mp3({fixture::textFrame("TIT2", "plain")}); }

    // Each lyric as "language/description/text" (line ends shown as "|").
    static Texts lyrics(const MP3Tag& tag)
    {
        Texts out;
        for (int i = 0; i < tag.lyricsCount(); ++i) {
            const Lyric l = tag.getLyric(std::size_t(i));
            wxString text = l.text();
            text.Replace("\r\n", "|");
            out.push_back((l.language() + "/" + l.description() + "/" + text).utf8_string());
        }
        return out;
    }
    Texts v2(int f) { return lyrics(file(f)->id3v2()); }
    Texts v1(int f) { return lyrics(file(f)->id3v1()); }
    void expectSides(const Texts& v2After, const Texts& v1After)
    {
        EXPECT_EQ(v2(0), v2After);
        EXPECT_EQ(v1(0), v1After);
    }
    // Undo gives file 0 back as it was, unmodified; then redo.
    void undoThenRedo(const Texts& v2Before, const Texts& v1Before)
    {
        UndoHistory::Instance()->undo();
        expectSides(v2Before, v1Before);
        EXPECT_FALSE(file(0)->isModified());
        UndoHistory::Instance()->redo();
    }
    wxString config(const char* key) { return wxConfigBase::Get()->Read(key, "(none)"); }

    fixture::TempDir m_settings;
    ScopedGlobalConfig m_config;
};

// A text file replaces the lyrics of the mode's tag or tags; undo gives back
// exactly what each side held; a save writes what the tag holds.
TEST_F(LyricsCommandTest, AddFromTextFileInEachModeUndoRedoAndSave)
{
    struct Row {
        const char* name;
        TagMode mode;
        Texts v2After, v1After;
    };
    const Texts v2Before = {"deu/words/v2 old t"}, v1Before = {"eng//v1 old t"};
    const Row rows[] = {
        {"ID3v2", Id3v2Tag, {"eng//new line|second|"}, v1Before},
        {"ID3v1", Id3v1Tag, v2Before, {"eng//new line|second|"}},
        {"General", GeneralTag, {"eng//new line|second|"}, {"eng//new line|second|"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        put("a.mp3", bothSides());
        put("words.txt", fixture::bytes("new line\nsecond\n"));
        load(row.mode);
        current(0);
        ASSERT_EQ(v2(0), v2Before);
        ASSERT_EQ(v1(0), v1Before);
        dialogs.lyricsPath = wxString::FromUTF8(dir.path("words.txt"));

        ASSERT_TRUE(run(new CommandLyricsAdd(file(0))));
        expectSides(row.v2After, row.v1After);
        undoThenRedo(v2Before, v1Before);

        ASSERT_TRUE(changer->save(0));
        MP3File reread;
        ASSERT_TRUE(reread.load(wxString::FromUTF8(dir.path("a.mp3"))));
        EXPECT_EQ(lyrics(reread.id3v1()), row.v1After);
        const std::string uslt = fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall("USLT"):
    print(f.lang + "/" + f.desc + "/" + f.text.replace("\r\n", "|"))
)",
                                                    {dir.path("a.mp3")});
        EXPECT_EQ(uslt, row.v2After.front() + "\n");
    }
}

// Removing, storing an edited text and storing a found text, in each mode:
// undo and redo alternate, and a save keeps what the tag held.
TEST_F(LyricsCommandTest, EachCommandInEachModeWithUndoRedoAndSave)
{
    const Texts v2Before = {"deu/words/v2 old t"}, v1Before = {"eng//v1 old t"};
    struct Row {
        const char* name;
        TagMode mode;
        std::function<Command*(MP3File*)> make;
        Texts v2After, v1After;
    };
    const auto remove = [](MP3File* f) { return new CommandLyricsRemoveAll(f, -1); };
    const auto edit = [](MP3File* f) { return new CommandLyricsEdit("typed", f); };
    const auto web = [](MP3File* f) { return new CommandLyricsWeb("found", f, 0); };
    const Row rows[] = {
        {"remove, ID3v2", Id3v2Tag, remove, {}, v1Before},
        {"remove, ID3v1", Id3v1Tag, remove, v2Before, {}},
        {"remove, General", GeneralTag, remove, {}, {}},
        {"edit, ID3v2", Id3v2Tag, edit, {"eng//typed"}, v1Before},
        {"edit, ID3v1", Id3v1Tag, edit, v2Before, {"eng//typed"}},
        {"edit, General", GeneralTag, edit, {"eng//typed"}, {"eng//typed"}},
        {"web, ID3v2", Id3v2Tag, web, {"eng//found"}, v1Before},
        {"web, ID3v1", Id3v1Tag, web, v2Before, {"eng//found"}},
        {"web, General", GeneralTag, web, {"eng//found"}, {"eng//found"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        put("a.mp3", bothSides());
        load(row.mode);
        current(0);
        ASSERT_TRUE(run(row.make(file(0))));
        expectSides(row.v2After, row.v1After);
        undoThenRedo(v2Before, v1Before);
        ASSERT_TRUE(changer->save(0));
        MP3File reread;
        ASSERT_TRUE(reread.load(wxString::FromUTF8(dir.path("a.mp3"))));
        EXPECT_EQ(lyrics(reread.id3v2()), row.v2After);
        EXPECT_EQ(lyrics(reread.id3v1()), row.v1After);
        EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
        UndoHistory::Instance()->removeState(0, true);
        EXPECT_EQ(UndoHistory::Instance()->count(), 0u) << "gone from the history after a save";
    }
}

// A lyric typed in the General mode into a file without an ID3v1 side brings
// one; its block gets the values the file shows, whichever mode the file is
// then saved in, and not a block of empty fields and genre 255.
TEST_F(LyricsCommandTest, ANewId3v1SideOfTheGeneralModeGetsTheShownValues)
{
    for (const TagMode savedIn : {GeneralTag, Id3v2Tag, Id3v1Tag}) {
        SCOPED_TRACE(savedIn);
        resetSingletons();
        put("a.mp3",
            mp3({fixture::textFrame("TIT2", "Song"), fixture::textFrame("TPE1", "Singer"),
                 fixture::textFrame("TCON", "Rock")}));
        load(GeneralTag);
        current(0);
        ASSERT_TRUE(run(new CommandLyricsEdit("typed", file(0))));
        TagModeHolder::Instance()->setMode(savedIn);
        ASSERT_TRUE(changer->save(0));
        MP3File reread(Id3v1Tag);
        ASSERT_TRUE(reread.load(wxString::FromUTF8(dir.path("a.mp3"))));
        EXPECT_EQ(lyrics(reread.id3v1()), Texts{"eng//typed"});
        EXPECT_EQ(reread.getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "Song");
        EXPECT_EQ(reread.getFieldOfTag(MP3FieldCode::Artist, Id3v1Tag), "Singer");
        EXPECT_EQ(reread.getFieldOfTag(MP3FieldCode::Genre, Id3v1Tag), "Rock");
    }
}

// The open dialog starts in the MP3 file's folder, then where the last
// lyrics file was; a refused text file changes nothing.
TEST_F(LyricsCommandTest, AddRemembersItsFolderAndRefusesLargeFiles)
{
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dir.path("texts"))));
    put("a.mp3", bothSides());
    put("texts/big.txt", Bytes(Lyric::MaxFileSize + 1, 'x'));
    load(Id3v2Tag);
    current(0);
    dialogs.lyricsPath = wxString::FromUTF8(dir.path("texts/big.txt"));
    LogCapture log;
    EXPECT_FALSE(run(new CommandLyricsAdd(file(0))));
    EXPECT_EQ(log.messages, Texts{"'" + dir.path("texts/big.txt") +
                                  "' : The size of the file is more then 64 KB. It can not be loaded."});
    EXPECT_EQ(v2(0), Texts{"deu/words/v2 old t"});
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_EQ(config(CommandLyrics::OpenFolderKey), wxString::FromUTF8(dir.path("texts")));
    EXPECT_FALSE(run(new CommandLyricsAdd(file(0))));
    EXPECT_EQ(dialogs.asked, (Texts{"Choose lyrics file:" + dir.path() + "|:0",
                                    "Choose lyrics file:" + dir.path("texts") + "|:0"}));
    dialogs.ok = false;
    EXPECT_FALSE(run(new CommandLyricsAdd(file(0))));
}

// General mode: an empty edited text leaves no Lyrics3 lyric and one empty
// ID3v2 lyric; the web look-up that ends with nothing found changes nothing.
TEST_F(LyricsCommandTest, EditAndWebInGeneralMode)
{
    put("a.mp3", bothSides());
    load(GeneralTag);
    current(0);
    ASSERT_TRUE(run(new CommandLyricsEdit(wxString(), file(0))));
    EXPECT_EQ(v1(0), Texts{});
    EXPECT_EQ(v2(0), Texts{"eng//"});
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v1(0), Texts{"eng//v1 old t"});
    EXPECT_EQ(v2(0), Texts{"deu/words/v2 old t"});

    dialogs.lyrics[0] = wxString();
    EXPECT_FALSE(run(new CommandLyricsWeb(file(0), nullptr)));
    dialogs.lyrics[0] = "found";
    ASSERT_TRUE(run(new CommandLyricsWeb(file(0), nullptr)));
    EXPECT_EQ(v1(0), Texts{"eng//found"});
    EXPECT_EQ(v2(0), Texts{"eng//found"});
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0), Texts{"deu/words/v2 old t"});
    EXPECT_FALSE(file(0)->isModified());
}

// Saving writes the first lyric only, never over an existing file in a
// batch; files without lyrics write nothing, and nothing enters the history.
TEST_F(LyricsCommandTest, SaveWritesTheFirstLyricUnderAFreeName)
{
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dir.path("out"))));
    put("a.mp3", bothSides("a"));
    put("b.mp3", noLyrics());
    put("c.mp3", bothSides("c"));
    const Bytes users = fixture::bytes("the user's own");
    put("out/a.txt", users);
    load(Id3v2Tag);
    file(0)->id3v2().addLyric([] {
        Lyric second;
        second.setText("second lyric");
        return second;
    }());
    table.showAll();
    table.selectedRows = {0, 1, 2};
    dialogs.directory = wxString::FromUTF8(dir.path("out"));
    EXPECT_FALSE(run(new CommandLyricsSaveBatch));
    EXPECT_EQ(bytesOf("out/a.txt"), users);
    EXPECT_EQ(bytesOf("out/a-1.txt"), fixture::bytes("v2 old a\r\n"));
    EXPECT_EQ(bytesOf("out/c.txt"), fixture::bytes("v2 old c\r\n"));
    EXPECT_FALSE(exists("out/b.txt"));
    EXPECT_EQ(config(CommandLyrics::SaveFolderKey), wxString::FromUTF8(dir.path("out")));
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);

    // The single-file save writes the path the user confirmed in the dialog.
    dialogs.lyricsPath = wxString::FromUTF8(dir.path("out/chosen.txt"));
    CommandLyricsSave save(file(2));
    EXPECT_TRUE(save.execute());
    EXPECT_EQ(bytesOf("out/chosen.txt"), fixture::bytes("v2 old c\r\n"));
    EXPECT_EQ(dialogs.asked.back(), "Save lyrics to file:" + dir.path("out") + "|c:1");
    CommandLyricsSave none(file(1));
    EXPECT_FALSE(none.execute());

    LogCapture log;
    dialogs.lyricsPath = wxString::FromUTF8(dir.path("gone/x.txt"));
    CommandLyricsSave failing(file(0));
    EXPECT_FALSE(failing.execute());
    EXPECT_EQ(log.messages.size(), 1u);
}

// Each row: what stands at the path chosen in the save dialog (which asked
// before it gave an existing file). A regular file is replaced; a link is
// never written through, and a folder or a FIFO is refused with the reason.
TEST_F(LyricsCommandTest, SavingToTheChosenPathReplacesOnlyARegularFile)
{
    put("a.mp3", bothSides("a"));
    load(Id3v2Tag);
    fixture::TempDir outside;
    const std::string path = dir.path("chosen.txt");
    fixture::NameTargetFiles files(path, outside.path());
    dialogs.lyricsPath = wxString::FromUTF8(path);
    for (const fixture::NameTarget& target : fixture::NameTargets()) {
        SCOPED_TRACE(target.what);
        files.make(target);
        LogCapture log;
        CommandLyricsSave save(file(0));
        const bool written = save.execute();
        EXPECT_EQ(written, target.refusal() == 0);
        files.expectUntouched(target, written);
        if (written) {
            EXPECT_EQ(bytesOf("chosen.txt"), fixture::bytes("v2 old a\r\n"));
            EXPECT_TRUE(log.messages.empty());
        } else {
            EXPECT_EQ(log.messages, std::vector<std::string>{"'" + path + "' : Can not write the file (" +
                                                             UserFile::Explain(target.refusal()).utf8_string() +
                                                             ")."});
        }
    }
}

// Removing over files without lyrics does nothing; the add batch changes the
// cursor's file only.
TEST_F(LyricsCommandTest, RemoveAndAddBatches)
{
    put("a.mp3", noLyrics());
    put("b.mp3", noLyrics());
    put("c.mp3", bothSides("c"));
    put("words.txt", fixture::bytes("added"));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1};
    EXPECT_FALSE(run(new CommandLyricsRemoveBatch));
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
    EXPECT_EQ(table.requests.back().threshold, 300);
    EXPECT_EQ(table.requests.back().step, 10);

    table.selectedRows = {0, 1, 2};
    ASSERT_TRUE(run(new CommandLyricsRemoveBatch));
    EXPECT_EQ(v2(2), Texts{});
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(2), Texts{"deu/words/v2 old c"});

    table.cursorRow = 1;
    dialogs.lyricsPath = wxString::FromUTF8(dir.path("words.txt"));
    ASSERT_TRUE(run(new CommandLyricsAddBatch));
    EXPECT_EQ(v2(0), Texts{});
    EXPECT_EQ(v2(1), Texts{"eng//added|"});
    EXPECT_EQ(v2(2), Texts{"deu/words/v2 old c"});
}

class TestLyricClient : public LyricClient {
public:
    std::map<int, wxString> texts;
    int stopInside = -1;
    std::vector<int> asked;
    wxString getLyrics(std::int32_t fnum) override
    {
        asked.push_back(fnum);
        m_stopped = false;
        if (fnum == stopInside)
            WaitProgress::Instance()->stop();
        return m_stopped ? wxString() : texts[fnum];
    }
    wxString errorText() const override { return wxString(); }
    void stop() override { m_stopped = true; }

private:
    bool m_stopped = false;
};

TEST_F(LyricsCommandTest, StoppedWebBatchKeepsTheLyricsFound)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        put(name, noLyrics());
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1, 2};
    auto client = std::make_unique<TestLyricClient>();
    TestLyricClient* c = client.get();
    c->texts = {{0, "zero"}, {1, "one"}, {2, "two"}};
    c->stopInside = 1;
    ASSERT_TRUE(run(new CommandLyricsWebBatch(std::move(client))));
    EXPECT_EQ(c->asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(table.requests.back().kind, int(WaitGettingLyrics));
    EXPECT_EQ(v2(0), Texts{"eng//zero"});
    EXPECT_EQ(v2(1), Texts{});
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0), Texts{});
    EXPECT_FALSE(file(0)->isModified());
}

} // namespace
