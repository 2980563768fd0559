#include "tags/FileBlocks.h"
#include "tags/MP3File.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace fixture;
using namespace mp3test;

namespace {

const FileBlocks::Kind AllKinds[] = {FileBlocks::Id3v2, FileBlocks::APEv2, FileBlocks::MusicMatch,
                                     FileBlocks::Lyrics3, FileBlocks::Id3v1};
const char* const KindNames[] = {"ID3v2", "APEv2", "MusicMatch", "Lyrics3", "ID3v1"};
const int NoBlock = -1;

// A part of a file in file order, and the block it must be found as (NoBlock:
// audio, or bytes that look like a block but must not be taken as one).
struct Part {
    int kind;
    Bytes bytes;
};

std::string field(const std::string& id, const std::string& data)
{
    char len[8];
    std::snprintf(len, sizeof len, "%05d", int(data.size()));
    return id + len + data;
}

Bytes withLe32At(Bytes data, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = std::uint8_t(value >> (8 * i));
    return data;
}

Bytes slice(const Bytes& data, std::size_t from, std::size_t to)
{
    return Bytes(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(to));
}

// A tag whose size field claims `claimed` bytes behind its header.
Bytes tagClaiming(std::uint32_t claimed, std::size_t padding = 64)
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = padding;
    spec.sizeOverride = claimed;
    return id3v2Tag(spec);
}

Bytes tagWithPadding(std::size_t padding)
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = padding;
    return id3v2Tag(spec);
}

// The tag's padding ends with the first `inside` bytes of block, the rest of
// which follows the tag.
std::pair<Bytes, Bytes> straddling(const Bytes& block, std::size_t inside)
{
    Bytes tag = tagWithPadding(200);
    std::copy(block.begin(), block.begin() + std::ptrdiff_t(inside), tag.end() - std::ptrdiff_t(inside));
    return {tag, slice(block, inside, block.size())};
}

using FileBlocksTest = MP3FileFolderTest;

} // namespace

// Each block is taken only where it lies wholly behind the ID3v2 tag's
// declared extent; bytes that look like a block there are audio or tag bytes.
TEST_F(FileBlocksTest, BlocksAreTakenOnlyBehindTheId3v2TagAndNeverOverlap)
{
    const Bytes tag = id3v2Tag(v2Spec(3));
    const Bytes music = audio(10);
    const Bytes lyrics = lyrics3v2({{"IND", "00"}, {"ETT", std::string(40, 'T')}});
    const Bytes v1 = id3v1(v1Spec());
    const Bytes ape = apev2({{"Title", "ape"}}, true);
    const Bytes mm = musicMatch(kMusicMatchCommonData, false);

    // An APEv2 tag whose size counts the audio and 100 bytes of the ID3v2 tag.
    const Bytes apeTooLong = withLe32At(ape, ape.size() - 32 + 12,
                                        std::uint32_t(ape.size() - 32 + music.size() + 100));
    // The end of a MusicMatch block, whose fixed size reaches into the tag.
    const Bytes mmTail = slice(mm, mm.size() - 300, mm.size());
    const auto v2Straddling = straddling(lyrics, 30);
    const auto v1Straddling = straddling(lyrics3v1("words"), 15);
    const Bytes tagAndAudio = concat({tag, music});

    const struct Case {
        const char* name;
        std::vector<Part> parts;
        // An ID3v1 block lies inside the ID3v2 tag's extent: no block of the
        // end, but shown, as other programs show it.
        bool id3v1Inside = false;
    } cases[] = {
        {"every kind of block",
         {{FileBlocks::Id3v2, tag}, {NoBlock, music}, {FileBlocks::APEv2, ape}, {FileBlocks::Lyrics3, lyrics},
          {FileBlocks::Id3v1, v1}}},
        {"MusicMatch", {{NoBlock, music}, {FileBlocks::MusicMatch, mm}, {FileBlocks::Lyrics3, lyrics},
                        {FileBlocks::Id3v1, v1}}},
        {"Lyrics3 without ID3v1", {{FileBlocks::Id3v2, tag}, {NoBlock, music}, {FileBlocks::Lyrics3, lyrics}}},
        {"APEv2 right behind the ID3v2 tag", {{FileBlocks::Id3v2, tag}, {FileBlocks::APEv2, ape}}},
        {"ID3v2 tag that covers the last 128 bytes",
         {{FileBlocks::Id3v2, tagClaiming(std::uint32_t(tag.size() - 10 + music.size() + v1.size()))},
          {NoBlock, music},
          {NoBlock, v1}},
         true},
        {"ID3v2 tag cut short before every end block",
         {{FileBlocks::Id3v2, tagClaiming(100000)}, {NoBlock, music}, {NoBlock, ape}, {NoBlock, lyrics},
          {NoBlock, v1}},
         true},
        {"LYRICSBEGIN of a version 2 block inside the ID3v2 tag",
         {{FileBlocks::Id3v2, v2Straddling.first}, {NoBlock, v2Straddling.second}, {FileBlocks::Id3v1, v1}}},
        {"LYRICSBEGIN of a version 1 block inside the ID3v2 tag",
         {{FileBlocks::Id3v2, v1Straddling.first}, {NoBlock, v1Straddling.second}, {FileBlocks::Id3v1, v1}}},
        {"APEv2 size reaching into the ID3v2 tag",
         {{FileBlocks::Id3v2, tag}, {NoBlock, music}, {NoBlock, apeTooLong}, {FileBlocks::Id3v1, v1}}},
        {"MusicMatch size reaching into the ID3v2 tag",
         {{FileBlocks::Id3v2, tagWithPadding(8000)}, {NoBlock, audio(1)}, {NoBlock, mmTail},
          {FileBlocks::Id3v1, v1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data;
        FileExtent expected[FileBlocks::KindCount];
        for (const Part& part : c.parts) {
            if (part.kind != NoBlock) {
                const wxFileOffset start = wxFileOffset(data.size());
                // The ID3v2 tag ends where its header says, in the file or not.
                const wxFileOffset end = part.kind == FileBlocks::Id3v2 ? wxFileOffset(tagExtent(part.bytes))
                                                                        : start + wxFileOffset(part.bytes.size());
                expected[part.kind] = FileExtent{start, end};
            }
            data.insert(data.end(), part.bytes.begin(), part.bytes.end());
        }
        auto file = load(put(data));
        const FileBlocks& blocks = file->blocks();
        for (FileBlocks::Kind kind : AllKinds) {
            SCOPED_TRACE(KindNames[kind]);
            EXPECT_EQ(blocks[kind].start, expected[kind].start);
            EXPECT_EQ(blocks[kind].end, expected[kind].end);
            for (FileBlocks::Kind other : AllKinds) {
                if (other != kind) {
                    EXPECT_FALSE(blocks[kind].overlaps(blocks[other])) << KindNames[other];
                }
            }
        }
        // What was not taken as a block gives no values, but for an ID3v1
        // block inside the ID3v2 tag.
        const bool id3v1Side =
            !expected[FileBlocks::Id3v1].empty() || !expected[FileBlocks::Lyrics3].empty() || c.id3v1Inside;
        EXPECT_EQ(file->id3v1().exists(), id3v1Side);
        EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag).empty(), !id3v1Side);
        EXPECT_EQ(file->id3v1().lyricsCount(), 0);
    }
}

// The audio byte count of the duration estimate leaves out every block, and
// only the blocks.
TEST_F(FileBlocksTest, TheEstimateCountsTheBytesBetweenTheBlocks)
{
    const Bytes music = audio(20);
    const Bytes ape = apev2({{"Comment", std::string(3000, 'c')}}, true);
    // A cut APEv2 size would count the ID3v2 tag twice.
    const Bytes apeTooLong = withLe32At(ape, ape.size() - 32 + 12, 1000000);
    auto estimate = [](std::size_t bytes) { return wxString::Format("%d", int((bytes * 8 + 127) / 128)); };
    struct Case {
        const char* name;
        Bytes data;
        std::size_t audioBytes;
    } cases[] = {
        {"tag, audio, APEv2, ID3v1", concat({id3v2Tag(v2Spec(3)), music, ape, id3v1(v1Spec())}), music.size()},
        {"APEv2 size past the start of the file", concat({music, apeTooLong}), music.size() + apeTooLong.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = load(put(c.data));
        EXPECT_EQ(file->getField(MP3FieldCode::Duration), estimate(c.audioBytes));
        const FileExtent audio = file->blocks().audio(file->length());
        EXPECT_EQ(audio.end - audio.start, wxFileOffset(c.audioBytes));
    }
}

TEST(FileBlocks, AWriteTouchesOnlyTheBlocksItMayTouch)
{
    FileBlocks blocks;
    blocks.set(FileBlocks::Id3v2, {0, 1000});
    blocks.set(FileBlocks::Lyrics3, {5000, 5200});
    blocks.set(FileBlocks::Id3v1, {5200, 5328});
    struct Case {
        const char* name;
        FileExtent write;
        bool ownEndSide; // Lyrics3 and ID3v1 may be written, else only ID3v2
        bool allowed;
    } cases[] = {
        {"tag in its own extent", {0, 1000}, false, true},
        {"tag grown over the audio", {0, 1001}, false, true},
        {"tag grown into the Lyrics3 block", {0, 5001}, false, false},
        {"end side over itself and beyond", {5000, 6000}, true, true},
        {"end side one byte into the tag", {999, 1100}, true, false},
        {"end side behind the tag", {1000, 1100}, true, true},
        {"nothing written", {700, 700}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool allowed = c.ownEndSide ? blocks.touchesOnly(c.write, {FileBlocks::Lyrics3, FileBlocks::Id3v1})
                                          : blocks.touchesOnly(c.write, {FileBlocks::Id3v2});
        EXPECT_EQ(allowed, c.allowed);
    }
    EXPECT_EQ(blocks.audio(5328).start, 1000);
    EXPECT_EQ(blocks.audio(5328).end, 5000);
    // A cut tag: nothing of the file is audio.
    blocks.clear();
    blocks.set(FileBlocks::Id3v2, {0, 9000});
    EXPECT_TRUE(blocks.audio(5328).empty());
}

// "LYRICS200" ends a Lyrics3 block only with six digits in front of it and in
// front of the ID3v1 block: the last nine bytes of an ID3v1 comment ending in
// "LYRICS20" and genre byte '0' are no end marker.
TEST_F(FileBlocksTest, Lyrics200IsAnEndMarkerOnlyInFrontOfTheId3v1BlockAfterItsSize)
{
    // An ID3v1.0 block: its 30-byte comment runs to byte 126.
    Id3v1Spec lookalike = v1Spec();
    lookalike.comment = std::string(22, 'w') + "LYRICS20";
    lookalike.track.reset();
    lookalike.genre = '0';
    // As it is written back: an ID3v1.1 block with the 28-byte comment.
    Id3v1Spec lookalikeSaved = lookalike;
    lookalikeSaved.comment = std::string(22, 'w') + "LYRICS";
    lookalikeSaved.track = 0;
    const Bytes music = audio(5);
    const Bytes noSize = bytes("LYRICSBEGIN" + field("AUT", "Old") + "0001x9LYRICS200");
    const Bytes newBlock = lyrics3v2({{"IND", "00"}, {"AUT", "New writer"}});
    struct Case {
        const char* name;
        Bytes tail; // in front of the ID3v1 block
        Id3v1Spec v1;
        Id3v1Spec saved;
    } cases[] = {
        {"ID3v1 comment ending in LYRICS20 with genre '0'", {}, lookalike, lookalikeSaved},
        {"LYRICS200 without its size", noSize, v1Spec(), v1Spec()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(concat({music, c.tail, id3v1(c.v1)}));
        auto file = load(path, Id3v1Tag);
        EXPECT_TRUE(file->blocks()[FileBlocks::Lyrics3].empty());
        EXPECT_FALSE(file->id3v1().lyrics3Unreadable());
        EXPECT_EQ(file->getField(MP3FieldCode::Comment), U(c.saved.comment));
        EXPECT_EQ(file->getField(MP3FieldCode::Writer), "");

        // The writer needs a Lyrics3 block: it goes in front of the ID3v1
        // block, which is rewritten where it was.
        file->setField(MP3FieldCode::Writer, "New writer");
        ASSERT_TRUE(file->save());
        const Id3v1Spec& saved = c.saved;
        const Bytes data = readFile(path);
        ASSERT_EQ(data.size(), music.size() + c.tail.size() + newBlock.size() + 128);
        EXPECT_EQ(slice(data, 0, music.size() + c.tail.size()), concat({music, c.tail}));
        EXPECT_EQ(slice(data, music.size() + c.tail.size(), data.size() - 128), newBlock);
        EXPECT_EQ(slice(data, data.size() - 128, data.size()), id3v1(saved));
        {
            // The blocks as they are now, for the next save.
            FileEx written(wxString(path), wxFile::read);
            file->readBlocks(written);
            const wxFileOffset blockStart = wxFileOffset(music.size() + c.tail.size());
            EXPECT_EQ(file->blocks()[FileBlocks::Lyrics3],
                      (FileExtent{blockStart, blockStart + wxFileOffset(newBlock.size())}));
            EXPECT_EQ(file->blocks()[FileBlocks::Id3v1],
                      (FileExtent{wxFileOffset(data.size() - 128), wxFileOffset(data.size())}));
        }

        auto back = load(path, Id3v1Tag);
        EXPECT_EQ(back->getField(MP3FieldCode::Writer), "New writer");
        EXPECT_EQ(back->getField(MP3FieldCode::Comment), U(c.saved.comment));

        // Emptied again, the block goes and the ID3v1 block follows the bytes
        // in front of it.
        back->setField(MP3FieldCode::Writer, "");
        ASSERT_TRUE(back->save());
        EXPECT_EQ(readFile(path), concat({music, c.tail, id3v1(saved)}));
    }
}

// A Lyrics3 block that the load refuses is never written over; the ID3v1
// side's values are refused with a message of their own.
TEST_F(FileBlocksTest, AnUnreadableLyrics3BlockIsNeverWrittenOver)
{
    // The IMG length runs past the block.
    const Bytes good = lyrics3v2({{"IND", "10"}, {"LYR", "words"}, {"IMG", "a.jpg||x||\r\n"}});
    std::string text(good.begin(), good.end());
    text.replace(text.find("IMG") + 3, 5, "99999");
    const Bytes tail = concat({audio(5), bytes(text), id3v1(v1Spec())});
    const wxString message = "'" + wxString(dir.path("a.mp3")) +
                             "' : the Lyrics3 block of the file cannot be read; it was left as it is and the new "
                             "ID3v1 values were not written.";
    const Bytes other = concat({audio(5), lyrics3v2({{"IND", "00"}, {"AUT", "Other"}}), id3v1(v1Spec())});
    struct Case {
        const char* name;
        TagMode mode;
        bool copy; // the values come from another file by a copy of the tag
        bool saved;
    } cases[] = {
        {"ID3v1 value", Id3v1Tag, false, false},
        {"both sides", GeneralTag, false, false},
        {"ID3v1 side copied from another file", Id3v1Tag, true, false},
        {"ID3v2 value only", Id3v2Tag, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes head = id3v2Tag(v2Spec(3));
        const std::string path = put(concat({head, tail}));
        auto file = load(path, c.mode);
        EXPECT_TRUE(file->id3v1().lyrics3Unreadable());
        EXPECT_TRUE(file->blocks()[FileBlocks::Lyrics3].empty());
        EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "V1 Title");
        if (c.copy) {
            auto source = load(put(other, "other.mp3"));
            file->copyTag(Id3v1Tag, *source);
        } else {
            file->setField(MP3FieldCode::Title, "New");
        }

        testutil::LogCapture log;
        EXPECT_EQ(file->save(), c.saved);
        EXPECT_EQ(log.has(message), !c.saved);
        EXPECT_EQ(log.errors.size(), c.saved ? 0u : 1u);
        EXPECT_EQ(file->isModified(), !c.saved);
        const Bytes data = readFile(path);
        ASSERT_GE(data.size(), tail.size());
        EXPECT_EQ(slice(data, data.size() - tail.size(), data.size()), tail);
        auto back = load(path);
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "V1 Title");
        // A failed save writes nothing, the ID3v2 side included.
        EXPECT_EQ(back->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), c.saved ? "New" : "V2 Title");
    }
}

// Bytes appended to a file that ends inside its ID3v2 tag would complete the
// tag: the ID3v1 side is not written there.
TEST_F(FileBlocksTest, NoBlockIsAppendedInsideACutId3v2Tag)
{
    const Bytes data = concat({tagClaiming(100000), audio(5)});
    const std::string path = put(data);
    auto file = load(path, Id3v1Tag);
    EXPECT_FALSE(file->id3v1().exists());
    file->setField(MP3FieldCode::Title, "New");
    file->setField(MP3FieldCode::Writer, "Writer");
    wxLogNull quiet;
    EXPECT_FALSE(file->save());
    EXPECT_EQ(readFile(path), data);
}
