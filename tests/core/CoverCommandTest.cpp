#include "core/CoverClient.h"
#include "core/CoverCommand.h"
#include "core/LyricClient.h"
#include "core/LyricsCommand.h"
#include "core/FileState.h"
#include "tags/MP3File.h"

#include "PictureCommandFixture.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using fixture::Bytes;
using Pictures = std::vector<std::string>;

namespace {

class CoverCommandTest : public PictureCommandTest {
protected:
    // An ID3v2 picture "old" (token 1) and a Lyrics3 link "v1 old" to old.png.
    Bytes bothSides(const std::string& title = "t")
    {
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", title), fixture::apicFrame("image/png", 3, "old", png(1))};
        tag.padding = 64;
        fixture::Id3v1Spec v1;
        v1.title = title;
        return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                fixture::lyrics3v2({{"IND", "00"}, {"IMG", "old.png||v1 old||\r\n"}}),
                                fixture::id3v1(v1)});
    }
    // Only an ID3v2 tag with the given pictures.
    Bytes withPictures(const std::vector<fixture::Id3v2Frame>& apics)
    {
        std::vector<fixture::Id3v2Frame> frames = {fixture::textFrame("TIT2", "t")};
        frames.insert(frames.end(), apics.begin(), apics.end());
        return mp3(frames);
    }

    // What another reader finds in the saved ID3v2 tag: description, MIME
    // type and bytes (hex) of every APIC.
    std::vector<std::string> apicsOnDisk(const std::string& name)
    {
        const std::string out = fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall("APIC"):
    print(f.desc + "|" + f.mime + "|" + f.data.hex())
)",
                                                   {dir.path(name)});
        std::vector<std::string> rows;
        std::size_t start = 0;
        for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(out.substr(start, end - start));
        return rows;
    }
    static wxArrayString paths(std::initializer_list<wxString> list)
    {
        wxArrayString out;
        for (const wxString& p : list)
            out.push_back(p);
        return out;
    }
    static std::string hex(const Bytes& b)
    {
        std::string s;
        for (std::uint8_t c : b)
            s += wxString::Format("%02x", c).ToStdString();
        return s;
    }
    void expectSides(const Pictures& v2, const Pictures& v1)
    {
        EXPECT_EQ(v2Pictures(0), v2);
        EXPECT_EQ(v1Pictures(0), v1);
    }
    // Undo gives file 0 back as it was, unmodified; then redo.
    void undoThenRedo(const Pictures& v2Before, const Pictures& v1Before)
    {
        UndoHistory::Instance()->undo();
        expectSides(v2Before, v1Before);
        EXPECT_FALSE(file(0)->isModified());
        UndoHistory::Instance()->redo();
    }
    // The Lyrics3 links as the file model reads them from disk.
    Pictures linksOnDisk(const std::string& name)
    {
        MP3File reread;
        EXPECT_TRUE(reread.load(wxString::FromUTF8(dir.path(name))));
        return pictures(reread.id3v1());
    }
};

// Adding pictures from files, in each tag mode: a file over 2 MB is refused
// once and skipped, undo and redo alternate, and what is saved is what the
// tag held, the embedded bytes exactly those of the files.
TEST_F(CoverCommandTest, AddFromFilesInEachModeUndoRedoAndSave)
{
    struct Row {
        const char* name;
        TagMode mode;
        bool asLink;
        Pictures v2After, v1After;
    };
    const Row rows[] = {
        {"ID3v2", Id3v2Tag, false, {"old:1", "new:2", "new:3"}, {"v1 old->old.png"}},
        // "Embed" asked in ID3v1 mode: the Lyrics3 block can only link.
        {"ID3v1", Id3v1Tag, false, {"old:1"}, {"v1 old->old.png", "new->p2.png", "new->p3.png"}},
        {"General, linked", GeneralTag, true, {"old:1", "new->p2.png", "new->p3.png"}, {"v1 old->old.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        put("a.mp3", bothSides());
        const wxString p2 = writePicture("p2.png", png(2));
        const wxString big = writePicture("big.png", fixture::concat({png(9), Bytes(Cover::MaxFileSize, 0)}));
        const wxString p3 = writePicture("p3.png", png(3));
        load(row.mode);
        current(0);
        dialogs.artFiles.description = "new";
        dialogs.artFiles.pictureType = 3;
        dialogs.artFiles.asLink = row.asLink;
        dialogs.artFiles.paths = paths({p2, big, p3});
        const Pictures v2Before = v2Pictures(0), v1Before = v1Pictures(0);

        LogCapture log;
        ASSERT_TRUE(run(new CommandCoverAdd(file(0))));
        EXPECT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages.at(0).find("big.png' : The size of the file is more then 2 MB"), std::string::npos);
        expectSides(row.v2After, row.v1After);
        undoThenRedo(v2Before, v1Before);
        expectSides(row.v2After, row.v1After);

        ASSERT_TRUE(changer->save(0));
        // Equal descriptions are told apart by a space: a tag may hold only
        // one picture of each.
        std::vector<std::string> expected = {"old|image/png|" + hex(png(1))};
        if (row.mode == Id3v2Tag)
            expected.insert(expected.end(), {"new|image/png|" + hex(png(2)), "new |image/png|" + hex(png(3))});
        if (row.mode == GeneralTag)
            expected.insert(expected.end(), {"new|-->|" + hex(fixture::bytes("p2.png")),
                                             "new |-->|" + hex(fixture::bytes("p3.png"))});
        EXPECT_EQ(apicsOnDisk("a.mp3"), expected);
        EXPECT_EQ(linksOnDisk("a.mp3"), row.v1After);
    }
}

// A picture file no image handler decodes is added as its bytes and saved
// as they are.
TEST_F(CoverCommandTest, UndecodablePictureFileIsAddedAndSavedAsItsBytes)
{
    const Bytes chunk = fixture::concat({Bytes{0x2F}, fixture::le32(99 | 49 << 14), Bytes(12, 0x33)});
    const Bytes webp = fixture::concat({fixture::bytes("RIFF"), fixture::le32(std::uint32_t(chunk.size() + 12)),
                                        fixture::bytes("WEBPVP8L"), fixture::le32(std::uint32_t(chunk.size())), chunk});
    put("a.mp3", withPictures({}));
    dialogs.artFiles.paths = paths({writePicture("front.webp", webp)});
    load(Id3v2Tag);
    current(0);
    ASSERT_TRUE(run(new CommandCoverAdd(file(0))));
    ASSERT_TRUE(changer->save(0));
    EXPECT_EQ(apicsOnDisk("a.mp3"), std::vector<std::string>{"|image/webp|" + hex(webp)});
}

// The batch's undo removes the pictures it added by identity: after the
// single-file commands that came later left the history (a save), it takes
// away neither a picture that was there before nor one added since.
TEST_F(CoverCommandTest, BatchUndoAfterPrunedSingleFileCommandsRemovesOnlyItsPictures)
{
    put("a.mp3", withPictures({fixture::apicFrame("image/png", 3, "orig", png(1))}));
    put("b.mp3", withPictures({}));
    const wxString added = writePicture("added.png", png(2));
    const wxString later = writePicture("later.png", png(3));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1};
    current(0);
    dialogs.artFiles.description = "batch";
    dialogs.artFiles.paths = paths({added});
    ASSERT_TRUE(run(new CommandCoverAddBatch));
    EXPECT_EQ(v2Pictures(0), (Pictures{"orig:1", "batch:2"}));

    dialogs.artFiles.description = "later";
    dialogs.artFiles.paths = paths({later});
    ASSERT_TRUE(run(new CommandCoverAdd(file(0))));
    thumbnails.selected = {0};
    ASSERT_TRUE(run(new CommandCoverRemoveSelected(file(0), &thumbnails)));
    EXPECT_EQ(v2Pictures(0), (Pictures{"batch:2", "later:3"}));

    ASSERT_TRUE(changer->save(1));
    UndoHistory::Instance()->removeState(1, true);
    ASSERT_EQ(UndoHistory::Instance()->count(), 1u) << "only the batch is left";

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2Pictures(0), (Pictures{"later:3"}));
    UndoHistory::Instance()->redo();
    EXPECT_EQ(v2Pictures(0), (Pictures{"later:3", "batch:2"}));
}

// In General mode each picture goes back to its own side and place.
TEST_F(CoverCommandTest, GeneralModeRemovalsUndoToEachSide)
{
    put("a.mp3", bothSides());
    load(GeneralTag);
    current(0);
    MP3File* f = file(0);
    const wxString p2 = writePicture("p2.png", png(2));
    f->id3v2().addCover([&] {
        Cover c;
        c.Load("second", p2, 4, picturePath(""), false);
        return c;
    }());
    Cover link;
    link.Load("v1 second", p2, 0, wxFileName(p2).GetPath(), true);
    f->id3v1().addCover(link);
    f->setModified(false);
    const Pictures v2 = {"old:1", "second:2"}, v1 = {"v1 old->old.png", "v1 second->p2.png"};
    ASSERT_EQ(v2Pictures(0), v2);
    ASSERT_EQ(v1Pictures(0), v1);

    struct Row {
        const char* name;
        std::function<Command*()> make;
        Pictures v2After, v1After;
    };
    const Row rows[] = {
        {"selected across both sides",
         [&] {
             thumbnails.selected = {3, 1, 2};
             return new CommandCoverRemoveSelected(f, &thumbnails);
         },
         {"old:1"},
         {}},
        {"all", [&] { return new CommandCoverRemoveAll(f, -1); }, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(run(row.make()));
        EXPECT_EQ(v2Pictures(0), row.v2After);
        EXPECT_EQ(v1Pictures(0), row.v1After);
        UndoHistory::Instance()->undo();
        EXPECT_EQ(v2Pictures(0), v2);
        EXPECT_EQ(v1Pictures(0), v1);
        EXPECT_FALSE(f->isModified());
        UndoHistory::Instance()->redo();
        EXPECT_EQ(v2Pictures(0), row.v2After);
        UndoHistory::Instance()->undo();
    }
}

// Removing in each mode: undo and redo alternate and a save keeps what the
// tag held, with the embedded bytes unchanged.
TEST_F(CoverCommandTest, RemovalsInEachModeWithUndoRedoAndSave)
{
    const Pictures v2Before = {"old:1", "second:2"}, v1Before = {"v1 old->old.png"};
    struct Row {
        const char* name;
        TagMode mode;
        bool all;
        std::vector<int> selected;
        Pictures v2After, v1After;
    };
    const Row rows[] = {
        {"all, ID3v2", Id3v2Tag, true, {}, {}, v1Before},
        {"all, ID3v1", Id3v1Tag, true, {}, v2Before, {}},
        {"all, General", GeneralTag, true, {}, {}, {}},
        {"selected, ID3v2", Id3v2Tag, false, {0}, {"second:2"}, v1Before},
        {"selected, ID3v1", Id3v1Tag, false, {0}, v2Before, {}},
        {"selected, General", GeneralTag, false, {1, 2}, {"old:1"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", "t"), fixture::apicFrame("image/png", 3, "old", png(1)),
                      fixture::apicFrame("image/png", 4, "second", png(2))};
        fixture::Id3v1Spec v1;
        v1.title = "t";
        put("a.mp3", fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                      fixture::lyrics3v2({{"IND", "00"}, {"IMG", "old.png||v1 old||\r\n"}}),
                                      fixture::id3v1(v1)}));
        load(row.mode);
        current(0);
        thumbnails.selected = row.selected;
        Command* command = row.all ? static_cast<Command*>(new CommandCoverRemoveAll(file(0), -1))
                                   : new CommandCoverRemoveSelected(file(0), &thumbnails);
        ASSERT_TRUE(run(command));
        expectSides(row.v2After, row.v1After);
        undoThenRedo(v2Before, v1Before);
        ASSERT_TRUE(changer->save(0));
        std::vector<std::string> onDisk;
        for (const std::string& p : row.v2After)
            onDisk.push_back(p.substr(0, p.find(':')) + "|image/png|" + hex(png(p == "old:1" ? 1 : 2)));
        EXPECT_EQ(apicsOnDisk("a.mp3"), onDisk);
        EXPECT_EQ(linksOnDisk("a.mp3"), row.v1After);
    }
}

TEST_F(CoverCommandTest, EditPropertiesOfEachSide)
{
    put("a.mp3", bothSides());
    load(GeneralTag);
    current(0);
    MP3File* f = file(0);
    struct Row {
        const char* name;
        int index;
        std::int32_t typeGiven, typeStored;
        const char* dialogMode; // the mode the dialog was opened in
    };
    const Row rows[] = {
        {"ID3v2 picture", 0, 7, 7, "params:old:0"},
        {"ID3v2 picture, type out of range", 0, 21, 0, "params:old:0"},
        {"Lyrics3 link in General mode", 1, 0, 0, "params:v1 old:1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        thumbnails.selected = {row.index};
        dialogs.asked.clear();
        dialogs.description = "edited";
        dialogs.pictureType = row.typeGiven;
        const Cover before = f->getCover(GeneralTag, std::size_t(row.index));
        ASSERT_TRUE(run(new CommandCoverEditProperties(f, &thumbnails)));
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{row.dialogMode});
        const Cover after = f->getCover(GeneralTag, std::size_t(row.index));
        EXPECT_EQ(after.description(), "edited");
        EXPECT_EQ(after.pictureType(), row.typeStored);
        EXPECT_NE(before.description(), "edited") << "the old handle keeps its properties";
        UndoHistory::Instance()->undo();
        EXPECT_TRUE(f->getCover(GeneralTag, std::size_t(row.index)).sharesDataWith(before));
        EXPECT_FALSE(f->isModified());
    }
    dialogs.ok = false;
    EXPECT_FALSE(run(new CommandCoverEditProperties(f, &thumbnails)));
    thumbnails.selected.clear();
    dialogs.ok = true;
    EXPECT_FALSE(run(new CommandCoverEditProperties(f, &thumbnails)));
}

// Linking writes picture files named after the chosen target and never over
// a file of the user's; undo gives the very pictures back, and the files stay.
TEST_F(CoverCommandTest, LinkWritesFreeNamesAndUndoEmbedsTheSameBytes)
{
    const Bytes odd = fixture::bytes("not a picture at all");
    put("a.mp3", withPictures({fixture::apicFrame("image/png", 3, "p1", png(1)),
                               fixture::apicFrame("application/x-odd", 0, "odd", odd),
                               fixture::apicFrame("image/png", 4, "p3", png(3))}));
    const Bytes users = fixture::bytes("the user's own file");
    put("art-1.png", users);
    load(Id3v2Tag);
    current(0);
    MP3File* f = file(0);
    thumbnails.selected = {2, 0};
    dialogs.savePath = picturePath("art.png");
    ASSERT_TRUE(run(new CommandCoverLink(f, &thumbnails)));
    EXPECT_EQ(v2Pictures(0), (Pictures{"p1->art-1-1.png", "odd:116", "p3->art-3.png"}));
    EXPECT_EQ(bytesOf("art-1.png"), users);
    EXPECT_EQ(bytesOf("art-1-1.png"), png(1));
    EXPECT_EQ(bytesOf("art-3.png"), png(3));
    EXPECT_EQ(thumbnails.selectedAgain, (std::vector<int>{}) ) << "no thumbnails shown";

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2Pictures(0), (Pictures{"p1:1", "odd:116", "p3:3"}));
    EXPECT_FALSE(f->isModified());
    EXPECT_TRUE(exists("art-1-1.png"));
    UndoHistory::Instance()->redo();
    EXPECT_EQ(v2Pictures(0), (Pictures{"p1->art-1-1.png", "odd:116", "p3->art-3.png"}));

    // All pictures of a batch lie beside the MP3 file under its name. Bytes
    // of no known format are written as they are, as ".bin", whatever MIME
    // type the tag gave them.
    UndoHistory::Instance()->undo();
    table.showAll();
    table.selectedRows = {0};
    LogCapture log;
    ASSERT_TRUE(run(new CommandCoverLinkBatch));
    const Pictures linked = {"p1->a-1.png", "odd->a-2.bin", "p3->a-3.png"};
    EXPECT_EQ(v2Pictures(0), linked);
    EXPECT_EQ(bytesOf("a-2.bin"), odd);
    EXPECT_TRUE(log.messages.empty());
    ASSERT_TRUE(changer->save(0));

    MP3File reread;
    ASSERT_TRUE(reread.load(wxString::FromUTF8(dir.path("a.mp3"))));
    EXPECT_EQ(pictures(reread.id3v2()), linked);
}

// Embedding reads the linked files; its undo makes the pictures links again
// without writing over the user's files, and writes a file only when it went.
TEST_F(CoverCommandTest, EmbedAndItsUndoLeaveTheUsersFilesAlone)
{
    writePicture("one.png", png(1));
    writePicture("two.png", png(2));
    put("a.mp3", withPictures({fixture::apicFrame("-->", 3, "one", fixture::bytes("one.png")),
                               fixture::apicFrame("-->", 3, "two", fixture::bytes("two.png"))}));
    load(Id3v2Tag);
    current(0);
    MP3File* f = file(0);
    ASSERT_EQ(v2Pictures(0), (Pictures{"one->one.png", "two->two.png"}));
    table.showAll();
    table.selectedRows = {0};
    ASSERT_TRUE(run(new CommandCoverEmbedBatch));
    EXPECT_EQ(v2Pictures(0), (Pictures{"one:1", "two:2"}));

    // The user edits one file and deletes the other.
    const Bytes edited = png(7);
    writePicture("one.png", edited);
    ASSERT_TRUE(wxRemoveFile(picturePath("two.png")));
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2Pictures(0), (Pictures{"one->one.png", "two->two.png"}));
    EXPECT_EQ(bytesOf("one.png"), edited);
    EXPECT_EQ(bytesOf("two.png"), png(2));
    EXPECT_FALSE(f->isModified());

    UndoHistory::Instance()->redo();
    ASSERT_TRUE(changer->save(0));
    EXPECT_EQ(apicsOnDisk("a.mp3"),
              (std::vector<std::string>{"one|image/png|" + hex(png(1)), "two|image/png|" + hex(png(2))}));

    // Nothing to embed, or the ID3v1 side: nothing done, no dialog.
    thumbnails.selected = {0};
    EXPECT_FALSE(run(new CommandCoverEmbed(f, &thumbnails)));
    resetSingletons();
    load(Id3v1Tag);
    EXPECT_FALSE(run(new CommandCoverEmbed(file(0), &thumbnails)));
    EXPECT_FALSE(run(new CommandCoverLink(file(0), &thumbnails)));
    EXPECT_TRUE(dialogs.asked.empty());
}

// Saving into one folder: MP3 files of the same name in different subfolders
// get different picture files, an existing file is never replaced, and a
// linked picture is copied under its own name. Never undone.
TEST_F(CoverCommandTest, SaveBatchWritesEveryPictureUnderAFreeName)
{
    ASSERT_TRUE(wxFileName::Mkdir(picturePath("cd1")));
    ASSERT_TRUE(wxFileName::Mkdir(picturePath("cd2")));
    ASSERT_TRUE(wxFileName::Mkdir(picturePath("out")));
    writePicture("cd2/linked.png", png(5));
    put("cd1/song.mp3", withPictures({fixture::apicFrame("image/png", 3, "a", png(1))}));
    put("cd2/song.mp3", withPictures({fixture::apicFrame("image/png", 3, "b", png(2)),
                                      fixture::apicFrame("-->", 3, "c", fixture::bytes("linked.png"))}));
    const Bytes users = fixture::bytes("keep me");
    put("out/song.png", users);
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(wxString::FromUTF8(dir.path()), true));
    changer = FilesChanger::Instance();
    ASSERT_EQ(FilesCollection::Instance()->count(), 2);
    table.showAll();
    table.selectedRows = {0, 1};
    dialogs.directory = picturePath("out");

    auto* batch = new CommandCoverSaveBatch;
    EXPECT_FALSE(run(batch));
    EXPECT_EQ(bytesOf("out/song.png"), users);
    ASSERT_TRUE(file(0)->fullPath().Contains("cd1"));
    EXPECT_EQ(bytesOf("out/song-1.png"), png(1));   // "song.png" is the user's
    EXPECT_EQ(bytesOf("out/song-1-1.png"), png(2)); // "song-1.png" is cd1's
    EXPECT_EQ(bytesOf("out/linked.png"), png(5));
    EXPECT_EQ(UndoHistory::Instance()->count(), 0u);

    dialogs.ok = false;
    EXPECT_FALSE(run(new CommandCoverSaveBatch));
}

// Single-file save: the selected picture to the chosen name, never over an
// existing file; a picture that cannot be written is reported and fails.
TEST_F(CoverCommandTest, SaveSelectedPictureToTheChosenFile)
{
    put("a.mp3", withPictures({fixture::apicFrame("image/png", 3, "p", png(1))}));
    load(Id3v2Tag);
    thumbnails.selected = {0};
    dialogs.savePath = picturePath("front.png");
    CommandCoverSave save(file(0), &thumbnails);
    EXPECT_TRUE(save.execute());
    EXPECT_EQ(bytesOf("front.png"), png(1));
    CommandCoverSave again(file(0), &thumbnails);
    EXPECT_TRUE(again.execute());
    EXPECT_EQ(bytesOf("front-1.png"), png(1));

    LogCapture log;
    dialogs.savePath = picturePath("missing/front.png");
    CommandCoverSave failing(file(0), &thumbnails);
    EXPECT_FALSE(failing.execute());
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages[0].rfind("'" + dir.path("missing/front.png") + "' : Can not write the file", 0), 0u);
}

// Batch replays show the wait display at once from the threshold on, report
// every step files, and always run to the end: a Stop during an undo must not
// leave files with pictures the history no longer knows of.
TEST_F(CoverCommandTest, BatchUndoShowsWaitFromThresholdAndRunsToTheEnd)
{
    struct Row {
        const char* name;
        std::function<CommandCoverBatch*()> make;
        int threshold, step;
    };
    const Row rows[] = {
        {"add", [] { return new CommandCoverAddBatch; }, 150, 10},
        {"remove", [] { return new CommandCoverRemoveBatch; }, 300, 10},
        {"link", [] { return new CommandCoverLinkBatch; }, 3, 1},
        {"embed", [] { return new CommandCoverEmbedBatch; }, 3, 1},
        {"web", [] { return new CommandCoverWebBatch(nullptr); }, 150, 10},
        {"album", [] { return new CommandCoverAddOnlineBatch({}, {}); }, 150, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CommandCoverBatch> batch(row.make());
        EXPECT_EQ(batch->waitThreshold(), row.threshold);
        EXPECT_EQ(batch->progressStep(), row.step);
    }

    for (int i = 0; i < 5; ++i)
        put(wxString::Format("f%d.mp3", i).ToStdString(), withPictures({fixture::apicFrame("image/png", 3, "p", png(1))}));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1, 2, 3, 4};
    for (int threshold : {5, 6}) {
        SCOPED_TRACE(threshold);
        auto* batch = new CommandCoverRemoveBatch;
        batch->setWaitThreshold(threshold);
        batch->setProgressStep(2);
        ASSERT_TRUE(run(batch));
        wait.reported.clear();
        const int shownBefore = wait.timesShown;
        wait.onYield = [](FakeWaitProgress& w) { w.stop(); };
        UndoHistory::Instance()->undo();
        wait.onYield = nullptr;
        EXPECT_EQ(wait.timesShown - shownBefore, threshold == 5 ? 1 : 0);
        if (threshold == 5) {
            EXPECT_EQ(wait.reported, (std::vector<int>{2, 4}));
        }
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(v2Pictures(f), Pictures{"p:1"}) << f;
    }
}

// Looks pictures up from a table by file number; can press Stop itself
// inside a look-up, as the user would.
class TestCoverClient : public CoverClient {
public:
    std::map<int, std::vector<Cover>> found;
    int stopInside = -1;
    std::vector<int> asked;
    bool find(std::int32_t fnum) override
    {
        asked.push_back(fnum);
        m_stopped = false;
        if (fnum == stopInside)
            WaitProgress::Instance()->stop();
        const auto it = found.find(fnum);
        if (m_stopped || it == found.end())
            return false;
        m_last = it->second;
        return true;
    }
    std::vector<Cover> covers() const override { return m_last; }
    void stop() override { m_stopped = true; }
    WebReach reach() const override { return reached; }
    // What every find reached.
    WebReach reached;

private:
    std::vector<Cover> m_last;
    bool m_stopped = false;
};

// Stop during the web batch keeps the files done; the batch enters the
// history and its undo takes exactly those pictures away again.
TEST_F(CoverCommandTest, StoppedWebBatchKeepsWhatWasDone)
{
    for (int i = 0; i < 4; ++i)
        put(wxString::Format("f%d.mp3", i).ToStdString(), withPictures({}));
    load(Id3v2Tag);
    table.showAll();
    table.cursorRow = 2;
    auto client = std::make_unique<TestCoverClient>();
    TestCoverClient* c = client.get();
    for (int f = 0; f < 4; ++f)
        c->found[f] = {Cover::FromPictureData(png(std::uint8_t(f + 1)).data(), png(1).size(), "image/png")};
    c->stopInside = 2;
    table.selectedRows = {0, 1, 2, 3};
    ASSERT_TRUE(run(new CommandCoverWebBatch(std::move(client))));
    EXPECT_EQ(c->asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(table.requests.back().kind, int(WaitGettingPictures));
    EXPECT_EQ(table.requests.back().threshold, 1);
    EXPECT_EQ(v2Pictures(0), Pictures{":1"});
    EXPECT_EQ(v2Pictures(1), Pictures{":2"});
    EXPECT_EQ(v2Pictures(2), Pictures{});
    wait.setStopped(false);
    UndoHistory::Instance()->undo();
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(v2Pictures(f), Pictures{}) << f;

    // Nothing selected: the cursor's row is selected and looked up.
    auto other = std::make_unique<TestCoverClient>();
    other->found[2] = {Cover::FromPictureData(png(9).data(), png(9).size(), "image/png")};
    table.selectedRows.clear();
    ASSERT_TRUE(run(new CommandCoverWebBatch(std::move(other))));
    EXPECT_EQ(table.selectedRows, std::vector<int>{2});
    EXPECT_EQ(v2Pictures(2), Pictures{":9"});
}

// The lyrics look-up of a batch, from a table by file number.
class TestLyricClient : public LyricClient {
public:
    std::map<int, wxString> found;
    WebReach reached;
    wxString getLyrics(std::int32_t fnum) override
    {
        const auto it = found.find(fnum);
        return it == found.end() ? wxString() : it->second;
    }
    wxString errorText() const override { return wxString(); }
    WebReach reach() const override { return reached; }
    void stop() override {}
};

// A web batch ends with one message unless every file got something from
// servers that all answered: that nothing was found although every server
// answered, or for how many files something was found, and which servers
// failed and how.
TEST_F(CoverCommandTest, WebBatchesSayHowTheyEnded)
{
    for (int i = 0; i < 3; ++i)
        put(wxString::Format("f%d.mp3", i).ToStdString(), withPictures({}));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1, 2};
    // The tests log warnings and errors only; these are messages.
    struct LevelGuard {
        wxLogLevel level = wxLog::GetLogLevel();
        ~LevelGuard() { wxLog::SetLogLevel(level); }
    } restoreLevel;
    wxLog::SetLogLevel(wxLOG_Message);
    const wxString refused = "Could not connect to the server! (a.test: connection refused)";
    const wxString notThere = "Could not get data from the server! (b.test:8080: HTTP 404)";
    WebReach failing;
    failing.answered();
    failing.failed("a.test", refused);
    failing.failed("b.test:8080", notThere);
    failing.failed("a.test", "a second failure of a host is not told again");
    failing.failed("c.test");
    const std::string failed = "\n" + refused.utf8_string() + "\n" + notThere.utf8_string() + "\nc.test";
    WebReach answered;
    answered.answered();
    struct Case {
        const char* name;
        std::vector<int> found;
        WebReach reach;
        std::vector<std::string> pictures;
        std::vector<std::string> lyrics;
    };
    const std::vector<Case> cases = {
        {"every server answered, nothing found", {}, answered, {"No pictures were found."}, {"No lyrics were found."}},
        {"servers failed, nothing found",
         {},
         failing,
         {"The picture look-up found nothing; these servers failed:" + failed},
         {"The lyrics look-up found nothing; these servers failed:" + failed}},
        {"found for some files",
         {1},
         answered,
         {"Pictures were found for 1 of 3 files."},
         {"Lyrics were found for 1 of 3 files."}},
        {"found for some files, servers failed",
         {1},
         failing,
         {"Pictures were found for 1 of 3 files. These servers failed:" + failed},
         {"Lyrics were found for 1 of 3 files. These servers failed:" + failed}},
        {"found for every file, servers failed",
         {0, 1, 2},
         failing,
         {"Pictures were found for 3 of 3 files. These servers failed:" + failed},
         {"Lyrics were found for 3 of 3 files. These servers failed:" + failed}},
        {"found for every file", {0, 1, 2}, answered, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto covers = std::make_unique<TestCoverClient>();
        auto lyrics = std::make_unique<TestLyricClient>();
        covers->reached = c.reach;
        lyrics->reached = c.reach;
        for (int f : c.found) {
            const std::uint8_t token = std::uint8_t(10 + f + 3 * (&c - cases.data()));
            covers->found[f] = {Cover::FromPictureData(png(token).data(), png(token).size(), "image/png")};
            lyrics->found[f] = wxString::Format("Lyrics %d", int(token));
        }
        LogCapture log;
        EXPECT_EQ(run(new CommandCoverWebBatch(std::move(covers))), !c.found.empty());
        EXPECT_EQ(log.messages, c.pictures);
        log.messages.clear();
        EXPECT_EQ(run(new CommandLyricsWebBatch(std::move(lyrics))), !c.found.empty());
        EXPECT_EQ(log.messages, c.lyrics);
    }

    // Stopped by the user: nothing more is said.
    auto stopped = std::make_unique<TestCoverClient>();
    stopped->reached = failing;
    stopped->stopInside = 0;
    LogCapture log;
    EXPECT_FALSE(run(new CommandCoverWebBatch(std::move(stopped))));
    EXPECT_TRUE(log.messages.empty());
    wait.setStopped(false);
}

// Without a finder installed the web look-ups say that they cannot run
// instead of returning without a word.
TEST_F(CoverCommandTest, WebLookUpsWithoutAFinderSaySo)
{
    put("a.mp3", withPictures({}));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0};
    const CoverClient::Factory covers = CoverClient::SetFactory(nullptr);
    const LyricClient::Factory lyrics = LyricClient::SetFactory(nullptr);
    wxString logged;
    auto* buffer = new wxLogBuffer;
    wxLog* previous = wxLog::SetActiveTarget(buffer);
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    EXPECT_FALSE(CommandCoverWebBatch().execute());
    EXPECT_FALSE(CommandLyricsWebBatch().execute());
    logged = buffer->GetBuffer();
    wxLog::SetLogLevel(level);
    wxLog::SetActiveTarget(previous);
    delete buffer;
    CoverClient::SetFactory(covers);
    LyricClient::SetFactory(lyrics);
    EXPECT_TRUE(logged.Contains("The picture look-up on the web is not available.")) << logged;
    EXPECT_TRUE(logged.Contains("The lyrics look-up on the web is not available.")) << logged;
    EXPECT_EQ(v2Pictures(0), Pictures{});
}

// Looking pictures up again, or applying an album again, adds no picture whose
// bytes the tag already holds (once such a picture came a second time, with
// its description made unique by a space); a look-up that brings nothing new
// changes nothing and leaves no undo step.
TEST_F(CoverCommandTest, FoundPicturesTheTagHoldsAreNotAddedAgain)
{
    put("a.mp3", withPictures({fixture::apicFrame("image/png", 3, "", png(1))}));
    put("b.mp3", withPictures({}));
    load(Id3v2Tag);
    auto found = [&](std::initializer_list<std::uint8_t> tokens) {
        std::vector<Cover> covers;
        for (std::uint8_t t : tokens)
            covers.push_back(Cover::FromPictureData(png(t).data(), png(t).size(), "image/png"));
        return covers;
    };
    ASSERT_TRUE(run(new CommandCoverAddOnlineBatch({0, 1}, found({1, 2, 2}))));
    EXPECT_EQ(v2Pictures(0), (Pictures{":1", ":2"}));
    EXPECT_EQ(v2Pictures(1), (Pictures{":1", ":2"}));
    const std::size_t steps = UndoHistory::Instance()->count();
    EXPECT_FALSE(run(new CommandCoverAddOnlineBatch({0, 1}, found({2, 1}))));
    EXPECT_EQ(UndoHistory::Instance()->count(), steps);
    EXPECT_EQ(v2Pictures(0), (Pictures{":1", ":2"}));

    // The picture of one file's own look-up likewise; a new one still comes.
    auto client = std::make_unique<TestCoverClient>();
    client->found[0] = found({2, 3});
    table.showAll();
    table.selectedRows = {0};
    ASSERT_TRUE(run(new CommandCoverWebBatch(std::move(client))));
    EXPECT_EQ(v2Pictures(0), (Pictures{":1", ":2", ":3"}));
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2Pictures(0), (Pictures{":1", ":2"}));
}

// In ID3v1 mode found pictures become picture files first: the album batch
// writes each once, named after the opened folder, and links every file to
// them; an existing file of that name is left alone.
TEST_F(CoverCommandTest, AlbumPicturesForTheLyrics3BlockAreWrittenOnce)
{
    put("a.mp3", bothSides("a"));
    put("b.mp3", bothSides("b"));
    const std::string folderName = wxFileName::DirName(picturePath("")).GetDirs().Last().utf8_string();
    const Bytes users = fixture::bytes("keep me");
    put(folderName + "-1.png", users);
    load(Id3v1Tag);
    const std::vector<Cover> found = {Cover::FromPictureData(png(4).data(), png(4).size(), "image/png"),
                                      Cover::FromPictureData(png(5).data(), png(5).size(), "image/png")};
    ASSERT_TRUE(run(new CommandCoverAddOnlineBatch({0, 1}, found)));
    const Pictures links = {"v1 old->old.png", "->" + folderName + "-1-1.png", "->" + folderName + "-2.png"};
    EXPECT_EQ(v1Pictures(0), links);
    EXPECT_EQ(v1Pictures(1), links);
    EXPECT_EQ(bytesOf(folderName + "-1.png"), users);
    EXPECT_EQ(bytesOf(folderName + "-1-1.png"), png(4));
    UndoHistory::Instance()->undo();
    EXPECT_EQ(v1Pictures(0), Pictures{"v1 old->old.png"});
    UndoHistory::Instance()->redo();
    ASSERT_TRUE(changer->save(1));
    EXPECT_EQ(linksOnDisk("b.mp3"), links);
}

// With an empty table there is no file to work on: nothing is done.
TEST_F(CoverCommandTest, BatchesOverAnEmptyTableDoNothing)
{
    put("a.mp3", withPictures({fixture::apicFrame("image/png", 3, "p", png(1))}));
    load(Id3v2Tag);
    dialogs.directory = picturePath("");
    auto client = std::make_unique<TestCoverClient>();
    client->found[0] = {Cover::FromPictureData(png(2).data(), png(2).size(), "image/png")};
    std::vector<std::unique_ptr<CommandCoverBatch>> batches;
    batches.emplace_back(new CommandCoverAddBatch);
    batches.emplace_back(new CommandCoverRemoveBatch);
    batches.emplace_back(new CommandCoverLinkBatch);
    batches.emplace_back(new CommandCoverEmbedBatch);
    batches.emplace_back(new CommandCoverSaveBatch);
    batches.emplace_back(new CommandCoverWebBatch(std::move(client)));
    for (auto& batch : batches)
        EXPECT_FALSE(batch->execute());
    EXPECT_EQ(v2Pictures(0), Pictures{"p:1"});
    EXPECT_FALSE(file(0)->isModified());
}

// ---------------------------------------------------------------- link targets

// Each row: what a link of the tag names. "Save pictures" copies the file only
// when it is a regular picture file of at most 2 MB, under the extension its
// bytes give; one outside the MP3 file's folder only after the user agreed in
// a question that names it. Nothing waits on a FIFO or a device.
TEST_F(CoverCommandTest, SavingALinkedPictureCopiesOnlyAPictureAndAsksAboutFilesOutside)
{
    fixture::TempDir outside;
    const std::string secret = outside.path("secret");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(secret)));
    fixture::writeFile(secret + "/id_rsa", fixture::bytes("-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    fixture::writeFile(outside.path("cover.png"), png(6));
    writePicture("front.png", png(1));
    writePicture("cover.desktop", png(2));
    put("notes.png", fixture::bytes("[Desktop Entry]\nExec=sh\n"));
    ASSERT_EQ(mkfifo(dir.path("pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(symlink(outside.path("cover.png").c_str(), dir.path("linked-out.png").c_str()), 0);
    ASSERT_TRUE(wxFileName::Mkdir(picturePath("out")));
    const std::string up = "../" + wxFileName(outside.path()).GetFullName().ToStdString() + "/secret/id_rsa";

    struct Row {
        const char* what;
        std::string url;
        bool yes;
        std::string asked;   // the file named in the question; "" for no question
        std::string written; // the file in out/; "" for none
        Bytes bytes;
        std::string refusal; // the reason logged; "" for none
    } rows[] = {
        {"a picture beside the MP3 file", "front.png", false, "", "front.png", png(1), ""},
        {"a picture named as something else", "cover.desktop", false, "", "cover.png", png(2), ""},
        {"text named as a picture", "notes.png", false, "", "", {}, "the file is not a picture"},
        {"a FIFO beside the MP3 file", "pipe.png", false, "", "", {}, "it is not a regular file"},
        {"a key beside the folder, refused", up, false, secret + "/id_rsa", "", {}, ""},
        {"a key beside the folder, agreed", up, true, secret + "/id_rsa", "", {}, "the file is not a picture"},
        {"a picture outside, refused", outside.path("cover.png"), false, outside.path("cover.png"), "", {}, ""},
        {"a picture outside, agreed", outside.path("cover.png"), true, outside.path("cover.png"), "cover.png",
         png(6), ""},
        {"a link beside to a picture outside", "linked-out.png", true, outside.path("cover.png"), "linked-out.png",
         png(6), ""},
        {"a device", "/dev/zero", true, "/dev/zero", "", {}, "it is not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetSingletons();
        put("song.mp3", withPictures({fixture::apicFrame("-->", 3, "linked", fixture::bytes(row.url))}));
        load(Id3v2Tag);
        dialogs.questions.clear();
        dialogs.confirmAnswer = row.yes;
        LogCapture log;
        CommandCoverSave save(file(0), wxFileName::DirName(picturePath("out")));
        EXPECT_EQ(save.execute(), !row.written.empty());

        if (row.asked.empty()) {
            EXPECT_TRUE(dialogs.questions.empty());
        } else {
            ASSERT_EQ(dialogs.questions.size(), 1u);
            EXPECT_NE(dialogs.questions[0].find(wxString::FromUTF8(row.asked)), wxString::npos) << dialogs.questions[0];
        }
        wxArrayString copies;
        wxDir::GetAllFiles(picturePath("out"), &copies);
        if (row.written.empty()) {
            EXPECT_TRUE(copies.empty());
        } else {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0], picturePath("out/" + row.written));
            EXPECT_EQ(bytesOf("out/" + row.written), row.bytes);
            wxRemoveFile(copies[0]);
        }
        if (row.refusal.empty()) {
            EXPECT_TRUE(log.messages.empty());
        } else {
            ASSERT_EQ(log.messages.size(), 1u);
            EXPECT_NE(log.messages[0].find("The linked picture is not copied (" + row.refusal + ")."),
                      std::string::npos)
                << log.messages[0];
        }
    }
    EXPECT_EQ(fixture::readFile(outside.path("cover.png")), png(6));
}

// A tag that links to more files outside than a message box can list asks
// one question naming ten of them and counting the rest (the window shows the
// whole list); the answer holds for every file asked about.
TEST_F(CoverCommandTest, ManyLinksOutsideAreAskedAboutInOneBoundedQuestion)
{
    fixture::TempDir outside;
    std::vector<fixture::Id3v2Frame> frames;
    for (int i = 0; i < 12; ++i) {
        const std::string name = outside.path(wxString::Format("%02d.png", i).ToStdString());
        fixture::writeFile(name, png(i + 1));
        frames.push_back(fixture::apicFrame("-->", 3, std::to_string(i), fixture::bytes(name)));
    }
    put("one.mp3", withPictures(frames));
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0};
    dialogs.confirmAnswer = true;
    EXPECT_TRUE(run(new CommandCoverEmbedBatch));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    const std::string question = dialogs.questions[0].utf8_string();
    std::size_t named = 0;
    for (int i = 0; i < 12; ++i)
        named +=
            question.find("'" + outside.path(wxString::Format("%02d.png", i).ToStdString()) + "'") != std::string::npos;
    EXPECT_EQ(named, 10u) << question;
    EXPECT_NE(question.find("\n... and 2 more.\n\nShould these files be embedded?"), std::string::npos) << question;
    EXPECT_EQ(v2Pictures(0).size(), 12u);
    for (const std::string& picture : v2Pictures(0))
        EXPECT_EQ(picture.find("->"), std::string::npos) << picture << ": every file agreed to is embedded";
}

// The files outside are asked about in one question per file, each file once
// per batch; embedding asks the same way, and a refused or unreadable link
// stays a link.
TEST_F(CoverCommandTest, LinksOutsideAreAskedAboutOnceAndEmbeddedOnlyWhenAgreed)
{
    fixture::TempDir outside;
    fixture::writeFile(outside.path("a.png"), png(4));
    fixture::writeFile(outside.path("b.png"), png(5));
    writePicture("in.png", png(1));
    const auto links = [&] {
        return withPictures({fixture::apicFrame("-->", 3, "in", fixture::bytes("in.png")),
                             fixture::apicFrame("-->", 3, "a", fixture::bytes(outside.path("a.png"))),
                             fixture::apicFrame("-->", 3, "b", fixture::bytes(outside.path("b.png"))),
                             fixture::apicFrame("-->", 3, "zero", fixture::bytes("/dev/zero"))});
    };
    put("one.mp3", links());
    put("two.mp3", links());
    load(Id3v2Tag);
    table.showAll();
    table.selectedRows = {0, 1};

    dialogs.confirmAnswer = false;
    EXPECT_TRUE(run(new CommandCoverEmbedBatch));
    ASSERT_EQ(dialogs.questions.size(), 1u) << "the second file links to the same files";
    EXPECT_EQ(dialogs.questions[0], "The tag of " + file(0)->getField(MP3FieldCode::Filename) +
                                        " links to files outside its folder:\n'" + outside.path("a.png") + "'\n'" +
                                        outside.path("b.png") + "'\n'/dev/zero'\n\nShould these files be embedded?");
    const Pictures refused = {"in:1", "a->" + outside.path("a.png"), "b->" + outside.path("b.png"),
                              "zero->/dev/zero"};
    EXPECT_EQ(v2Pictures(0), refused);
    EXPECT_EQ(v2Pictures(1), refused);
    UndoHistory::Instance()->undo();

    dialogs.questions.clear();
    dialogs.confirmAnswer = true;
    LogCapture log;
    EXPECT_TRUE(run(new CommandCoverEmbedBatch));
    EXPECT_EQ(dialogs.questions.size(), 1u);
    const Pictures agreed = {"in:1", "a:4", "b:5", "zero->/dev/zero"};
    EXPECT_EQ(v2Pictures(0), agreed);
    EXPECT_EQ(v2Pictures(1), agreed);
    EXPECT_EQ(log.messages,
              std::vector<std::string>(2, "'/dev/zero' : Can not read the file (it is not a regular file)."));
}

TEST(TargetFiles, NamesStayInTheirFolder)
{
    struct Row {
        const char* name;
        const char* clean;
    };
    const Row rows[] = {{"Song", "Song"}, {"../up", ".._up"}, {"a/b\\c", "a_b_c"}, {"..", "_.."}, {"", "_"},
                        {"tab\there", "tab_here"}};
    for (const Row& row : rows)
        EXPECT_EQ(TargetFiles::CleanName(wxString::FromUTF8(row.name)), row.clean) << row.name;
}

} // namespace
