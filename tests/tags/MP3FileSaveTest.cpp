#include "tags/MP3File.h"

#include "tags/FileFaults.h"
#include "tags/Id3v2TagParser.h"

#include "Id3v2TestSupport.h"
#include "MP3FileTestSupport.h"
#include "LogCapture.h"
#include "ScopedTmpfs.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace fixture;
using namespace mp3test;
using id3test::B;

namespace {

class MP3FileSaveTest : public MP3FileFolderTest {
protected:
    wxLogNull quiet; // failed saves report to the log
};

// Logging on again for a scope of a test that reads the messages.
class LogOn {
public:
    LogOn() : m_was(wxLog::EnableLogging(true)) {}
    ~LogOn() { wxLog::EnableLogging(m_was); }

private:
    bool m_was;
};

TEST_F(MP3FileSaveTest, SaveWritesId3v23AudioLyrics3AndId3v11)
{
    const Bytes music = audio();
    const std::string path = put(concat({id3v2Tag(v2Spec(4)), music, id3v1(v1Spec())}));
    auto file = load(path);
    const wxString title = "A title that is longer than the thirty bytes of ID3v1";
    file->setField(MP3FieldCode::Title, title);
    ASSERT_TRUE(file->save());
    EXPECT_FALSE(file->isModified());

    const Bytes saved = readFile(path);
    EXPECT_EQ(file->getField(MP3FieldCode::FileSize), wxString::Format("%zu", saved.size()));
    ASSERT_EQ(std::string(saved.begin(), saved.begin() + 5), std::string("ID3\x03\x00", 5));
    const std::uint32_t extent = tagExtent(saved);
    // Grown: the new tag has 1024 bytes of padding behind its frames.
    EXPECT_TRUE(std::all_of(saved.begin() + extent - 1024, saved.begin() + extent, [](auto b) { return b == 0; }));
    EXPECT_NE(saved[extent - 1025], 0);
    ASSERT_GE(saved.size(), extent + music.size() + 128);
    EXPECT_EQ(hashBytes(Bytes(saved.begin() + extent, saved.begin() + extent + music.size())), hashBytes(music));
    const Bytes tail(saved.begin() + extent + music.size(), saved.end());
    EXPECT_EQ(std::string(tail.begin(), tail.begin() + 11), "LYRICSBEGIN");
    EXPECT_EQ(std::string(tail.end() - 137, tail.end() - 128), "LYRICS200");
    EXPECT_EQ(std::string(tail.end() - 128, tail.end() - 125), "TAG");
    EXPECT_EQ(tail[tail.size() - 3], 0); // ID3v1.1: zero, then the track
    EXPECT_EQ(tail[tail.size() - 2], 4);

    auto back = load(path);
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), title);
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), title);
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Composer, Id3v2Tag), "V2 Composer");
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Track, Id3v2Tag), "3/12");
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Track, Id3v1Tag), "4");
    EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::AudioLength, Id3v2Tag), back->getField(MP3FieldCode::Duration));
}

TEST_F(MP3FileSaveTest, ASecondSaveChangesNothing)
{
    const std::string path = put(concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())}));
    auto file = load(path);
    file->setField(MP3FieldCode::Album, "New Album");
    ASSERT_TRUE(file->save());
    const Bytes once = readFile(path);

    file->setField(MP3FieldCode::Album, "New Album");
    ASSERT_TRUE(file->save());
    EXPECT_EQ(readFile(path), once);

    auto again = load(path);
    again->setField(MP3FieldCode::Album, "New Album");
    ASSERT_TRUE(again->save());
    EXPECT_EQ(readFile(path), once);

    // Unmodified: nothing is even opened.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(again->save());
}

TEST_F(MP3FileSaveTest, ATagWhoseValuesDidNotChangeIsLeftAsItIs)
{
    const Bytes music = audio();
    const Bytes v24 = id3v2Tag(v2Spec(4));
    {
        SCOPED_TRACE("ID3v1 edit beside an ID3v2.4 tag");
        const std::string path = put(concat({v24, music, id3v1(v1Spec())}));
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Title, "Only v1", Id3v1Tag);
        ASSERT_TRUE(file->save());
        const Bytes saved = readFile(path);
        EXPECT_TRUE(std::equal(v24.begin(), v24.end(), saved.begin()));
        EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "Only v1");
    }
    {
        SCOPED_TRACE("no ID3v2 tag: the derived audio length is not written");
        const std::string path = put(concat({music, id3v1(v1Spec())}));
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Artist, "Only v1", Id3v1Tag);
        ASSERT_TRUE(file->save());
        EXPECT_EQ(tagExtent(readFile(path)), 0u);
    }
    {
        SCOPED_TRACE("ID3v2 edit beside an ID3v1 block");
        const Bytes tail = concat({lyrics3v1("old style lyrics"), id3v1(v1Spec())});
        const std::string path = put(concat({v24, music, tail}));
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Bpm, "120", Id3v2Tag);
        ASSERT_TRUE(file->save());
        const Bytes saved = readFile(path);
        EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), saved.rbegin()));
        EXPECT_EQ(saved[3], 3);
    }
}

// Whether a save writes the ID3v2 tag depends on its values alone: edits that
// are undone before the save leave an ID3v2.4 tag as it is, and an edit that
// stays rewrites it, as ID3v2.3.
TEST_F(MP3FileSaveTest, AnId3v2EditUndoneBeforeTheSaveLeavesTheTagAsItIs)
{
    const Bytes v24 = id3v2Tag(v2Spec(4));
    struct Case {
        const char* name;
        std::function<void(MP3File&)> edit;
        bool written;
    };
    const std::vector<Case> cases = {
        {"nothing", [](MP3File&) {}, false},
        {"a title set and set back",
         [](MP3File& f) {
             f.setFieldOfTag(MP3FieldCode::Title, "Other", Id3v2Tag);
             f.setFieldOfTag(MP3FieldCode::Title, "V2 Title", Id3v2Tag);
         },
         false},
        {"a new field emptied again",
         [](MP3File& f) {
             f.setFieldOfTag(MP3FieldCode::Bpm, "120", Id3v2Tag);
             f.setFieldOfTag(MP3FieldCode::Bpm, wxString(), Id3v2Tag);
         },
         false},
        {"a title changed", [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Title, "Other", Id3v2Tag); }, true},
        {"a field emptied", [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Composer, wxString(), Id3v2Tag); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(concat({v24, audio(), id3v1(v1Spec())}));
        auto file = load(path);
        c.edit(*file);
        file->setFieldOfTag(MP3FieldCode::Title, "Only v1", Id3v1Tag);
        ASSERT_TRUE(file->save());
        const Bytes saved = readFile(path);
        EXPECT_EQ(std::equal(v24.begin(), v24.end(), saved.begin()), !c.written);
        EXPECT_EQ(saved[3], c.written ? 3 : 4);
        auto back = load(path);
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "Only v1");
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), file->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag));
    }
}

// A zero inside a text (a frame whose size took in the bytes of the next one,
// an ID3v2.3 writer that separated values by zeros) would end the value for
// every other reader, but a value the user left as it was keeps its bytes, in
// UTF-16 as in ISO-8859-1: what was saved is what reloads, and a second save
// changes nothing.
TEST_F(MP3FileSaveTest, AZeroInsideAnUnchangedTextIsSavedAsItWasInEveryEncoding)
{
    struct Row {
        const char* name;
        Id3v2Frame frame;
        MP3FieldCode code;
    };
    const Bytes utf16 = B("\x01\xFF\xFE" "A\0r\0t\0\0\0T\0A\0L\0B\0");
    const Row rows[] = {
        {"ISO-8859-1 text", rawFrame("TPE1", B("\0Art\0TALB")), MP3FieldCode::Artist},
        {"UTF-16 text", rawFrame("TPE1", utf16), MP3FieldCode::Artist},
        {"UTF-16 comment", rawFrame("COMM", B("\x01" "eng\xFF\xFE\0\0\xFF\xFE" "A\0\0\0B\0")), MP3FieldCode::Comment},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Id3v2Spec spec;
        spec.frames = {textFrame("TIT2", "Title"), row.frame};
        const std::string path = put(concat({id3v2Tag(spec), audio()}));
        auto file = load(path);
        const wxString loaded = file->getFieldOfTag(row.code, Id3v2Tag);
        ASSERT_NE(loaded.Find(wxUniChar(0)), wxNOT_FOUND);
        file->setFieldOfTag(MP3FieldCode::Title, "Edited", Id3v2Tag);
        ASSERT_TRUE(file->save());
        const Bytes once = readFile(path);

        auto back = load(path);
        EXPECT_EQ(back->getFieldOfTag(row.code, Id3v2Tag), loaded);
        back->setFieldOfTag(MP3FieldCode::Title, "Edited", Id3v2Tag);
        back->setModified(true);
        ASSERT_TRUE(back->save());
        EXPECT_EQ(readFile(path), once);
    }
}

// On the ID3v1 side too, in the ID3v1 block and in the Lyrics3 fields that
// hold the long form of a value.
TEST_F(MP3FileSaveTest, AZeroInsideAnId3v1ValueIsSavedAsASpace)
{
    const wxString zero(wxUniChar(0));
    struct Row {
        const char* name;
        wxString value;
    };
    const Row rows[] = {
        {"short", "Al" + zero + "bum"},
        {"long: the Lyrics3 block holds it", "Album/REPLAYGAIN_TRACK_GAIN" + zero + "-6.5 dB and more"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = put(concat({audio(), id3v1(v1Spec())}));
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Album, row.value, Id3v1Tag);
        ASSERT_TRUE(file->save());
        wxString expected = row.value;
        expected.Replace(zero, " ");
        EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Album, Id3v1Tag), expected);
    }
}

// A file shorter than an ID3v1 block simply has none: the save appends one.
// (An ID3v2 tag needs a file of 10 bytes at least, an ID3v1 block does not.)
// A file of bytes that hold neither audio nor a tag is no MP3 file, and gets
// nothing.
TEST_F(MP3FileSaveTest, AFileShorterThanAnId3v1BlockGetsOne)
{
    Id3v2Spec empty;
    struct Row {
        const char* name;
        Bytes file;
        bool id3v2; // the edit sets the ID3v2 side too
        bool mp3 = true;
    };
    const Row rows[] = {
        {"empty file", {}, false, false},
        {"a few bytes", junk(9), false, false},
        {"10 bytes", junk(10), true, false},
        {"127 bytes", junk(127), true, false},
        {"an empty ID3v2 tag and a little audio", concat({id3v2Tag(empty), junk(60)}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = put(row.file);
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Title, "Short", Id3v1Tag);
        if (row.id3v2)
            file->setFieldOfTag(MP3FieldCode::Artist, "Tagged", Id3v2Tag);
        EXPECT_EQ(file->save(), row.mp3);
        if (!row.mp3) {
            EXPECT_EQ(readFile(path), row.file);
            continue;
        }

        const Bytes saved = readFile(path);
        if (saved.size() < row.file.size() + 128) {
            ADD_FAILURE() << "no ID3v1 block appended: " << saved.size() << " bytes";
            continue;
        }
        EXPECT_EQ(std::string(saved.end() - 128, saved.end() - 125), "TAG");
        const std::uint32_t tag = tagExtent(saved);
        EXPECT_TRUE(std::equal(row.file.begin() + tagExtent(row.file), row.file.end(), saved.begin() + tag));
        auto back = load(path);
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "Short");
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Artist, Id3v2Tag), row.id3v2 ? "Tagged" : "");
    }

    // A block appended to the start of an ID3v2 header would complete that
    // header and lie inside the tag it declares: refused, the file unchanged.
    const Bytes cut = B("ID3\x03\0\0");
    const std::string path = put(cut);
    auto file = load(path);
    file->setFieldOfTag(MP3FieldCode::Title, "Short", Id3v1Tag);
    EXPECT_FALSE(file->save());
    EXPECT_EQ(readFile(path), cut);
}

TEST_F(MP3FileSaveTest, RenameFollowsTheFileNameField)
{
    const Bytes data = concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())});
    struct Case {
        const char* name;
        const char* newName;
        bool otherFileThere; // a different file already has the new name
        bool hardLink;       // the new name is another link to the same file
        bool renamed;
    };
    const Case cases[] = {
        {"new name", "b.mp3", false, false, true},
        {"letter case only", "A.MP3", false, false, true},
        {"existing other file", "b.mp3", true, false, false},
        {"same file under the new name", "b.mp3", false, true, true},
        {"a path, not a name", "sub/b.mp3", false, false, false},
        {"parent folder", "..", false, false, false},
        {"empty", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string path = folder.path("a.mp3");
        writeFile(path, data);
        const std::string target = folder.path(c.newName);
        const Bytes other = {1, 2, 3};
        if (c.otherFileThere)
            writeFile(target, other);
        if (c.hardLink) {
            ASSERT_EQ(::link(path.c_str(), target.c_str()), 0);
        }
        ASSERT_TRUE(wxFileName::Mkdir(folder.path("sub")));

        MP3File file;
        ASSERT_TRUE(file.load(path));
        file.setField(MP3FieldCode::Filename, c.newName);
        EXPECT_EQ(file.save(), c.renamed);
        if (c.renamed) {
            EXPECT_FALSE(file.isModified());
            EXPECT_EQ(file.fullPath(), wxString(target));
            EXPECT_EQ(readFile(target), data);
            EXPECT_EQ(file.getField(MP3FieldCode::Filename), c.newName);
        } else {
            EXPECT_TRUE(file.isModified());
            EXPECT_EQ(file.getField(MP3FieldCode::Filename), "a.mp3");
            EXPECT_EQ(file.fullPath(), wxString(path));
            EXPECT_EQ(readFile(path), data);
            if (c.otherFileThere) {
                EXPECT_EQ(readFile(target), other);
            }
        }
    }
}

TEST_F(MP3FileSaveTest, AVanishedFileOrAnUnreadableTagFailsTheSave)
{
    {
        SCOPED_TRACE("vanished");
        const std::string path = put(concat({audio(), id3v1(v1Spec())}));
        auto file = load(path);
        file->setField(MP3FieldCode::Title, "x");
        ASSERT_EQ(::unlink(path.c_str()), 0);
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
    }
    {
        SCOPED_TRACE("ID3v2 tag of an unknown version");
        Bytes head = id3v2Tag(v2Spec(3));
        head[3] = 5;
        const std::string path = put(concat({head, audio()}), "b.mp3");
        auto file = load(path);
        file->setField(MP3FieldCode::Title, "x");
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
        EXPECT_TRUE(std::equal(head.begin(), head.end(), readFile(path).begin()));
    }
}

// A save that says it is done has put the value in the file, whatever the file
// was cut to; one that fails leaves the file modified. Files cut inside the
// ID3v2 tag cannot take ID3v2 values nor a block at their end, so some saves
// fail, but none may claim success for a value it did not write.
TEST_F(MP3FileSaveTest, ASaveOfAFileCutAnywhereIsDoneOrReportedAsFailed)
{
    Id3v2Spec head = v2Spec(4);
    head.frames.push_back(apicFrame("image/jpeg", 3, "cover", repeat(0x55, 300)));
    const Bytes whole = concat({id3v2Tag(head), audio(10), apev2({{"Title", "ape"}}, true),
                                lyrics3v2({{"IND", "00"}, {"LYR", "words"}, {"ETT", "A long ID3v1 title"}}),
                                id3v1(v1Spec())});
    int done = 0;
    for (std::size_t length = 0; length <= whole.size();
         length += (length < 200 || length + 700 > whole.size()) ? 1 : 13) {
        for (int mode = GeneralTag; mode <= Id3v2Tag; ++mode) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", mode " << mode);
            const std::string path = put(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
            MP3File file{TagMode(mode)};
            ASSERT_TRUE(file.load(path));
            file.setField(MP3FieldCode::Title, "New");
            if (!file.save()) {
                EXPECT_TRUE(file.isModified());
                continue;
            }
            ++done;
            EXPECT_FALSE(file.isModified());
            MP3File back{TagMode(mode)};
            ASSERT_TRUE(back.load(path));
            EXPECT_EQ(back.getField(MP3FieldCode::Title), "New");
        }
    }
    EXPECT_GT(done, 0);
}

TEST_F(MP3FileSaveTest, AReadOnlyOrFullFileSystemFailsTheSave)
{
    const std::string mountPoint = dir.path("mnt");
    ASSERT_TRUE(wxFileName::Mkdir(mountPoint));
    const Bytes data = concat({id3v2Tag(v2Spec(3)), audio(200), id3v1(v1Spec())}); // about 84 KB
    {
        ScopedTmpfs scratch(mountPoint, "size=1m");
        if (!scratch.mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
        const std::string path = mountPoint + "/ro.mp3";
        writeFile(path, data);
        auto file = load(path);
        file->setField(MP3FieldCode::Title, "x");
        ASSERT_TRUE(scratch.makeReadOnly());
        LogOn on;
        testutil::LogCapture log;
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(log.has("'" + wxString(path) +
                            "' : the file cannot be opened for writing (Read-only file system)."));
        EXPECT_TRUE(file->isModified());
        EXPECT_EQ(readFile(path), data);
    }
    {
        ScopedTmpfs scratch(mountPoint, "size=128k");
        ASSERT_TRUE(scratch.mounted());
        const std::string path = mountPoint + "/full.mp3";
        writeFile(path, data);
        auto file = load(path);
        // A picture the tag has no room for: the file must grow past the limit.
        const Bytes big = junk(60000);
        file->id3v2().addCover(Cover::FromPictureData(big.data(), big.size(), "image/jpeg"));
        file->setModified(true);
        LogOn on;
        testutil::LogCapture log;
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
        EXPECT_EQ(readFile(path), data);
        EXPECT_TRUE(log.has("'" + wxString(path) + "' : the tags could not be written (No space left on device)."));
    }
    {
        // A file that vanished since it was loaded.
        const std::string path = dir.path("gone.mp3");
        writeFile(path, data);
        auto file = load(path);
        file->setField(MP3FieldCode::Title, "x");
        ASSERT_EQ(::unlink(path.c_str()), 0);
        LogOn on;
        testutil::LogCapture log;
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
        EXPECT_TRUE(log.has("'" + wxString(path) +
                            "' : the file cannot be opened for writing (No such file or directory)."));
    }
}

} // namespace

namespace {

bool contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Zero bytes inside a text that the user did not touch: a save of another
// field writes the frame back with its own bytes, not with the zeros turned
// into something else or dropped.
TEST_F(MP3FileSaveTest, AFrameTheUserDidNotChangeKeepsItsBytes)
{
    struct Case {
        const char* name;
        Id3v2Frame frame;
        std::vector<Id3v2Frame> before = {}; // frames in front of it
    };
    const Case cases[] = {
        {"TLEN with zeros inside", textFrame("TLEN", std::string("3\0\0\x02", 4))},
        {"TIT3 with zeros inside, UTF-16", textFrame("TIT3", std::string("a\0\0b", 4), 1)},
        {"COMM whose text starts with two zeros", commFrame("eng", "", std::string("\0\0words", 7))},
        {"COMM whose text starts with two zeros, UTF-16", commFrame("eng", "", std::string("\0\0words", 7), 1)},
        // The last comment without description is the one shown: empty.
        {"a second COMM of zeros only",
         commFrame("eng", "", std::string("\0\0\0", 3)),
         {commFrame("eng", "", "First comment", 1)}},
        {"a second COMM of zeros only, UTF-16",
         commFrame("deu", "", std::string("\0\0\0\0", 4), 1),
         {commFrame("eng", "", "First comment", 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Spec spec = v2Spec(3);
        spec.frames.insert(spec.frames.end(), c.before.begin(), c.before.end());
        spec.frames.push_back(c.frame);
        spec.padding = 512;
        const std::string path = put(concat({id3v2Tag(spec), audio(3)}));
        auto file = load(path);
        const wxString before = file->getFieldOfTag(MP3FieldCode::Comment, Id3v2Tag);
        file->setFieldOfTag(MP3FieldCode::Title, "Another title", Id3v2Tag);
        ASSERT_TRUE(file->save());
        EXPECT_TRUE(contains(readFile(path), frameBytes(3, c.frame)));
        for (const Id3v2Frame& other : c.before)
            EXPECT_TRUE(contains(readFile(path), frameBytes(3, other)));
        EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Comment, Id3v2Tag), before);
    }
}

} // namespace

namespace {

// Audio whose last bytes read like a Lyrics3 block or an ID3v1 block: once the
// side behind them changes (its Lyrics3 block dropped, the whole side
// removed), they are in the place where a load looks for those blocks. A save
// leaves them audio: the next load shows no block made of them, and the save
// after it does not write over them.
TEST_F(MP3FileSaveTest, AudioThatEndsLikeABlockStaysAudio)
{
    const std::string longTitle = "A title longer than the thirty bytes of ID3v1";
    struct Case {
        const char* name;
        Bytes audioEnd; // the last bytes of the audio
        Bytes side;
        std::function<void(MP3File&)> edit;
    };
    const Case cases[] = {
        {"Lyrics3 v1 markers, Lyrics3 v2 block dropped",
         concat({bytes("LYRICSBEGIN"), junk(600), bytes("LYRICSEND")}),
         concat({lyrics3v2({{"IND", "00"}, {"ETT", longTitle}}), id3v1(v1Spec())}),
         [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Title, "Short", Id3v1Tag); }},
        {"Lyrics3 v1 markers, side removed",
         concat({bytes("LYRICSBEGIN"), junk(600), bytes("LYRICSEND")}),
         concat({lyrics3v2({{"IND", "00"}, {"ETT", longTitle}}), id3v1(v1Spec())}),
         [](MP3File& f) {
             f.chooseTag(Id3v1Tag)->removeTag();
             f.setModified(true);
         }},
        {"an ID3v1 block, side removed", id3v1(v1Spec()), id3v1(v1Spec()),
         [](MP3File& f) {
             f.chooseTag(Id3v1Tag)->removeTag();
             f.setModified(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes head = id3v2Tag(v2Spec(3));
        const Bytes music = concat({audio(5), c.audioEnd});
        const std::string path = put(concat({head, music, c.side}));
        auto file = load(path);
        ASSERT_EQ(file->id3v1().lyrics3().lyric().text(), "");
        c.edit(*file);
        ASSERT_TRUE(file->save());
        auto again = load(path);
        EXPECT_EQ(again->chooseTag(Id3v1Tag)->lyricsCount(), 0);
        EXPECT_EQ(again->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag) == "V1 Title", false);
        // The next save of the side, with a lyric.
        Lyric words;
        words.setText("Words");
        again->chooseTag(Id3v1Tag)->addLyric(words);
        again->setModified(true);
        ASSERT_TRUE(again->save());
        const Bytes saved = readFile(path);
        const Bytes kept(saved.begin() + std::ptrdiff_t(std::min(saved.size(), head.size())),
                         saved.begin() + std::ptrdiff_t(std::min(saved.size(), head.size() + music.size())));
        EXPECT_EQ(hashBytes(kept), hashBytes(music)) << "audio bytes were written over";
        EXPECT_EQ(load(path)->getLyric(Id3v1Tag, 0).text(), "Words");
    }
}

// The same audio, where its last bytes cannot be read: whether they would
// read as a block is not known, and the save fails with the read's error
// rather than guess. Nothing is written.
TEST_F(MP3FileSaveTest, AnUnreadableAudioEndFailsTheSave)
{
    const std::string longTitle = "A title longer than the thirty bytes of ID3v1";
    const Bytes markers = concat({bytes("LYRICSBEGIN"), junk(600), bytes("LYRICSEND")});
    const Bytes lyricsSide = concat({lyrics3v2({{"IND", "00"}, {"ETT", longTitle}}), id3v1(v1Spec())});
    auto shorter = [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Title, "Short", Id3v1Tag); };
    auto removed = [](MP3File& f) {
        f.chooseTag(Id3v1Tag)->removeTag();
        f.setModified(true);
    };
    struct Case {
        const char* name;
        Bytes audioEnd;
        Bytes side;
        std::function<void(MP3File&)> edit;
        // The unreadable bytes, counted back from the end of the audio.
        std::int64_t fromEnd, toEnd;
    };
    const Case cases[] = {
        {"a Lyrics3 end marker", markers, lyricsSide, shorter, 9, 0},
        {"in front of the marker, side removed", markers, lyricsSide, removed, 300, 290},
        {"an ID3v1 block's start, side removed", id3v1(v1Spec()), id3v1(v1Spec()), removed, 128, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes head = id3v2Tag(v2Spec(3));
        const Bytes music = concat({audio(5), c.audioEnd});
        const std::int64_t audioEnd = std::int64_t(head.size() + music.size());
        const Bytes before = concat({head, music, c.side});
        const std::string path = put(before);
        auto file = load(path);
        c.edit(*file);
        {
            LogOn on;
            testutil::LogCapture log;
            ReadFaultsScope unreadable(audioEnd - c.fromEnd, audioEnd - c.toEnd, EIO);
            EXPECT_FALSE(file->save());
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].Find(std::strerror(EIO)), wxNOT_FOUND) << log.errors[0];
        }
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(before)) << "nothing is written";
        EXPECT_TRUE(file->isModified());
        // Readable again, the bytes are what they are, and the save goes on.
        EXPECT_TRUE(file->save());
        EXPECT_EQ(load(path)->chooseTag(Id3v1Tag)->lyricsCount(), 0);
    }
}

} // namespace
