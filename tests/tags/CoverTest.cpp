/*
 * Checks the picture model with no decoder installed: the names of picture type codes, the header
 * reader's sizes for GIF and WebP, and how Cover shares, copies, links, keeps and saves picture
 * bytes. The tests build their files in the fixture's folder with its write and read helpers. They
 * check what the model logs through LogCapture or AssertCapture. The write-failure test mounts a
 * small tmpfs through ScopedTmpfs, for a full or a read-only disk, and is skipped where that
 * cannot be done.
 */
#include "tags/Cover.h"
#include "tags/Lyrics.h"
#include "tags/PictureHeader.h"
#include "tags/PictureType.h"

#include "AssertCapture.h"
#include "LogCapture.h"
#include "Mp3Builder.h"
#include "PictureFileFixture.h"
#include "ScopedTmpfs.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

using namespace fixture;
using testutil::LogCapture;

// The model alone: no picture decoder is installed in this program (the tests
// with the program's decoder live with it).

namespace {

class CoverTest : public PictureFileFixture {};

// A PNG whose header claims w x h; its pixel data is a token.
Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h)
{
    // IHDR declares 13 bytes: width, height, bit depth 8, colour type 2 and three zero method
    // bytes; the CRC fields are zero and IDAT holds 10 filler bytes, so only the size can be read
    // from it.
    return concat({bytes("\x89PNG\r\n\x1A\n"), be32(13), bytes("IHDR"), be32(w), be32(h),
                   Bytes{8, 2, 0, 0, 0}, be32(0), be32(10), bytes("IDAT"), repeat(0x55, 10), be32(0)});
}

} // namespace

// Names are looked up by code and compared exactly as spelled, 'Lable' and 'Coloured' included.
TEST(PictureType, NamesByCode)
{
    EXPECT_EQ(PictureType::CodeTypeToString(0), "Other");
    EXPECT_EQ(PictureType::CodeTypeToString(3), "Cover Front");
    EXPECT_EQ(PictureType::CodeTypeToString(6), "Lable Side of CD");
    EXPECT_EQ(PictureType::CodeTypeToString(17), "Coloured Fish");
    EXPECT_EQ(PictureType::CodeTypeToString(20), "Publisher Logo");
    EXPECT_EQ(PictureType(14).toString(), "During Recording");
}

TEST(PictureHeader, GifCountsEveryFrame)
{
    // Logical screen 10x10, two frames: 10x10 and one that claims 3000x2.
    Bytes gif = concat({bytes("GIF89a"), Bytes{10, 0, 10, 0, 0, 0, 0},
                        Bytes{0x2C, 0, 0, 0, 0, 10, 0, 10, 0, 0}, Bytes{2, 1, 0, 0},
                        Bytes{0x21, 0xF9, 4, 0, 0, 0, 0, 0},
                        Bytes{0x2C, 0, 0, 0, 0, 0xB8, 0x0B, 2, 0, 0}, Bytes{2, 1, 0, 0}, Bytes{0x3B}});
    // The second frame's width bytes 0xB8, 0x0B give 3000; the expected size takes each side at
    // its largest over the screen and the frames, and pixels add up every frame's area: 10*10 +
    // 3000*2 = 6100.
    PictureHeader header = PictureHeader::Read(gif.data(), gif.size());
    ASSERT_TRUE(header.isOk());
    EXPECT_EQ(header.width, 3000);
    EXPECT_EQ(header.height, 10);
    EXPECT_EQ(header.pixels, 100u + 6000u);
}

TEST_F(CoverTest, CopiesShareDataAndSetPropertiesCopiesOnWrite)
{
    Cover a;
    a.setDescription("front");
    a.setPictureType(3);
    a.setTimestamp("[00:10]");
    // The copy shares one data block with a, so setDescription through b is seen through a too.
    Cover b = a;
    b.setDescription("changed in place");
    EXPECT_EQ(a.description(), "changed in place");
    EXPECT_TRUE(a.sharesDataWith(b));

    // An undo record holding the old picture keeps its description and type.
    Cover record = a;
    // setProperties detaches a before writing, so record keeps the old description and type.
    a.setProperties("back", 4);
    EXPECT_FALSE(a.sharesDataWith(record));
    EXPECT_EQ(record.description(), "changed in place");
    EXPECT_EQ(record.pictureType(), 3);
    EXPECT_EQ(a.description(), "back");
    EXPECT_EQ(a.pictureType(), 4);

    // clone gives an unshared copy of the picture's own fields, which leave out the timestamp.
    Cover c = record.clone();
    EXPECT_FALSE(c.sharesDataWith(record));
    EXPECT_EQ(c.description(), "changed in place");
    EXPECT_EQ(c.timestamp(), "") << "the timestamp belongs to the Lyrics3 entry, not the picture";
    c.setDescription("clone only");
    EXPECT_EQ(record.description(), "changed in place");
}

TEST_F(CoverTest, LinkPathResolvesAgainstTheFileFolder)
{
    Cover cover;
    cover.setMimeType("-->");
    struct Row {
        const char* url;
        wxString expected;
    } rows[] = {
        {"a.jpg", folder + "/a.jpg"},
        {"art/../b.jpg", folder + "/b.jpg"},
        {"/abs/c.jpg", "/abs/c.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        cover.setUrl(row.url);
        // Relative urls are joined to the folder of the given file and '..' is folded, so
        // art/../b.jpg becomes folder/b.jpg; an absolute url is returned as it is.
        EXPECT_EQ(cover.linkPath(folder + "/song.mp3"), row.expected);
    }
}

TEST(PictureType, CodeOutOfRangeIsReported)
{
    AssertCapture asserts;
    // Code 21 is one past the last name, Publisher Logo at 20: the bound check asserts once, with
    // its condition as the message, and the result is empty.
    EXPECT_EQ(PictureType::CodeTypeToString(21), "");
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "code < (sizeof(codeTypeStrs)/sizeof(codeTypeStrs[0]))");
}

TEST_F(CoverTest, WithoutADecoderPicturesAreKeptAsTheirBytes)
{
    ASSERT_EQ(PictureDecoder::Get(), nullptr);
    Bytes png = pngHeaderOnly(30, 20);
    Cover cover = Cover::FromPictureData(png.data(), png.size(), "image/png");
    ASSERT_TRUE(cover.isOk());
    EXPECT_FALSE(cover.image()) << "nothing decodes";
    EXPECT_EQ(cover.dimensions(), (PictureSize{30, 20})) << "the header is read by the model itself";
    EXPECT_EQ(cover.pictureData(), png);
    EXPECT_EQ(cover.fileExtension(), "png");

    // Saved in its own format as the bytes it holds; no other format is encoded.
    ASSERT_TRUE(cover.saveToFile(folder + "/a.png"));
    EXPECT_EQ(read(folder + "/a.png"), png);
    EXPECT_FALSE(cover.saveToFile(folder + "/a.jpg"));

    // Pixels from nowhere make no cover.
    EXPECT_FALSE(Cover(Cover::Pixels()).isOk());
}

TEST_F(CoverTest, WithoutADecoderPictureFilesCanOnlyBeLinked)
{
    wxString path = write("front.png", pngHeaderOnly(30, 20));
    LogCapture log;
    Cover cover;
    // The last argument asks for a link; without it the PNG must be embedded, which fails here and
    // logs the path.
    EXPECT_FALSE(cover.Load("d", path, 3, folder, false));
    EXPECT_TRUE(log.has("'" + path + "' : Impossible to load file."));

    ASSERT_TRUE(cover.Load("d", path, 3, folder, true));
    EXPECT_TRUE(cover.isLinked());
    // The url is kept relative to folder, so only the file name is left.
    EXPECT_EQ(cover.url(), "front.png");
    EXPECT_FALSE(cover.embed(folder + "/song.mp3"));
    EXPECT_TRUE(cover.isLinked()) << "a refused embedding leaves the link";
}

// A full disk, a read-only file system and a folder that vanished each say so:
// the user can only act on the cause.
TEST_F(CoverTest, PictureAndLyricsFilesSayWhyTheyWereNotWritten)
{
    const std::string mountPoint = dir.path("mnt");
    ASSERT_TRUE(wxFileName::Mkdir(mountPoint));
    // The picture and the lyric text are each over 40000 bytes, more than the 16k tmpfs of the
    // full-disk row can take.
    const Bytes png = concat({pngHeaderOnly(30, 20), junk(40000)});
    const Cover cover = Cover::FromPictureData(png.data(), png.size(), "image/png");
    Lyric lyric;
    lyric.setText(wxString('x', 40000));

    struct Row {
        const char* name;
        const char* options; // of the tmpfs; null: none
        bool readOnly;
        const char* cause;
    } rows[] = {
        {"full disk", "size=16k", false, "No space left on device"},
        {"read-only", "size=1m", true, "Read-only file system"},
        {"vanished folder", nullptr, false, "No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // fs is scoped to one iteration, so each row with options mounts its own tmpfs on
        // mountPoint.
        std::unique_ptr<ScopedTmpfs> fs;
        if (row.options) {
            fs = std::make_unique<ScopedTmpfs>(mountPoint, row.options);
            if (!fs->mounted()) {
                // GTEST_SKIP ends the whole test, the remaining rows included.
                GTEST_SKIP() << "cannot mount a tmpfs here";
            }
            if (row.readOnly) {
                ASSERT_TRUE(fs->makeReadOnly());
            }
        }
        // The vanished-folder row writes into dir's 'gone', which is never created, so both writes
        // fail with 'No such file or directory'.
        const wxString folder = wxString::FromUTF8(row.options ? mountPoint : dir.path("gone"));
        LogCapture log;
        EXPECT_FALSE(cover.saveToFile(folder + "/front.png"));
        EXPECT_FALSE(lyric.Save(folder + "/lyrics.txt"));
        EXPECT_TRUE(log.has("'" + folder + "/front.png' : Can not write the file (" + row.cause + ")."));
        EXPECT_TRUE(log.has("'" + folder + "/lyrics.txt' : Can not write the file (" + row.cause + ")."));
        // Exactly two errors in all, so each failed write logs only its own message with the
        // cause.
        EXPECT_EQ(log.errors.size(), 2u) << "one message per failure";
    }
}

namespace {

// A WebP file of each kind whose size field holds w x h; a token body.
Bytes webp(const std::string& kind, std::uint32_t w, std::uint32_t h)
{
    // VP8 stores width and height as 16-bit little-endian values after six leading bytes; VP8L
    // packs width-1 and height-1 into 14-bit fields after 0x2F, e.g. 640x480 gives 639 | 479 <<
    // 14; VP8X stores width-1 and height-1 as 24-bit values after four flag bytes.
    Bytes chunk;
    if (kind == "VP8 ")
        chunk = concat({Bytes{0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A}, Bytes{std::uint8_t(w), std::uint8_t(w >> 8)},
                        Bytes{std::uint8_t(h), std::uint8_t(h >> 8)}, repeat(0x33, 12)});
    else if (kind == "VP8L")
        chunk = concat({Bytes{0x2F}, le32((w - 1) | (h - 1) << 14), repeat(0x33, 12)});
    else
        chunk = concat({Bytes{0x10, 0, 0, 0}, Bytes{std::uint8_t(w - 1), std::uint8_t((w - 1) >> 8), std::uint8_t((w - 1) >> 16)},
                        Bytes{std::uint8_t(h - 1), std::uint8_t((h - 1) >> 8), std::uint8_t((h - 1) >> 16)}});
    // The chunk size and the RIFF size are written little-endian; the RIFF size counts everything
    // after itself, starting at WEBP.
    const Bytes body = concat({bytes("WEBP"), bytes(kind), le32(std::uint32_t(chunk.size())), chunk});
    return concat({bytes("RIFF"), le32(std::uint32_t(body.size())), body});
}

} // namespace

// No image handler of the program decodes WebP: a WebP picture file is kept
// as its bytes with its MIME type, within the same size limits, instead of
// being dropped, and a save writes those bytes back.
TEST_F(CoverTest, WebpFilesAreKeptAsTheirBytes)
{
    struct Row {
        const char* kind;
        std::uint32_t w, h;
        bool accepted;
    };
    // 1200 on a side is the limit: 1200x1000 is taken, while 1201 wide or 1500 high is refused
    // with the size message.
    const Row rows[] = {{"VP8 ", 300, 200, true}, {"VP8L", 640, 480, true}, {"VP8X", 1200, 1000, true},
                        {"VP8X", 1201, 10, false}, {"VP8L", 20, 1500, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.w));
        const Bytes file = webp(row.kind, row.w, row.h);
        const PictureHeader header = PictureHeader::Read(file.data(), file.size());
        EXPECT_EQ(header.type, PictureFormat::Webp);
        EXPECT_EQ(header.width, int(row.w));
        EXPECT_EQ(header.height, int(row.h));

        const wxString path = write("in.webp", file);
        LogCapture log;
        Cover cover;
        EXPECT_EQ(cover.Load("d", path, 3, folder, false), row.accepted);
        if (!row.accepted) {
            EXPECT_TRUE(log.has("'" + path + "' : The dimensions of a picture is more then 1200x1200. It can not be "
                                             "used as an art."));
            continue;
        }
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(cover.mimeType(), "image/webp");
        EXPECT_EQ(cover.pictureData(), file);
        EXPECT_EQ(cover.dimensions(), (PictureSize{int(row.w), int(row.h)}));
        EXPECT_EQ(cover.fileExtension(), "webp");
        // Each row saves to its own file, named by its width, and must read back the bytes
        // unchanged.
        const wxString out = folder + "/out-" + std::to_string(row.w) + ".webp";
        ASSERT_TRUE(cover.saveToFile(out));
        EXPECT_EQ(read(out), file);
    }
}
