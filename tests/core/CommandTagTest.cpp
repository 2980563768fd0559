#include "core/CommandTag.h"

#include "core/TagClipboard.h"
#include "core/UndoHistory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Mcdi.h"
#include "tags/Ufid.h"

#include "EditingFixture.h"

#include <functional>
#include <string>
#include <vector>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;

// What a whole-tag command may change of a file, and undo must bring back.
struct TagsSnapshot {
    std::vector<std::string> items;
    bool operator==(const TagsSnapshot& o) const { return items == o.items; }
};

void PrintTo(const TagsSnapshot& s, std::ostream* os)
{
    for (const std::string& item : s.items)
        *os << item << "|";
}

class CommandTagTest : public EditingTest {
protected:
    // Both sides filled differently per file: an ID3v2.3 tag with texts, a
    // picture, an identifier, a CD table of contents and an audio length; a
    // Lyrics3 v2 block and an ID3v1.1 block at the end.
    fixture::Bytes richFile(int i)
    {
        const std::string n = std::to_string(i);
        fixture::Id3v2Spec tag;
        tag.frames = {textFrame("TIT2", "v2 title " + n),
                      textFrame("TPE1", "v2 artist " + n),
                      textFrame("TLEN", std::to_string(1000 + i)),
                      fixture::apicFrame("image/png", 3, "cover " + n, fixture::Bytes(40, std::uint8_t(i + 1))),
                      fixture::ufidFrame("owner" + n, fixture::Bytes(8, std::uint8_t(0x40 + i))),
                      fixture::rawFrame("MCDI", fixture::encodeText(1, std::to_string(i + 1) + "+96+3A5F+7A12", false))};
        tag.padding = 64;
        fixture::Id3v1Spec v1;
        v1.title = "v1 title " + n;
        v1.artist = "v1 artist " + n;
        v1.year = "199" + n;
        v1.track = std::uint8_t(i + 1);
        return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                fixture::lyrics3v2({{"IND", "10"}, {"LYR", "lyric " + n}}), fixture::id3v1(v1)});
    }
    // Only an ID3v1 block, without the fields synchronisation would fill.
    fixture::Bytes v1Only()
    {
        fixture::Id3v1Spec v1;
        v1.title = "lone title";
        v1.album = "lone album";
        return fixture::concat({fixture::mpegFrames(fixture::FrameSpec{}, 4), fixture::id3v1(v1)});
    }

    void putFiles()
    {
        names = {"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
        originals = {richFile(0), richFile(1), richFile(2), v1Only()};
        for (std::size_t i = 0; i < names.size(); ++i)
            put(names[i], originals[i]);
    }
    std::vector<fixture::Bytes> disk()
    {
        std::vector<fixture::Bytes> bytes;
        for (const std::string& name : names)
            bytes.push_back(fixture::readFile(dir.path(name)));
        return bytes;
    }
    void saveAll()
    {
        for (int f = 0; f < FilesCollection::Instance()->count(); ++f)
            ASSERT_TRUE(changer->save(f)) << f;
    }

    static std::string text(const wxString& s) { return s.utf8_string(); }
    TagsSnapshot snapshot(const MP3File& m)
    {
        TagsSnapshot s;
        for (int c = Code::Title; c <= Code::Art; ++c)
            s.items.push_back("v1:" + text(m.getFieldOfTag(c, Id3v1Tag)));
        for (int c = Code::Title; c <= Code::PaymentWebPage; ++c)
            s.items.push_back("v2:" + text(m.getFieldOfTag(c, Id3v2Tag)));
        const Id3v2TagView& view = m.id3v2().view();
        for (const Cover& cover : view.covers())
            s.items.push_back("cover:" + text(cover.description()));
        for (const auto& [owner, ufid] : view.ufids())
            s.items.push_back("ufid:" + text(owner) + ":" + std::to_string(ufid ? ufid->bytes().size() : 0));
        for (std::uint32_t v : view.mcdi()->values())
            s.items.push_back("mcdi:" + std::to_string(v));
        s.items.push_back("lyrics3:" + text(m.id3v1().lyrics3().lyric().text()));
        s.items.push_back(std::string("exists:") + (m.id3v1().exists() ? "1" : "0") + (m.id3v2().exists() ? "1" : "0"));
        s.items.push_back(std::string("modified:") + (m.isModified() ? "1" : "0"));
        return s;
    }
    std::vector<TagsSnapshot> snapshots()
    {
        std::vector<TagsSnapshot> all;
        for (int f = 0; f < FilesCollection::Instance()->count(); ++f)
            all.push_back(snapshot(*file(f)));
        return all;
    }

    std::vector<std::string> names;
    std::vector<fixture::Bytes> originals;
    fixture::Bytes direct;
};

struct TagCase {
    const char* name;
    std::function<Command*(SelFnums*)> make;
};

// Every whole-tag command in every tag mode: after execute, undo gives every
// file its tags and modified flag back, and once saved its bytes; redo gives
// the first result again, and once saved the bytes the first run saved.
TEST_F(CommandTagTest, EveryCommandUndoesAndRedoesToTheByte)
{
    const std::vector<TagCase> cases = {
        {"cut", [](SelFnums* s) { return new CommandTagCut(s); }},
        {"paste", [](SelFnums* s) { return new CommandTagPaste(s); }},
        {"delete both", [](SelFnums* s) { return new CommandTagDelete(s, GeneralTag); }},
        {"delete ID3v1", [](SelFnums* s) { return new CommandTagDelete(s, Id3v1Tag); }},
        {"delete ID3v2", [](SelFnums* s) { return new CommandTagDelete(s, Id3v2Tag); }},
        {"sync 1 to 2", [](SelFnums* s) { return new CommandTagSync(s, SyncId3v1ToId3v2, true); }},
        {"sync 1 to 2 over", [](SelFnums* s) { return new CommandTagSync(s, SyncId3v1ToId3v2, false); }},
        {"sync 2 to 1", [](SelFnums* s) { return new CommandTagSync(s, SyncId3v2ToId3v1, false); }},
        {"sync both", [](SelFnums* s) { return new CommandTagSync(s, SyncBothWays, true); }},
    };
    for (const TagCase& c : cases) {
        for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(int(mode)));
            auto run = [&](bool undoFirst) {
                resetSingletons();
                putFiles();
                load(mode);
                // The clipboard holds the first file's tags, as a copy puts them.
                TagClipboard::Instance()->copyTag(GeneralTag, *file(0));
                FnumSel sel{1, 2, 3};
                std::unique_ptr<Command> command(c.make(&sel));
                const auto before = snapshots();
                EXPECT_TRUE(command->execute());
                const auto after = snapshots();
                EXPECT_NE(after, before);
                if (undoFirst) {
                    command->undo();
                    EXPECT_EQ(snapshots(), before);
                    saveAll();
                    EXPECT_EQ(disk(), originals);
                    command->redo();
                    EXPECT_EQ(snapshots(), after);
                }
                saveAll();
                return disk();
            };
            const auto direct = run(false);
            EXPECT_NE(direct, originals);
            EXPECT_EQ(run(true), direct);
        }
    }
}

// The cut tags stay in the clipboard after an undo, and the file that was not
// modified before is not modified after it.
TEST_F(CommandTagTest, CutThenUndoLeavesTheFileAndKeepsTheClipboard)
{
    putFiles();
    load(GeneralTag);
    const TagsSnapshot before = snapshot(*file(1));
    FnumSel sel{1};
    CommandTagCut cut(&sel);
    ASSERT_TRUE(cut.execute());
    EXPECT_TRUE(file(1)->isModified());
    EXPECT_EQ(v2(1, Code::Title), "");
    EXPECT_EQ(v1(1, Code::Title), "");
    cut.undo();
    EXPECT_EQ(snapshot(*file(1)), before);
    MP3File* clipboard = TagClipboard::Instance();
    EXPECT_EQ(clipboard->getFieldOfTag(Code::Title, Id3v2Tag), "v2 title 1");
    EXPECT_EQ(clipboard->getFieldOfTag(Code::Title, Id3v1Tag), "v1 title 1");
    EXPECT_EQ(clipboard->id3v1().lyrics3().lyric().text(), "lyric 1");
    // The CD table of contents was emptied in the file, not in the copies.
    EXPECT_EQ(clipboard->id3v2().view().mcdi()->values(), file(1)->id3v2().view().mcdi()->values());
    EXPECT_FALSE(clipboard->id3v2().view().mcdi()->empty());
}

// A paste gives the values, pictures and lyrics, while every target keeps its
// own audio length, identifiers and CD table of contents, on disk too.
TEST_F(CommandTagTest, PasteKeepsEachFilesOwnIdentity)
{
    putFiles();
    load(GeneralTag);
    std::vector<std::vector<std::uint32_t>> mcdis;
    std::vector<wxString> lengths;
    for (int f = 0; f < 4; ++f) {
        mcdis.push_back(file(f)->id3v2().view().mcdi()->values());
        lengths.push_back(v2(f, Code::AudioLength));
    }
    TagClipboard::Instance()->copyTag(GeneralTag, *file(0));
    FnumSel sel{1, 2, 3};
    CommandTagPaste paste(&sel);
    ASSERT_TRUE(paste.execute());
    saveAll();

    resetSingletons();
    load(GeneralTag);
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(v2(f, Code::Title), "v2 title 0");
        EXPECT_EQ(v1(f, Code::Title), "v1 title 0");
        EXPECT_EQ(v1(f, Code::Year), "1990");
        EXPECT_EQ(file(f)->id3v1().lyrics3().lyric().text(), "lyric 0");
        const Id3v2TagView& view = file(f)->id3v2().view();
        ASSERT_EQ(view.covers().size(), 1u);
        EXPECT_EQ(view.covers()[0].description(), "cover 0");
        EXPECT_EQ(view.mcdi()->values(), mcdis[std::size_t(f)]);
        EXPECT_EQ(v2(f, Code::AudioLength), lengths[std::size_t(f)]);
    }
    for (int f = 1; f <= 2; ++f) {
        const Id3v2TagView& view = file(f)->id3v2().view();
        EXPECT_EQ(v2(f, Code::AudioLength), wxString::Format("%d", 1000 + f));
        ASSERT_EQ(view.ufids().size(), 1u);
        EXPECT_EQ(view.ufids().begin()->first, wxString::Format("owner%d", f));
    }
    // The file without an ID3v2 tag had none of these and gets none; its
    // audio length is its own, measured at load.
    EXPECT_TRUE(file(3)->id3v2().view().ufids().empty());
    EXPECT_TRUE(file(3)->id3v2().view().mcdi()->empty());
}

// What a paste put in is what its redo puts in again, whatever the clipboard
// holds by then; undo never touches the clipboard.
TEST_F(CommandTagTest, PasteRedoesWhatItFirstPasted)
{
    putFiles();
    load(Id3v2Tag);
    TagClipboard::Instance()->copyTag(GeneralTag, *file(0));
    FnumSel sel{1, 2, 3};
    CommandTagPaste paste(&sel);
    ASSERT_TRUE(paste.execute());
    TagClipboard::Instance()->copyTag(GeneralTag, *file(1)); // now holds the paste's result
    TagClipboard::Instance()->id3v2().setField(Code::Title, "changed");
    paste.undo();
    EXPECT_EQ(v2(1, Code::Title), "v2 title 1");
    EXPECT_EQ(TagClipboard::Instance()->getFieldOfTag(Code::Title, Id3v2Tag), "changed");
    paste.redo();
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(v2(f, Code::Title), "v2 title 0") << f;
    EXPECT_GE(paste.memSize(), 16 + paste.pasted().memSize() + paste.state()->memSize());
    EXPECT_EQ(paste.memSize(), 16 + paste.pasted().memSize() + paste.state()->memSize());
}

// Deleting one tag and undoing touches only that tag; a file modified before
// stays modified after the undo.
TEST_F(CommandTagTest, DeleteOneTagLeavesTheOther)
{
    putFiles();
    load(GeneralTag);
    changer->writeValue(2, Code::Album, "edited", Id3v2Tag, FilesChanger::Expansion::Pattern);
    const TagsSnapshot b1 = snapshot(*file(1));
    const TagsSnapshot b2 = snapshot(*file(2));
    FnumSel sel{1, 2};
    CommandTagDelete del(&sel, Id3v2Tag);
    ASSERT_TRUE(del.execute());
    EXPECT_FALSE(file(1)->id3v2().exists());
    EXPECT_EQ(v2(1, Code::Title), "");
    EXPECT_EQ(v1(1, Code::Title), "v1 title 1");
    EXPECT_EQ(file(1)->id3v1().lyrics3().lyric().text(), "lyric 1");
    del.undo();
    EXPECT_EQ(snapshot(*file(1)), b1);
    EXPECT_EQ(snapshot(*file(2)), b2);
    EXPECT_TRUE(file(2)->isModified());
}

// Synchronising ID3v2 to ID3v1 and undoing gives the ID3v1 side back with its
// Lyrics3 block; both ways gives both tags back.
TEST_F(CommandTagTest, SyncUndoRestoresTheSidesItWrote)
{
    putFiles();
    load(GeneralTag);
    for (TagSyncWay way : {SyncId3v2ToId3v1, SyncBothWays}) {
        SCOPED_TRACE(int(way));
        const auto before = snapshots();
        FnumSel sel{0, 3};
        CommandTagSync sync(&sel, way, false);
        ASSERT_TRUE(sync.execute());
        if (way == SyncId3v2ToId3v1)
            EXPECT_EQ(v1(0, Code::Title), "v2 title 0");
        else
            EXPECT_EQ(v2(3, Code::Album), "lone album");
        sync.undo();
        EXPECT_EQ(snapshots(), before);
        EXPECT_EQ(file(0)->id3v1().lyrics3().lyric().text(), "lyric 0");
        EXPECT_EQ(sync.memSize(), 21 + sync.state()->memSize());
    }
}

// Frames the editor does not show (private data, an object, synchronised
// lyrics, an unknown identifier) go with the ID3v2 tag that a command removes
// and come back with its undo. The file was modified before, so the saves
// run: the first finds the tag as it was and leaves every byte; redo then
// saves what a direct run saves.
TEST_F(CommandTagTest, UndoBringsBackFramesTheEditorDoesNotShow)
{
    fixture::Id3v2Spec tag;
    tag.frames = {textFrame("TIT2", "kept title"),
                  fixture::rawFrame("PRIV", fixture::concat({fixture::bytes("owner.example"), fixture::Bytes{0, 1, 2, 3}})),
                  fixture::rawFrame("GEOB", fixture::concat({fixture::Bytes{0}, fixture::bytes("text/plain"), fixture::Bytes{0},
                                                             fixture::bytes("a.txt"), fixture::Bytes{0}, fixture::bytes("d"),
                                                             fixture::Bytes{0}, fixture::bytes("object")})),
                  fixture::rawFrame("SYLT", fixture::concat({fixture::Bytes{0}, fixture::bytes("eng"), fixture::Bytes{2, 1, 0},
                                                             fixture::bytes("la"), fixture::Bytes{0, 0, 0, 0, 10}})),
                  fixture::rawFrame("XQZW", fixture::Bytes{9, 8, 7}),
                  textFrame("TALB", "kept album")};
    tag.padding = 32;
    fixture::Id3v1Spec v1;
    v1.title = "v1 title";
    const fixture::Bytes original =
        fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4), fixture::id3v1(v1)});

    const std::vector<TagCase> cases = {
        {"delete ID3v2", [](SelFnums* s) { return new CommandTagDelete(s, Id3v2Tag); }},
        {"delete both", [](SelFnums* s) { return new CommandTagDelete(s, GeneralTag); }},
        {"cut", [](SelFnums* s) { return new CommandTagCut(s); }},
    };
    for (const TagCase& c : cases) {
        for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(int(mode)));
            auto run = [&](bool undoFirst, bool saveBetween) {
                resetSingletons();
                names = {"a.mp3"};
                put(names[0], original);
                load(mode);
                changer->writeValue(0, Code::Title, "kept title", Id3v2Tag, FilesChanger::Expansion::Pattern);
                ASSERT_TRUE(file(0)->isModified());
                FnumSel sel{0};
                std::unique_ptr<Command> command(c.make(&sel));
                EXPECT_TRUE(command->execute());
                if (undoFirst) {
                    if (saveBetween)
                        saveAll();
                    command->undo();
                    saveAll();
                    if (!saveBetween) {
                        EXPECT_EQ(disk()[0], original);
                    } else {
                        // Written anew, so not to the byte: every frame is back, and the
                        // audio length measured at load joins them.
                        resetSingletons();
                        load(Id3v2Tag);
                        std::vector<wxString> ids;
                        for (const auto& frame : file(0)->id3v2().rawView().frames())
                            ids.push_back(frame->id());
                        EXPECT_EQ(ids, (std::vector<wxString>{"TIT2", "PRIV", "GEOB", "SYLT", "XQZW", "TALB", "TLEN"}));
                        EXPECT_EQ(file(0)->id3v2().rawView().frames()[4]->rawData(), (fixture::Bytes{9, 8, 7}));
                        return;
                    }
                    command->redo();
                }
                saveAll();
                direct = disk()[0];
            };
            run(false, false);
            const fixture::Bytes once = direct;
            run(true, false);
            EXPECT_EQ(direct, once);
            run(true, true);
        }
    }
}

// Pasting into a file without an ID3v1 side gives it one, which then counts as
// there: a General mode edit goes to both tags, and the saved side holds it.
TEST_F(CommandTagTest, PastedSideTakesLaterGeneralEdits)
{
    names = {"a.mp3", "b.mp3"};
    put(names[0], richFile(0));
    put(names[1], fixture::mpegFrames(fixture::FrameSpec{}, 4));
    load(GeneralTag);
    ASSERT_FALSE(file(1)->id3v1().exists());
    TagClipboard::Instance()->copyTag(GeneralTag, *file(0));
    FnumSel sel{1};
    CommandTagPaste paste(&sel);
    ASSERT_TRUE(paste.execute());
    EXPECT_TRUE(file(1)->id3v1().exists());
    EXPECT_TRUE(file(1)->id3v2().exists());
    changer->writeValue(1, Code::Title, "edited", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(v1(1, Code::Title), "edited");
    EXPECT_EQ(v2(1, Code::Title), "edited");
    saveAll();

    resetSingletons();
    load(GeneralTag);
    EXPECT_EQ(v1(1, Code::Title), "edited");
    EXPECT_EQ(v1(1, Code::Artist), "v1 artist 0");
    EXPECT_EQ(v2(1, Code::Title), "edited");
}

} // namespace
