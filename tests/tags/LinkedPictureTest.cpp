#include "tags/Cover.h"
#include "tags/LinkedPicture.h"

#include "LogCapture.h"
#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace fixture;
using testutil::LogCapture;

namespace {

Bytes png(std::size_t padTo = 0)
{
    Bytes b = concat({bytes("\x89PNG\r\n\x1A\n"), be32(13), bytes("IHDR"), be32(30), be32(20), Bytes{8, 2, 0, 0, 0},
                      be32(0), be32(10), bytes("IDAT"), repeat(0x55, 10), be32(0)});
    if (b.size() < padTo)
        b.resize(padTo, 0);
    return b;
}

// The magic bytes of each format the extension of a saved picture comes
// from, and bytes of none.
struct Magic {
    const char* name;
    Bytes bytes;
    const char* ext;
};

std::vector<Magic> magics()
{
    return {
        {"jpeg", concat({Bytes{0xFF, 0xD8, 0xFF, 0xE0}, junk(40)}), "jpg"},
        {"png", png(), "png"},
        {"gif", concat({bytes("GIF89a"), junk(40)}), "gif"},
        {"bmp", concat({bytes("BM"), le32(100), le32(0), le32(54), le32(40), junk(40)}), "bmp"},
        {"webp", concat({bytes("RIFF"), le32(40), bytes("WEBPVP8 "), junk(40)}), "webp"},
        {"tiff (Intel)", concat({bytes("II*"), Bytes{0}, junk(40)}), "tiff"},
        {"tiff (Motorola)", concat({bytes("MM"), Bytes{0, 42}, junk(40)}), "tiff"},
        {"a desktop entry", bytes("[Desktop Entry]\nExec=sh -c 'echo hi'\n"), "bin"},
        {"html", bytes("<html><script>alert(1)</script></html>"), "bin"},
        {"text that starts like a bitmap", bytes("BMW owners' club, minutes of the meeting"), "bin"},
        {"nothing", Bytes{}, "bin"},
    };
}

class LinkedPictureTest : public ::testing::Test {
protected:
    wxString at(const std::string& name) const { return wxString::FromUTF8(album.path(name)); }

    TempDir album;
    TempDir elsewhere;
};

} // namespace

// Whatever MIME type the tag names, a saved picture's extension is what its
// bytes are: "x.desktop" or "x.html" would be opened as what the name says.
TEST(PictureExtension, ComesFromTheBytesNeverFromTheMimeType)
{
    TempDir dir;
    for (const Magic& row : magics()) {
        for (const char* mime : {"image/desktop", "image/html", "image/png", "", "text/html"}) {
            SCOPED_TRACE(std::string(row.name) + " as " + mime);
            const Cover cover = Cover::FromPictureData(row.bytes.data(), row.bytes.size(), mime);
            EXPECT_EQ(cover.fileExtension(), row.ext);
            EXPECT_EQ(PictureExtensionOfMagic(row.bytes.data(), row.bytes.size()), row.ext);
        }
        // Saved under that name, the bytes are written as they are.
        if (row.bytes.empty())
            continue; // no picture to save
        const Cover cover = Cover::FromPictureData(row.bytes.data(), row.bytes.size(), "image/desktop");
        const std::string out = dir.path(std::string("saved-") + row.name + "." + row.ext);
        ASSERT_TRUE(cover.saveToFile(wxString::FromUTF8(out))) << row.name;
        EXPECT_EQ(readFile(out), row.bytes);
    }
}

// Each row: what a link of a tag names, where the file lies, and what reading
// it gives. Nothing but a regular picture file of at most 2 MB is read, and
// nothing blocks: not a FIFO, not a device.
TEST_F(LinkedPictureTest, ALinkIsReadOnlyAsARegularPictureFile)
{
    writeFile(album.path("front.png"), png());
    ASSERT_EQ(mkdir(album.path("art").c_str(), 0755), 0);
    writeFile(album.path("art/back.png"), png());
    writeFile(album.path("notes.png"), bytes("[Desktop Entry]\nExec=sh\n"));
    writeFile(album.path("huge.png"), png(std::size_t(Cover::MaxFileSize) + 1));
    writeFile(album.path("limit.png"), png(std::size_t(Cover::MaxFileSize)));
    ASSERT_EQ(mkfifo(album.path("pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(album.path("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(elsewhere.path("secret").c_str(), 0700), 0);
    writeFile(elsewhere.path("secret/id_rsa"), bytes("-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    writeFile(elsewhere.path("cover.png"), png());
    ASSERT_EQ(symlink(elsewhere.path("cover.png").c_str(), album.path("linked-out.png").c_str()), 0);
    ASSERT_EQ(symlink("front.png", album.path("linked-in.png").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.path("gone.png").c_str(), album.path("dangling.png").c_str()), 0);
    // "../secret/id_rsa" from the album folder, as a tag gives it.
    const std::string up = "../" + wxFileName(elsewhere.path()).GetFullName().ToStdString() + "/secret/id_rsa";

    struct Row {
        const char* what;
        wxString link;
        bool inside;
        int error; // 0: read
    } rows[] = {
        {"a picture in the folder", at("front.png"), true, 0},
        {"a picture in a folder below", at("art/back.png"), true, 0},
        {"a picture outside", wxString::FromUTF8(elsewhere.path("cover.png")), false, 0},
        {"a link in the folder to a picture outside", at("linked-out.png"), false, 0},
        {"a link in the folder to a picture in it", at("linked-in.png"), true, 0},
        {"a key beside the folder", wxString::FromUTF8(album.path(up)), false, LinkedPicture::NotAPicture},
        {"text named like a picture", at("notes.png"), true, LinkedPicture::NotAPicture},
        {"a picture at the size limit", at("limit.png"), true, 0},
        {"a picture over the size limit", at("huge.png"), true, EFBIG},
        {"a FIFO", at("pipe.png"), true, EINVAL},
        {"a folder", at("folder.png"), true, EISDIR},
        {"a device", "/dev/zero", false, EINVAL},
        {"a dangling link", at("dangling.png"), false, ENOENT},
        {"nothing", at("missing.png"), false, ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const LinkedPicture link(row.link, wxString::FromUTF8(album.path()));
        EXPECT_EQ(link.inside(), row.inside);
        LinkedPicture::Bytes bytes;
        int error = 0;
        EXPECT_EQ(link.read(bytes, error, Cover::MaxFileSize), row.error == 0);
        if (row.error == 0) {
            EXPECT_EQ(PictureFormatOfMagic(bytes.data(), bytes.size()), PictureFormat::Png);
        } else {
            EXPECT_EQ(error, row.error);
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// A file swapped for a link between the question and the read is not read.
TEST_F(LinkedPictureTest, AFileThatBecameALinkAfterItWasResolvedIsNotRead)
{
    writeFile(album.path("front.png"), png());
    writeFile(elsewhere.path("other.png"), png());
    const LinkedPicture link(at("front.png"), wxString::FromUTF8(album.path()));
    ASSERT_TRUE(link.inside());
    ASSERT_EQ(unlink(album.path("front.png").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.path("other.png").c_str(), album.path("front.png").c_str()), 0);
    LinkedPicture::Bytes bytes;
    int error = 0;
    EXPECT_FALSE(link.read(bytes, error, Cover::MaxFileSize));
    EXPECT_EQ(error, ELOOP);
}

// Embedding a linked picture reads it the same way; a refusal leaves the link.
TEST_F(LinkedPictureTest, EmbeddingReadsOnlyAPictureFile)
{
    writeFile(album.path("notes.png"), bytes("not a picture"));
    ASSERT_EQ(mkfifo(album.path("pipe.png").c_str(), 0644), 0);
    const wxString mp3 = at("song.mp3");
    struct Row {
        const char* url;
        wxString message;
    } rows[] = {
        {"notes.png", "'" + at("notes.png") + "' : Can not read the file (the file is not a picture)."},
        {"pipe.png", "'" + at("pipe.png") + "' : Can not read the file (it is not a regular file)."},
        {"/dev/zero", "'/dev/zero' : Can not read the file (it is not a regular file)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        Cover cover;
        cover.setMimeType(Cover::LinkMime);
        cover.setUrl(row.url);
        LogCapture log;
        EXPECT_FALSE(cover.embed(mp3));
        EXPECT_TRUE(cover.isLinked());
        EXPECT_EQ(cover.url(), row.url);
        EXPECT_EQ(log.errors, std::vector<wxString>{row.message});
    }
}
