/*
 * Tests picture handling with the program's wx-based decoder installed for the whole run.
 * PictureHeader reads a format and a size from the first bytes of a picture without decoding it.
 * Cover loads, limits, clones, saves, links and embeds pictures. Each Cover test writes its files
 * into folder through the fixture and reads them back with read(), while LogCapture collects the
 * error lines that a refused load or save reports. Forged PNG headers stand for pictures too large
 * to decode, so the tests check that the limits are applied from the header alone.
 */
#include "tags/Cover.h"
#include "tags/PictureHeader.h"
#include "app/WxImageDecoder.h"

#include "AssertCapture.h"
#include "Mp3Builder.h"
#include "PictureFileFixture.h"
#include "LogCapture.h"
#include "PictureTestUtil.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

using namespace fixture;
using testutil::encodedPicture;
using testutil::LogCapture;

namespace {

// An empty subclass, so the Cover tests share the fixture's folder and its write and read helpers
// under their own suite name.
class CoverTest : public PictureFileFixture {};

// Every test here runs with the program's decoder installed.
class DecoderEnvironment : public ::testing::Environment {
public:
    // Runs once before any test. wxInitAllImageHandlers registers wx's built-in formats before the
    // decoder is installed, so every format these tests encode or decode has a handler from the
    // first test on.
    void SetUp() override
    {
        wxInitAllImageHandlers();
        WxImageDecoder::Install();
    }
    // Installing nullptr removes the decoder, so none stays installed after the environment is
    // torn down.
    void TearDown() override { PictureDecoder::Install(nullptr); }
};
::testing::Environment* const decoderEnvironment = ::testing::AddGlobalTestEnvironment(new DecoderEnvironment);

// A PNG whose header claims w x h; the pixel data is a token that no decoder
// accepts, so only the header is ever looked at.
Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h)
{
    // The chunks are laid out as PNG frames them: a length, a type, the data, and a check field
    // that is zero here. The IHDR data holds the claimed width and height, so a header reader can
    // report 100000x90000 from these bytes alone, while any decoder fails on the filler in IDAT.
    return concat({bytes("\x89PNG\r\n\x1A\n"), be32(13), bytes("IHDR"), be32(w), be32(h),
                   Bytes{8, 2, 0, 0, 0}, be32(0), be32(10), bytes("IDAT"), repeat(0x55, 10), be32(0)});
}

} // namespace

TEST(PictureHeader, ReadsSizesWithoutDecoding)
{
    // Each row pairs encoded bytes with the format and size the header must report. The forged PNG
    // shows that the sizes come from the header, since its bytes cannot be decoded.
    struct Row {
        const char* name;
        Bytes data;
        PictureFormat type;
        int w, h;
    } rows[] = {
        {"png", encodedPicture(31, 17, wxBITMAP_TYPE_PNG), PictureFormat::Png, 31, 17},
        {"jpeg", encodedPicture(33, 21, wxBITMAP_TYPE_JPEG), PictureFormat::Jpeg, 33, 21},
        {"bmp", encodedPicture(9, 8, wxBITMAP_TYPE_BMP), PictureFormat::Bmp, 9, 8},
        {"tiff", encodedPicture(15, 16, wxBITMAP_TYPE_TIFF), PictureFormat::Tiff, 15, 16},
        {"pnm", encodedPicture(5, 6, wxBITMAP_TYPE_PNM), PictureFormat::Pnm, 5, 6},
        {"pcx", encodedPicture(7, 3, wxBITMAP_TYPE_PCX), PictureFormat::Pcx, 7, 3},
        {"forged png", pngHeaderOnly(100000, 90000), PictureFormat::Png, 100000, 90000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Read is given a pointer and a length and must not look beyond the length.
        PictureHeader header = PictureHeader::Read(row.data.data(), row.data.size());
        EXPECT_EQ(header.type, row.type);
        EXPECT_EQ(header.width, row.w);
        EXPECT_EQ(header.height, row.h);
    }

    // Truncated and foreign data are not recognised, and nothing reads past the end.
    Bytes jpeg = encodedPicture(8, 8, wxBITMAP_TYPE_JPEG);
    // Lengths 0, 2, 3 and 20 each cut the JPEG short, and each must give a header whose isOk is
    // false, so a cut picture is never reported with a size.
    for (std::size_t n : {0u, 2u, 3u, 20u}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(PictureHeader::Read(jpeg.data(), n).isOk());
    }
    // A RIFF container holding WEBP looks like a picture, but it is not a format Read recognises.
    Bytes webp = concat({bytes("RIFF"), le32(30), bytes("WEBPVP8 "), repeat(0, 22)});
    EXPECT_FALSE(PictureHeader::Read(webp.data(), webp.size()).isOk());
}

TEST_F(CoverTest, CloneCopiesPicture)
{
    Bytes png = encodedPicture(20, 10, wxBITMAP_TYPE_PNG);
    Cover a = Cover::FromPictureData(png.data(), png.size(), "image/png");
    a.setDescription("d");
    // The image exists right after FromPictureData, with no further call, so clone has decoded
    // pixels to share.
    ASSERT_TRUE(a.image());
    Cover b = a.clone();
    EXPECT_EQ(b.mimeType(), "image/png");
    EXPECT_EQ(b.dataSize(), png.size());
    EXPECT_EQ(b.pictureData(), png);
    ASSERT_TRUE(b.image());
    EXPECT_EQ(b.image(), a.image()) << "the pixels never change, so the clone shares them";
    // Replacing the clone's image must not reach a: its 20-pixel width and its PNG bytes stay as
    // they were.
    b.setImage(WxImageDecoder::Wrap(wxImage(5, 5)));
    EXPECT_EQ(a.image()->width(), 20);
    EXPECT_EQ(a.pictureData(), png) << "replacing the clone's picture leaves the original";
}

TEST_F(CoverTest, LoadSizeLimit)
{
    // Trailing bytes after the PNG end do not stop the decoder, so a real picture
    // can be padded to any file size.
    Bytes png = encodedPicture(16, 16, wxBITMAP_TYPE_PNG);
    struct Row {
        std::size_t size;
        bool ok;
    } rows[] = {{2097152, true}, {2097153, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        // Padding with zeros up to row.size keeps the PNG decodable while the file reaches exactly
        // the size under test.
        Bytes file = concat({png, repeat(0, row.size - png.size())});
        wxString path = write("big.png", file);
        LogCapture log;
        Cover cover;
        // As used here, Load takes the description, the path, the picture type, the base folder,
        // and whether to link rather than embed.
        EXPECT_EQ(cover.Load("d", path, 3, folder, false), row.ok);
        EXPECT_EQ(cover.isOk(), row.ok);
        if (row.ok) {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_EQ(cover.dataSize(), row.size);
            EXPECT_EQ(cover.mimeType(), "image/png");
            EXPECT_EQ(cover.description(), "d");
            EXPECT_EQ(cover.pictureType(), 3);
        } else {
            EXPECT_TRUE(log.has("'" + path +
                                "' : The size of the file is more then 2 MB. It can not be used as an art."));
        }
    }
}

TEST_F(CoverTest, LoadDimensionLimit)
{
    struct Row {
        int w, h;
        bool ok;
    } rows[] = {{1200, 1200, true}, {1201, 1200, false}, {1200, 1201, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
        wxString path = write("pic.png", encodedPicture(row.w, row.h, wxBITMAP_TYPE_PNG));
        LogCapture log;
        Cover cover;
        EXPECT_EQ(cover.Load("", path, 0, folder, false), row.ok);
        EXPECT_EQ(cover.isOk(), row.ok);
        // The dimension message must appear for the refused rows and only for them.
        EXPECT_EQ(log.has("'" + path +
                          "' : The dimensions of a picture is more then 1200x1200. It can not be used as an art."),
                  !row.ok);
    }
}

TEST_F(CoverTest, LoadRefusesForgedHeaderBeforeDecoding)
{
    // A 60000x60000 header would ask the decoder for gigabytes.
    wxString path = write("bomb.png", pngHeaderOnly(60000, 60000));
    LogCapture log;
    Cover cover;
    // The file is only a few dozen bytes, so the refusal comes from the dimensions in its header,
    // not from the size limit.
    EXPECT_FALSE(cover.Load("", path, 0, folder, false));
    EXPECT_TRUE(log.has("'" + path +
                        "' : The dimensions of a picture is more then 1200x1200. It can not be used as an art."));
}

TEST_F(CoverTest, LoadFailureMessages)
{
    wxString missing = folder + "/missing.jpg";
    wxString text = write("notes.jpg", bytes("this is no picture"));
    // A valid header over data that cannot be decoded, so the failure comes from decoding, not
    // from recognising the format.
    wxString damaged = write("damaged.png", pngHeaderOnly(10, 10));
    struct Row {
        const char* name;
        wxString path;
        const char* message;
    } rows[] = {
        {"missing", missing, "' : Can not read the file (No such file or directory)."},
        {"folder", folder, "' : Can not read the file (Is a directory)."},
        {"no picture", text, "' : Impossible to load file."},
        {"damaged data", damaged, "' : Impossible to load file."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        Cover cover;
        cover.setDescription("old");
        // holder is a copy taken before the load. The last check shows that a failing load leaves
        // the data this copy shares unchanged.
        Cover holder = cover;
        EXPECT_FALSE(cover.Load("d", row.path, 3, folder, false));
        EXPECT_FALSE(cover.isOk());
        // Each failure logs exactly one error line.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], "'" + row.path + row.message);
        EXPECT_EQ(holder.description(), "old") << "a refused load leaves other holders alone";
    }
}

TEST_F(CoverTest, LoadAsLinkChecksOnlyTheSize)
{
    wxString path = write("notes.txt", bytes("this is no picture"));
    Cover cover;
    ASSERT_TRUE(cover.Load("d", path, 4, folder, true));
    EXPECT_TRUE(cover.isLinked());
    // A linked cover is marked by the MIME type "-->". It keeps only a url relative to the base
    // folder and the file's size, 18 bytes for the text here, and it has no image and no picture
    // data.
    EXPECT_EQ(cover.mimeType(), "-->");
    EXPECT_EQ(cover.url(), "notes.txt");
    EXPECT_EQ(cover.dataSize(), 18u);
    EXPECT_FALSE(cover.image());
    EXPECT_TRUE(cover.pictureData().empty());

    // From a sub-folder of the base, and from outside it.
    wxFileName::Mkdir(folder + "/art");
    wxString inner = write("art/x.jpg", encodedPicture(4, 4, wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(cover.Load("", inner, 0, folder, true));
    EXPECT_EQ(cover.url(), "art/x.jpg");
    // With the base set to art, the file in its parent folder gets a url that goes up one level.
    // linkPath, given the path of a song in art, turns that url back into the full path.
    ASSERT_TRUE(cover.Load("", path, 0, folder + "/art", true));
    EXPECT_EQ(cover.url(), "../notes.txt");
    EXPECT_EQ(cover.linkPath(folder + "/art/song.mp3"), path);

    LogCapture log;
    // Even as a link, a missing file fails the load and logs one error.
    EXPECT_FALSE(cover.Load("", folder + "/none.jpg", 0, folder, true));
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(CoverTest, JpegKeepsItsBytesThroughSaveAndReload)
{
    Bytes jpeg = encodedPicture(64, 48, wxBITMAP_TYPE_JPEG);
    wxString path = write("a.jpg", jpeg);
    Cover cover;
    ASSERT_TRUE(cover.Load("", path, 3, folder, false));
    EXPECT_EQ(cover.mimeType(), "image/jpeg");
    // A JPEG is kept as the bytes that were loaded, not re-encoded.
    EXPECT_EQ(cover.pictureData(), jpeg);

    // Saved as JPEG under both extensions, then reloaded: identical every time.
    for (const char* name : {"b.jpg", "c.JPEG", "d.jpe"}) {
        SCOPED_TRACE(name);
        wxString out = folder + "/" + name;
        ASSERT_TRUE(cover.saveToFile(out));
        EXPECT_EQ(read(out), jpeg);
        Cover again;
        ASSERT_TRUE(again.Load("", out, 3, folder, false));
        EXPECT_EQ(again.pictureData(), jpeg);
        // Each reloaded cover becomes the source of the next save, so the same bytes pass
        // unchanged through all three saves.
        cover = again;
    }

    // Another format is encoded from the pixels.
    wxString png = folder + "/e.png";
    // PNG is encoded from the pixels, so only the header's type and width can be checked.
    ASSERT_TRUE(cover.saveToFile(png));
    PictureHeader header = PictureHeader::Read(read(png).data(), read(png).size());
    EXPECT_EQ(header.type, PictureFormat::Png);
    EXPECT_EQ(header.width, 64);
    // An extension with no known format makes saveToFile fail.
    EXPECT_FALSE(cover.saveToFile(folder + "/f.unknownext"));
}

// Other programs write APIC frames whose MIME type does not match the bytes.
TEST_F(CoverTest, AMislabelledPictureIsSavedInTheFormatOfItsBytes)
{
    Bytes jpeg = encodedPicture(40, 30, wxBITMAP_TYPE_JPEG);
    Cover cover = Cover::FromPictureData(jpeg.data(), jpeg.size(), "image/png");
    // fileExtension follows the bytes, JPEG here, not the MIME type that was given.
    EXPECT_EQ(cover.fileExtension(), "jpg");

    wxString asJpeg = folder + "/a.jpg";
    ASSERT_TRUE(cover.saveToFile(asJpeg));
    // Saved under .jpg, the bytes are written as they are.
    EXPECT_EQ(read(asJpeg), jpeg);

    wxString asPng = folder + "/a.png";
    ASSERT_TRUE(cover.saveToFile(asPng));
    Bytes png = read(asPng);
    EXPECT_EQ(PictureHeader::Read(png.data(), png.size()).type, PictureFormat::Png);
}

TEST_F(CoverTest, UndecodablePictureIsKeptAndWrittenBack)
{
    Bytes webp = concat({bytes("RIFF"), le32(30), bytes("WEBPVP8 "), junk(200)});
    struct Row {
        const char* name;
        Bytes data;
        const char* mime;
        const char* ext;
    } rows[] = {
        {"webp", webp, "image/webp", "webp"},
        {"damaged jpeg", concat({Bytes{0xFF, 0xD8, 0xFF}, junk(50)}), "image/jpeg", "jpg"},
        {"empty mime", junk(40), "", "bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        Cover cover = Cover::FromPictureData(row.data.data(), row.data.size(), row.mime);
        EXPECT_TRUE(cover.isOk());
        EXPECT_FALSE(cover.image());
        EXPECT_EQ(cover.pictureData(), row.data);
        EXPECT_EQ(cover.fileExtension(), row.ext);
        // memSize counts the data, four per character of the MIME type, and 172 more. For the webp
        // row: 4 + 4 + 8 + 200 = 216 bytes of data, plus 4 * 10 for "image/webp", plus 172, gives
        // 428.
        EXPECT_EQ(cover.memSize(), MemSize(row.data.size() + 4 * wxString(row.mime).length() + 172));
        // Every row has an extension, the empty MIME type giving "bin", so each row is written
        // back unchanged.
        if (*row.ext) {
            wxString out = folder + "/kept." + row.ext;
            ASSERT_TRUE(cover.saveToFile(out));
            EXPECT_EQ(read(out), row.data);
        }
        // Bytes that cannot be decoded cannot become another format; the
        // file not written is reported.
        EXPECT_FALSE(cover.saveToFile(folder + "/other.png"));
        EXPECT_EQ(log.errors,
                  std::vector<wxString>{"'" + folder + "/other.png' : The picture can not be written in this format."});
    }
}

TEST_F(CoverTest, OversizedEmbeddedPictureIsNotDecoded)
{
    Bytes forged = pngHeaderOnly(50000, 50000);
    Cover cover = Cover::FromPictureData(forged.data(), forged.size(), "image/png");
    // dimensions comes from the header alone, so a 50000x50000 claim is reported without being
    // decoded.
    EXPECT_EQ(cover.dimensions(), (PictureSize{50000, 50000}));
    EXPECT_FALSE(cover.image());
    EXPECT_EQ(cover.pictureData(), forged);

    // A cover larger than the art limit but within the decoding bound still shows.
    Bytes big = encodedPicture(1500, 20, wxBITMAP_TYPE_PNG);
    Cover large = Cover::FromPictureData(big.data(), big.size(), "image/png");
    ASSERT_TRUE(large.image());
    EXPECT_EQ(large.image()->width(), 1500);
}

TEST_F(CoverTest, ConstructionFromImage)
{
    Bytes png = encodedPicture(30, 20, wxBITMAP_TYPE_PNG);
    wxMemoryInputStream in(png.data(), png.size());
    wxImage loaded(in, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(loaded.IsOk());

    Cover cover(WxImageDecoder::Wrap(loaded));
    ASSERT_TRUE(cover.isOk());
    EXPECT_EQ(cover.dimensions(), (PictureSize{30, 20}));
    EXPECT_EQ(cover.mimeType(), "image/png");
    // Made from pixels, the cover holds no loaded bytes, so dataSize is 0. Its MIME type and
    // extension follow the image's type.
    EXPECT_EQ(cover.dataSize(), 0u);
    EXPECT_EQ(cover.fileExtension(), "png");
    // Encoded once, then the same bytes at every later write.
    Cover::Bytes first = cover.pictureData();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(cover.pictureData(), first);
    EXPECT_TRUE(cover.hasPictureData());

    // An empty image, an image with no type and an image 1201 pixels wide all give covers that are
    // not ok. 1200x1200 is accepted.
    EXPECT_FALSE(Cover(WxImageDecoder::Wrap(wxImage())).isOk());
    EXPECT_FALSE(Cover(WxImageDecoder::Wrap(wxImage(10, 10))).isOk()) << "an image without a type has no handler";
    wxImage wide = loaded.Scale(1201, 10);
    wide.SetType(wxBITMAP_TYPE_PNG);
    EXPECT_FALSE(Cover(WxImageDecoder::Wrap(wide)).isOk());
    wxImage edge = loaded.Scale(1200, 1200);
    edge.SetType(wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(Cover(WxImageDecoder::Wrap(edge)).isOk());

    // The pixels are the model's own: changing the image they came from, or the
    // one handed back, changes no cover.
    loaded.SetRGB(0, 0, 1, 2, 3);
    wxImage back = WxImageDecoder::Unwrap(cover.image());
    ASSERT_TRUE(back.IsOk());
    EXPECT_NE(back.GetRed(0, 0), 1);
    back.SetRGB(1, 1, 9, 9, 9);
    EXPECT_NE(WxImageDecoder::Unwrap(cover.image()).GetRed(1, 1), 9);
}

TEST_F(CoverTest, LinkAndEmbedRoundTrip)
{
    Bytes jpeg = encodedPicture(40, 30, wxBITMAP_TYPE_JPEG);
    Cover cover = Cover::FromPictureData(jpeg.data(), jpeg.size(), "image/jpeg");
    cover.setDescription("front");
    cover.setPictureType(3);
    wxString mp3 = folder + "/song.mp3";

    // link writes the kept bytes to the given file and turns the cover into a link whose url is
    // relative to folder.
    ASSERT_TRUE(cover.link(folder + "/song-1.jpg", folder));
    EXPECT_TRUE(cover.isLinked());
    EXPECT_EQ(cover.url(), "song-1.jpg");
    EXPECT_FALSE(cover.image());
    EXPECT_EQ(cover.dataSize(), jpeg.size()) << "link keeps the data size";
    EXPECT_EQ(read(folder + "/song-1.jpg"), jpeg) << "the kept bytes were written, not re-encoded";
    EXPECT_EQ(cover.linkPath(mp3), folder + "/song-1.jpg");
    EXPECT_EQ(cover.fileExtension(), "jpg");
    EXPECT_FALSE(cover.saveToFile(folder + "/x.jpg")) << "a link has no picture to save";

    // embed reads the linked file back, resolving the url from the song's path, and restores the
    // bytes, the MIME type, the description and the picture type.
    ASSERT_TRUE(cover.embed(mp3));
    EXPECT_FALSE(cover.isLinked());
    EXPECT_EQ(cover.url(), "");
    EXPECT_EQ(cover.mimeType(), "image/jpeg");
    EXPECT_EQ(cover.description(), "front");
    EXPECT_EQ(cover.pictureType(), 3);
    EXPECT_EQ(cover.pictureData(), jpeg);

    // A link whose file is gone stays the link it was.
    ASSERT_TRUE(cover.link(folder + "/gone.jpg", folder));
    Cover holder = cover;
    wxRemoveFile(folder + "/gone.jpg");
    LogCapture log;
    // Once the file is gone, embed fails and logs the read error, and the cover stays the same
    // link, still sharing its data with holder.
    EXPECT_FALSE(cover.embed(mp3));
    EXPECT_TRUE(log.has("'" + folder + "/gone.jpg' : Can not read the file (No such file or directory)."));
    EXPECT_TRUE(cover.isLinked());
    EXPECT_EQ(cover.url(), "gone.jpg");
    EXPECT_TRUE(cover.sharesDataWith(holder));

    // Linking into a folder that does not exist fails and changes nothing.
    Cover embedded = Cover::FromPictureData(jpeg.data(), jpeg.size(), "image/jpeg");
    LogCapture log2;
    // The parent folders are not created, so the write fails and the cover keeps its embedded
    // bytes.
    EXPECT_FALSE(embedded.link(folder + "/no/such/folder/a.jpg", folder));
    EXPECT_FALSE(embedded.isLinked());
    EXPECT_EQ(embedded.pictureData(), jpeg);
}

TEST_F(CoverTest, FileExtensionAndMemSize)
{
    Cover link;
    link.setMimeType("-->");
    link.setUrl("pics/front.gif");
    EXPECT_EQ(link.fileExtension(), "gif");
    link.setUrl("pics/front");
    EXPECT_EQ(link.fileExtension(), "");
    EXPECT_EQ(Cover().fileExtension(), "");

    Bytes png = encodedPicture(8, 8, wxBITMAP_TYPE_PNG);
    Cover cover = Cover::FromPictureData(png.data(), png.size(), "image/png");
    cover.setDescription("abc");
    // An 8x8 PNG described as "abc" counts its data, four per character of the description and of
    // "image/png" (3 + 9), and 172 more.
    EXPECT_EQ(cover.memSize(), MemSize(png.size() + 4 * (3 + 9) + 172));
    cover.reset();
    EXPECT_FALSE(cover.isOk());
    // After reset, the cover is no longer ok and counts only 12.
    EXPECT_EQ(cover.memSize(), 12);
}

