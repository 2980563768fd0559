// Free-space insertion: byte-exact moves, and the file left as it was when the
// resize, a read or a write fails.
#include "tags/FileEx.h"
#include "tags/FileFaults.h"
#include "tags/FilePaths.h"

#include "AssertCapture.h"
#include "Mp3Builder.h"
#include "ScopedTmpfs.h"

#include <gtest/gtest.h>

#include <wx/log.h>


#include <cerrno>
#include <sys/stat.h>
#include <cstring>

using namespace fixture;

namespace {

// Bytes with no period near the block size, so that a block moved to the wrong
// place never compares equal by accident.
Bytes pattern(std::size_t count, std::uint32_t seed = 7)
{
    return junk(count, seed);
}

// What the file must hold after a gap of space bytes was opened at ofs: the
// gap's own bytes are unspecified.
void expectGapOpened(const Bytes& before, const Bytes& after, std::size_t ofs, std::size_t space)
{
    ASSERT_EQ(after.size(), before.size() + space);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + ofs, after.begin())) << "bytes before the gap changed";
    EXPECT_TRUE(std::equal(before.begin() + ofs, before.end(), after.begin() + ofs + space))
        << "moved bytes differ";
}

void expectUnchanged(const Bytes& before, const std::string& path)
{
    const Bytes after = readFile(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(hashBytes(after), hashBytes(before)) << "the file was not restored";
}

// A file class that fails the n-th read or write, to reach the error paths of
// the move. A failing write may first write part of its bytes, as a write to a
// full disk does.
class FaultyFile : public wxFile {
public:
    using wxFile::wxFile;

    ssize_t Read(void* buffer, size_t count)
    {
        if (++reads == failRead)
            return wxInvalidOffset;
        return wxFile::Read(buffer, count);
    }

    size_t Write(const void* buffer, size_t count)
    {
        if (++writes == failWrite) {
            size_t part = std::min(partialWrite, count);
            refuseNext = part > 0;
            return part ? wxFile::Write(buffer, part) : 0;
        }
        // The disk that took part of a write refuses the rest of it.
        if (refuseNext) {
            refuseNext = false;
            return 0;
        }
        return wxFile::Write(buffer, count);
    }

    int reads = 0, writes = 0;
    int failRead = -1, failWrite = -1;
    size_t partialWrite = 0;
    bool refuseNext = false;
};

// The move's block for one test: the tables below count reads and writes in
// blocks of 4096 bytes, and the default block is larger than their files.
class MoveBlockScope {
public:
    explicit MoveBlockScope(std::size_t size) { FileEx::SetMoveBlockSize(size); }
    ~MoveBlockScope() { FileEx::SetMoveBlockSize(FileEx::DefaultMoveBlockSize); }
};

} // namespace

template class FileBase<FaultyFile>;

TEST(FileExInsertFreeSpace, MovesTheTailByteExact)
{
    struct Case {
        const char* name;
        std::size_t length, ofs, space;
    };
    const Case cases[] = {
        {"offset at the end: only grows", 5000, 5000, 100},
        {"exact multiple of the block to move", 3 * 4096 + 7, 7, 300},
        {"ten bytes to move", 1000, 990, 50},
        {"gap larger than the moved data", 2000, 1500, 10000},
        {"gap smaller than a block, many blocks and a remainder", 5 * 4096 + 123, 100, 3},
        {"whole file moved", 9000, 0, 4096},
        {"empty file", 0, 0, 10},
        {"megabyte blocks and a remainder", 2 * FileEx::DefaultMoveBlockSize + 4096 + 13, 10, 1000},
        {"megabyte blocks, gap larger than a block", FileEx::DefaultMoveBlockSize + 5, 0,
         FileEx::DefaultMoveBlockSize + 1},
    };
    TempDir dir;
    for (const std::size_t block : {std::size_t(4096), FileEx::DefaultMoveBlockSize}) {
        MoveBlockScope scope(block);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << block);
            const std::string path = dir.path("a.bin");
            const Bytes before = pattern(c.length);
            writeFile(path, before);
            {
                FileEx file(path, wxFile::read_write);
                ASSERT_TRUE(file.IsOpened());
                EXPECT_TRUE(file.InsertFreeSpace(wxFileOffset(c.ofs), wxFileOffset(c.space)));
            }
            expectGapOpened(before, readFile(path), c.ofs, c.space);
        }
    }
}

// A file of 5 MB moves in five reads and five writes, not in 1280 of each.
TEST(FileExInsertFreeSpace, MovesInMegabyteBlocks)
{
    TempDir dir;
    const std::string path = dir.path("a.bin");
    const Bytes before = pattern(5 * 1024 * 1024 + 10, 5);
    writeFile(path, before);
    {
        FileBase<FaultyFile> file(path, wxFile::read_write);
        ASSERT_TRUE(file.IsOpened());
        EXPECT_TRUE(file.InsertFreeSpace(10, 3000));
        EXPECT_EQ(file.reads, 5);
        EXPECT_EQ(file.writes, 5);
    }
    expectGapOpened(before, readFile(path), 10, 3000);
}

TEST(FileExInsertFreeSpace, TwiceInARow)
{
    TempDir dir;
    const std::string path = dir.path("a.bin");
    const Bytes before = pattern(10000);
    writeFile(path, before);
    FileEx file(path, wxFile::read_write);
    ASSERT_TRUE(file.InsertFreeSpace(10, 5000));
    ASSERT_TRUE(file.InsertFreeSpace(10, 5000));
    file.Close();
    expectGapOpened(before, readFile(path), 10, 10000);
}

TEST(FileExInsertFreeSpace, BrokenPreconditionsAreReportedAndChangeNothing)
{
    TempDir dir;
    const std::string path = dir.path("a.bin");
    const Bytes before = pattern(500);
    writeFile(path, before);
    FileEx file(path, wxFile::read_write);
    struct Case {
        wxFileOffset ofs, space;
        const char* message;
    };
    const Case cases[] = {{-1, 10, "ofs >= 0"}, {501, 10, "ofs <= Length()"}, {0, 0, "spaceSize > 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AssertCapture asserts;
        EXPECT_FALSE(file.InsertFreeSpace(c.ofs, c.space));
        ASSERT_EQ(asserts.messages().size(), 1u);
        EXPECT_EQ(asserts.messages()[0], c.message);
    }
    file.Close();
    expectUnchanged(before, path);
}

TEST(FileExInsertFreeSpace, ReadOnlyDescriptorFailsAndLeavesTheFile)
{
    TempDir dir;
    const std::string path = dir.path("a.bin");
    const Bytes before = pattern(6000);
    writeFile(path, before);
    wxLogNull quiet;
    FileEx file(path, wxFile::read);
    ASSERT_TRUE(file.IsOpened());
    EXPECT_FALSE(file.InsertFreeSpace(100, 1000));
    file.Close();
    expectUnchanged(before, path);
}

TEST(FileExInsertFreeSpace, FailedReadOrWriteIsReportedAndUndone)
{
    struct Case {
        const char* name;
        std::size_t length, ofs, space;
        int failRead, failWrite;
        std::size_t partialWrite;
    };
    // Reads and writes are numbered from 1, one of each per block, the
    // remainder block first.
    const Case cases[] = {
        {"first read", 3 * 4096 + 50, 20, 1000, 1, -1, 0},
        {"read of a later block", 3 * 4096 + 50, 20, 1000, 3, -1, 0},
        {"first write", 3 * 4096 + 50, 20, 1000, -1, 1, 0},
        {"later write, nothing written", 3 * 4096 + 50, 20, 1000, -1, 3, 0},
        {"later write cut short, gap smaller than a block", 4 * 4096, 0, 100, -1, 2, 3000},
        {"last write cut short, gap larger than the data", 4096 + 10, 0, 9000, -1, 2, 17},
    };
    TempDir dir;
    wxLogNull quiet;
    MoveBlockScope scope(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("a.bin");
        const Bytes before = pattern(c.length, 11);
        writeFile(path, before);
        {
            FileBase<FaultyFile> file(path, wxFile::read_write);
            ASSERT_TRUE(file.IsOpened());
            file.failRead = c.failRead;
            file.failWrite = c.failWrite;
            file.partialWrite = c.partialWrite;
            EXPECT_FALSE(file.InsertFreeSpace(wxFileOffset(c.ofs), wxFileOffset(c.space)));
        }
        expectUnchanged(before, path);
    }
}

TEST(FileExInsertFreeSpace, FullFileSystemFailsAndLeavesTheFile)
{
    TempDir dir;
    ScopedTmpfs fs(dir.path(), "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(fs.error());

    // tmpfs grows a file sparsely, so the resize succeeds and the writes into
    // the new pages run out of room.
    const std::string path = dir.path("a.bin");
    const Bytes before = pattern(40 * 1024);
    writeFile(path, before);
    wxLogNull quiet;
    {
        FileEx file(path, wxFile::read_write);
        ASSERT_TRUE(file.IsOpened());
        EXPECT_FALSE(file.InsertFreeSpace(100, 40 * 1024));
    }
    expectUnchanged(before, path);
}

// Each way a whole-file read fails gives its own cause; a FIFO named like a
// file must not block the reader.
TEST(FilePaths, ReadAllGivesTheCauseOfEachFailure)
{
    TempDir dir;
    writeFile(dir.path("ten.txt"), repeat('a', 10));
    ASSERT_EQ(::mkfifo(dir.path("pipe.txt").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string path;
        std::uint64_t maxSize;
        int error; // 0: read
    } rows[] = {
        {"fits", dir.path("ten.txt"), 10, 0},
        {"one byte too many", dir.path("ten.txt"), 9, EFBIG},
        {"missing", dir.path("none.txt"), 10, ENOENT},
        {"folder", dir.path(), 10, EISDIR},
        {"fifo", dir.path("pipe.txt"), 10, EINVAL},
        {"below a file", dir.path("ten.txt/x"), 10, ENOTDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FilePaths::Bytes bytes;
        int error = 0;
        EXPECT_EQ(FilePaths::ReadAll(wxString::FromUTF8(row.path), row.maxSize, bytes, error), row.error == 0);
        EXPECT_EQ(error, row.error) << std::strerror(error);
        EXPECT_EQ(bytes.size(), row.error ? 0u : 10u);
    }

    // Removing what is already gone is what removal was for.
    int error = 0;
    EXPECT_TRUE(FilePaths::Remove(wxString::FromUTF8(dir.path("ten.txt")), error));
    EXPECT_TRUE(FilePaths::Remove(wxString::FromUTF8(dir.path("ten.txt")), error));
    EXPECT_FALSE(FilePaths::Remove(wxString::FromUTF8(dir.path()), error));
    EXPECT_EQ(error, EISDIR);
}

// The copy behind a growing save: byte-exact within one file system (in the
// kernel) and across two (where the kernel may refuse and a buffer serves),
// appended at the target's position, in more than one chunk.
TEST(FileExCopyFrom, AppendsTheRangeByteExact)
{
    TempDir dir, other;
    ScopedTmpfs fs(other.path(), "size=16m");
    struct Case {
        const char* name;
        std::string target;
        wxFileOffset pos, count;
    };
    const std::size_t sourceSize = 2 * FileEx::CopyBlockSize + 777;
    const Case cases[] = {
        {"same folder, several chunks", dir.path("b.bin"), 100, wxFileOffset(sourceSize - 200)},
        {"same folder, up to the end", dir.path("b.bin"), 5, wxFileOffset(sourceSize - 5)},
        {"nothing", dir.path("b.bin"), 7, 0},
        {"other file system", other.path("b.bin"), 3, wxFileOffset(sourceSize - 3)},
    };
    const Bytes source = pattern(sourceSize, 3);
    writeFile(dir.path("a.bin"), source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target.rfind(other.path(), 0) == 0 && !fs.mounted())
            continue; // needs root to mount
        const Bytes head = {'h', 'e', 'a', 'd'};
        writeFile(c.target, head);
        {
            FileEx in(dir.path("a.bin"), wxFile::read);
            FileEx out(c.target, wxFile::read_write);
            ASSERT_TRUE(out.SeekTo(4));
            EXPECT_TRUE(out.CopyFrom(in, c.pos, c.count));
            EXPECT_TRUE(out.WriteExact("tail", 4));
        }
        Bytes expected = head;
        expected.insert(expected.end(), source.begin() + c.pos, source.begin() + c.pos + c.count);
        expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
        const Bytes now = readFile(c.target);
        EXPECT_EQ(now.size(), expected.size());
        EXPECT_EQ(hashBytes(now), hashBytes(expected));
    }
}

TEST(FileExCopyFrom, ShortSourceAndFailedWritesAreReported)
{
    TempDir dir;
    writeFile(dir.path("a.bin"), pattern(3 * FileEx::CopyBlockSize, 4));
    struct Case {
        const char* name;
        wxFileOffset pos, count;
        int failAt; // FileFaults write operation, 0: none
        int error;
    };
    const Case cases[] = {
        {"range past the end of the source", FileEx::CopyBlockSize, 3 * FileEx::CopyBlockSize, 0, EIO},
        {"first chunk refused", 0, 3 * FileEx::CopyBlockSize, 1, ENOSPC},
        {"third chunk refused", 0, 3 * FileEx::CopyBlockSize, 3, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.path("b.bin"), {});
        FileEx in(dir.path("a.bin"), wxFile::read);
        FileEx out(dir.path("b.bin"), wxFile::read_write);
        FileFaultsScope fault(c.failAt, c.error);
        EXPECT_FALSE(out.CopyFrom(in, c.pos, c.count));
        EXPECT_EQ(out.LastError(), c.error);
    }
}
