// The tail cache of a file: reads at any place give the file's bytes, the codecs
// of the end of the file read the same values through it, and a write through
// the file ends it, so that what follows reads the new bytes.
#include "tags/APEv2.h"
#include "tags/FileEx.h"
#include "tags/FileReadCache.h"
#include "tags/FileTailCache.h"
#include "tags/MP3Tag.h"
#include "tags/MusicMatch.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace fixture;

namespace {

const FrameSpec kFrame{};

// Every read of count bytes at pos must give data's bytes there, and fail
// exactly when the range passes the end of the file (reading nothing succeeds
// anywhere, as ReadExact does).
void expectReadsLikeTheFile(FileEx& file, const Bytes& data, wxFileOffset pos, std::size_t count)
{
    SCOPED_TRACE("pos " + std::to_string(pos) + ", count " + std::to_string(count));
    std::vector<std::uint8_t> got(count + 1, 0xAB);
    const bool inside = pos >= 0 && (count == 0 || pos + wxFileOffset(count) <= wxFileOffset(data.size()));
    ASSERT_EQ(file.ReadAt(pos, got.data(), count), inside);
    if (inside && count > 0) {
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(count), data.begin() + pos));
    }
    EXPECT_EQ(got[count], 0xAB) << "wrote past the buffer";
}

// Reads at and around the places where the cached bytes start and the file
// ends, and far before them.
void expectEveryReadLikeTheFile(FileEx& file, const Bytes& data)
{
    const wxFileOffset size = wxFileOffset(data.size());
    const wxFileOffset page = wxFileOffset(FileEx::TailCache::PageSize);
    const wxFileOffset minSize = wxFileOffset(FileEx::TailCache::MinSize);
    const wxFileOffset cacheStart = std::max<wxFileOffset>(0, (size - minSize) / page * page);
    for (wxFileOffset at : {wxFileOffset(0), cacheStart - 1, cacheStart, cacheStart + 1, size - 128, size - 9,
                            size - 1, size, size + 1, wxFileOffset(-1)}) {
        for (std::size_t count : {0, 1, 3, 128, 300, 5000}) {
            if (at < 0 && at != -1)
                continue;
            expectReadsLikeTheFile(file, data, at, count);
            expectReadsLikeTheFile(file, data, at - wxFileOffset(count), count);
        }
    }
}

} // namespace

TEST(FileTailCache, ReadsGiveTheBytesOfTheFileAndLeaveItsPosition)
{
    const std::size_t minSize = FileEx::TailCache::MinSize;
    const std::size_t page = FileEx::TailCache::PageSize;
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(100), minSize - 1, minSize, minSize + 1, page,
                             page + minSize - 1, page + minSize, std::size_t(20000)}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        TempDir dir;
        const Bytes data = junk(size, std::uint32_t(size) + 3);
        writeFile(dir.path("a.mp3"), data);
        FileEx file(dir.path("a.mp3"), wxFile::read);
        ASSERT_TRUE(file.IsOpened());
        const wxFileOffset position = std::min<wxFileOffset>(17, wxFileOffset(size));
        ASSERT_TRUE(file.SeekTo(position));
        {
            FileEx::TailCache tail(file);
            EXPECT_TRUE(tail.isActive());
            EXPECT_EQ(file.FileLength(), wxFileOffset(size));
            expectEveryReadLikeTheFile(file, data);
            EXPECT_EQ(file.Tell(), position);
        }
        // Without the cache, the same answers from the file itself.
        EXPECT_EQ(file.FileLength(), wxFileOffset(size));
        expectEveryReadLikeTheFile(file, data);
        EXPECT_EQ(file.Tell(), position);
    }
}

TEST(FileTailCache, AWriteThroughTheFileEndsTheCache)
{
    struct Case {
        const char* name;
        void (*change)(FileEx& file);
    };
    const Case cases[] = {
        {"the last bytes overwritten",
         [](FileEx& f) { ASSERT_TRUE(f.SeekTo(f.Length() - 10) && f.WriteExact("0123456789", 10)); }},
        {"bytes appended", [](FileEx& f) { ASSERT_TRUE(f.SeekTo(f.Length()) && f.WriteExact("appended", 8)); }},
        {"cut by 1000 bytes", [](FileEx& f) { ASSERT_TRUE(f.SetLength(f.Length() - 1000)); }},
        {"grown by 3000 bytes", [](FileEx& f) { ASSERT_TRUE(f.SetLength(f.Length() + 3000)); }},
        {"free space opened near the end", [](FileEx& f) { ASSERT_TRUE(f.InsertFreeSpace(f.Length() - 50, 700)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path("a.mp3"), junk(10000));
        FileEx file(dir.path("a.mp3"), wxFile::read_write);
        ASSERT_TRUE(file.IsOpened());
        FileEx::TailCache tail(file);
        ASSERT_TRUE(tail.isActive());
        c.change(file);
        EXPECT_FALSE(tail.isActive());
        const Bytes now = readFile(dir.path("a.mp3"));
        EXPECT_EQ(file.FileLength(), wxFileOffset(now.size()));
        expectEveryReadLikeTheFile(file, now);
    }
}

// The ID3v1 side, APEv2 and MusicMatch probes read the same through the cache
// as from the file, for blocks inside the cached bytes, across their start and
// far before it.
TEST(FileTailCache, EndOfFileCodecsReadTheSameThroughTheCache)
{
    Id3v1Spec v1;
    v1.title = "A title";
    v1.artist = "An artist";
    v1.track = 4;
    v1.genre = 17;
    const std::string longTitle = "A title that is longer than thirty bytes";
    const Bytes audio = mpegFrames(kFrame, 30);
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"ID3v1 alone", concat({audio, id3v1(v1)})},
        {"no tag", audio},
        {"shorter than an ID3v1 block", junk(100)},
        {"Lyrics3 v1 in the cached bytes", concat({audio, lyrics3v1("Some words"), id3v1(v1)})},
        {"Lyrics3 v1 longer than the cached bytes", concat({audio, lyrics3v1(std::string(5000, 'w')), id3v1(v1)})},
        {"Lyrics3 v2 across the start of the cached bytes",
         concat({audio, lyrics3v2({{"IND", "10"}, {"LYR", std::string(3000, 'l')}, {"ETT", longTitle}}), id3v1(v1)})},
        {"Lyrics3 v2 far longer than the cached bytes",
         concat({audio, lyrics3v2({{"LYR", std::string(40000, 'l')}, {"AUT", "A writer"}}), id3v1(v1)})},
        {"Lyrics3 v2 without ID3v1", concat({audio, lyrics3v2({{"LYR", "words"}})})},
        {"APEv2 in front of the ID3v1 side",
         concat({audio, apev2({{"Title", "x"}}, true), lyrics3v2({{"LYR", "words"}}), id3v1(v1)})},
        {"MusicMatch in front of the ID3v1 block", concat({audio, musicMatch(kMusicMatchCommonData, false), id3v1(v1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path("a.mp3"), c.data);
        FileEx file(dir.path("a.mp3"), wxFile::read);
        ASSERT_TRUE(file.IsOpened());

        MP3TagId3v1 direct;
        direct.load(file);
        wxFileOffset apeDirect = -1, mmDirect = -1;
        const bool apeFoundDirect = APEv2Tag::load(file, apeDirect, direct.sizeInFile());
        const bool mmFoundDirect = MusicMatchTag::load(file, mmDirect, direct.sizeInFile());

        FileEx::TailCache tail(file);
        ASSERT_TRUE(tail.isActive());
        MP3TagId3v1 cached;
        cached.load(file);
        wxFileOffset apeCached = -1, mmCached = -1;
        EXPECT_EQ(APEv2Tag::load(file, apeCached, cached.sizeInFile()), apeFoundDirect);
        EXPECT_EQ(MusicMatchTag::load(file, mmCached, cached.sizeInFile()), mmFoundDirect);
        EXPECT_EQ(apeCached, apeDirect);
        EXPECT_EQ(mmCached, mmDirect);

        EXPECT_EQ(cached.exists(), direct.exists());
        EXPECT_EQ(cached.sizeInFile(), direct.sizeInFile());
        for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Art; ++code)
            EXPECT_EQ(cached.getField(code), direct.getField(code)) << "field " << code;
        EXPECT_EQ(cached.getLyric(0).text(), direct.getLyric(0).text());
        EXPECT_EQ(cached.lyrics3().size(), direct.lyrics3().size());
    }
}

// A save of the ID3v1 side through a file whose end is cached moves and
// rewrites the bytes there; a load afterwards must see the new block.
TEST(FileTailCache, ALoadAfterASaveThroughTheCachedFileReadsTheNewEnd)
{
    Id3v1Spec v1;
    v1.title = "Old title";
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    writeFile(path, concat({mpegFrames(kFrame, 30), lyrics3v2({{"LYR", "Old words"}}), id3v1(v1)}));
    FileEx file(path, wxFile::read_write);
    ASSERT_TRUE(file.IsOpened());
    FileEx::TailCache tail(file);

    MP3TagId3v1 tag;
    tag.load(file);
    ASSERT_EQ(tag.getField(MP3FieldCode::Title), "Old title");
    const wxString newTitle = "A new title, long enough for the Lyrics3 block";
    tag.setField(MP3FieldCode::Title, newTitle);
    ASSERT_TRUE(tag.store(file));
    EXPECT_FALSE(tail.isActive());

    MP3TagId3v1 again;
    again.load(file);
    EXPECT_EQ(again.getField(MP3FieldCode::Title), newTitle);
    EXPECT_EQ(again.getLyric(0).text(), "Old words");
    EXPECT_EQ(again.sizeInFile(), tag.sizeInFile());
    EXPECT_EQ(file.FileLength(), wxFileOffset(readFile(path).size()));

    // A second cache over the saved file reads the same.
    FileEx::TailCache fresh(file);
    ASSERT_TRUE(fresh.isActive());
    MP3TagId3v1 third;
    third.load(file);
    EXPECT_EQ(third.getField(MP3FieldCode::Title), newTitle);
}

// The head, the margin behind a read past the head and the tail: seeks and
// positioned reads through the cache give what the file gives, at its end
// too, and the file takes the cache's position when the cache ends.
TEST(FileReadCache, SeeksAndReadsGiveWhatTheFileGives)
{
    const std::size_t head = 64, tail = 32;
    for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(90), std::size_t(300), std::size_t(9000)}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        TempDir dir;
        const Bytes data = junk(size, std::uint32_t(size) + 11);
        writeFile(dir.path("a.mp3"), data);
        FileEx file(dir.path("a.mp3"), wxFile::read);
        ASSERT_TRUE(file.IsOpened());
        {
            FileEx::ReadCache cache(file, head, tail, false, wxFileOffset(size), 0);
            ASSERT_TRUE(cache.isActive());
            EXPECT_EQ(file.FileLength(), wxFileOffset(size));
            // Steps through the head, across its end (the margin), far on, into
            // the tail and past the end of the file.
            struct Step {
                wxFileOffset at;
                std::size_t count;
            };
            const Step steps[] = {{0, 10},  {5, 70},    {60, 100}, {170, 50},  {2000, 3000},
                                  {8990, 20}, {8995, 5}, {280, 40},  {9000, 1}, {40, 0}};
            for (const Step& step : steps) {
                SCOPED_TRACE("at " + std::to_string(step.at) + ", " + std::to_string(step.count) + " bytes");
                ASSERT_EQ(file.Seek(step.at), step.at);
                std::vector<std::uint8_t> got(step.count + 1, 0xAB);
                const ssize_t n = file.Read(got.data(), step.count);
                const std::size_t expected =
                    step.at >= wxFileOffset(size) ? 0 : std::min(step.count, size - std::size_t(step.at));
                ASSERT_EQ(n, ssize_t(expected));
                EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(expected),
                                       data.begin() + std::ptrdiff_t(std::min<wxFileOffset>(step.at, size))));
                EXPECT_EQ(got[step.count], 0xAB) << "wrote past the buffer";
                EXPECT_EQ(file.Tell(), step.at + wxFileOffset(expected));
            }
            expectEveryReadLikeTheFile(file, data);
            ASSERT_EQ(file.Seek(std::min<wxFileOffset>(7, wxFileOffset(size))), std::min<wxFileOffset>(7, size));
        }
        // The file goes on from where the cache left it.
        EXPECT_EQ(file.Tell(), std::min<wxFileOffset>(7, wxFileOffset(size)));
        std::uint8_t byte = 0;
        if (size > 7) {
            ASSERT_EQ(file.Read(&byte, 1), 1);
            EXPECT_EQ(byte, data[7]);
        }
    }
}
