/*
 * Tests what the picture panel shows rather than what its commands do: how its thumbnails follow
 * the current file, the tag mode and changes to the Art field; which toolbar tools are enabled for
 * each tag mode and selection; and how each thumbnail's picture, info line and placeholder are
 * built, including for pictures that cannot be decoded. writeFiles() builds a.mp3 with pictures on
 * both the ID3v2 side and in a Lyrics3 block, so the general, ID3v2 and ID3v1 views list three,
 * two and one pictures.
 */
#include "CoverPanelFixture.h"

#include "app/MenuIds.h"
#include "tags/MP3Tag.h"

#include <wx/aui/auibar.h>
#include <wx/filefn.h>

#include <cstdlib>

namespace {

// The order here is the order of each row's enabled flags in ToolEnablingAsATable.
const std::vector<int> AllTools = {ID_Menu_CoverAdd,          ID_Menu_CoverAddOnline,      ID_Menu_CoverRemoveAll,
                                   ID_Menu_CoverRemoveSelected, ID_Menu_CoverEditProperties, ID_Menu_CoverSave,
                                   ID_Menu_CoverEmbed,        ID_Menu_CoverLink};

class CoverListCtrlTest : public CoverPanelTest {
protected:
    // a.mp3: an embedded PNG (front cover), a link to a PNG beside it, and a
    // link in the Lyrics3 block; b.mp3: no picture.
    void writeFiles()
    {
        front = picture(1000, 500);
        linked = picture(60, 40);
        fixture::writeFile(dir.path("beside.png"), linked);
        fixture::Id3v1Spec v1;
        v1.title = "a";
        // Built byte by byte: an ID3v2 tag with two pictures, four MPEG frames, a Lyrics3v2 block
        // whose IMG field links beside.png with the description "v1 link", then an ID3v1 tag.
        const fixture::Bytes a = fixture::concat(
            {v2tag({fixture::textFrame("TIT2", "a"), apic(front, "image/png", 3, "front"),
                    apic(fixture::bytes("beside.png"), "-->", 4, "back")}),
             fixture::mpegFrames(fixture::FrameSpec{}, 4),
             fixture::lyrics3v2({{"IND", "00"}, {"IMG", "beside.png||v1 link||\r\n"}}), fixture::id3v1(v1)});
        fixture::writeFile(dir.path("a.mp3"), a);
        put("b.mp3", mp3({fixture::textFrame("TIT2", "b")}));
    }

    static fixture::Bytes v2tag(const std::vector<fixture::Id3v2Frame>& frames)
    {
        fixture::Id3v2Spec tag;
        tag.frames = frames;
        tag.padding = 64;
        return fixture::id3v2Tag(tag);
    }

    fixture::Bytes front, linked;
};

// The panel is shown before any file is current, so it starts empty with no file.
TEST_F(CoverListCtrlTest, FollowsTheCurrentFileItsArtFieldAndTheTagMode)
{
    writeFiles();
    load(GeneralTag);
    showPanel();
    EXPECT_EQ(thumbs()->GetCount(), 0);
    EXPECT_EQ(panel->file(), nullptr);

    changer->setCurrentFile(0);
    // The general view lists the two ID3v2 pictures first, then the Lyrics3 link as item 2.
    ASSERT_EQ(thumbs()->GetCount(), 3);
    EXPECT_EQ(item(0)->m_lineBelow, "Cover Front");
    EXPECT_EQ(item(0)->m_lineBelow2, "front");
    EXPECT_EQ(item(1)->m_lineAbove2, "URL: beside.png");
    EXPECT_EQ(item(2)->m_lineBelow2, "v1 link");

    changer->setCurrentFile(1);
    EXPECT_EQ(thumbs()->GetCount(), 0);
    changer->setCurrentFile(0);

    // The ID3v1 view shows only the Lyrics3 link, the ID3v2 view only the two APIC pictures.
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    EXPECT_EQ(thumbs()->GetCount(), 1);
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    EXPECT_EQ(thumbs()->GetCount(), 2);

    // A change of the Art field made elsewhere refills the list.
    file(0)->id3v2().removeCover(1);
    changer->fieldChanged(0, MP3FieldCode::Art);
    EXPECT_EQ(thumbs()->GetCount(), 1);
    // A second picture is removed, but the Title notification must not refill, so the count stays
    // at 1.
    file(0)->id3v2().removeCover(0);
    changer->fieldChanged(0, MP3FieldCode::Title);
    EXPECT_EQ(thumbs()->GetCount(), 1) << "other fields leave the list alone";

    changer->setCurrentFile(-1);
    EXPECT_EQ(thumbs()->GetCount(), 0);
}

// Which tools are enabled, for (tag mode, selected thumbnails); the order of
// AllTools: add, web, delete all, delete, edit, save, embed, link.
TEST_F(CoverListCtrlTest, ToolEnablingAsATable)
{
    writeFiles();
    load(GeneralTag);
    showPanel();
    // Eight false flags, one per entry of AllTools.
    const std::vector<bool> none(8, false);
    EXPECT_EQ(enabledTools(AllTools), none) << "no current file";

    struct Row {
        const char* name;
        TagMode mode;
        std::vector<int> selected;
        std::vector<bool> enabled;
    };
    // An embedded picture enables link but not embed, a linked one embed but not link, and the
    // Lyrics3 link neither; in the ID3v1 view index 0 is that Lyrics3 link.
    const Row rows[] = {
        {"nothing selected", GeneralTag, {}, {1, 1, 1, 0, 0, 0, 0, 0}},
        {"an embedded picture", GeneralTag, {0}, {1, 1, 1, 1, 1, 1, 0, 1}},
        {"a linked picture", GeneralTag, {1}, {1, 1, 1, 1, 1, 1, 1, 0}},
        {"one of each", GeneralTag, {1, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"the ID3v1 side's link in the general view", GeneralTag, {2}, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"ID3v2 view, the link", Id3v2Tag, {1}, {1, 1, 1, 1, 1, 1, 1, 0}},
        {"ID3v1 view", Id3v1Tag, {0}, {1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TagModeHolder::Instance()->setMode(row.mode);
        changer->setCurrentFile(0);
        // Each row starts from only its own selection, not the previous row's.
        thumbs()->clearSelection();
        for (int i : row.selected)
            thumbs()->Select(i, true);
        EXPECT_EQ(enabledTools(AllTools), row.enabled);
    }
    changer->setCurrentFile(-1);
    EXPECT_EQ(enabledTools(AllTools), none);
}

// Thumbnails of pictures that show, and of pictures that cannot: the
// undecodable and the huge ones keep their place, say why, and stay in the
// tag as their bytes.
TEST_F(CoverListCtrlTest, ThumbnailsScaleAndPlaceholdersSayWhy)
{
    // A 100x80 JPEG, small enough to be shown at its own size.
    const fixture::Bytes small = picture(100, 80, wxBITMAP_TYPE_JPEG);
    // A WebP header with no image data; its info line is expected to give dimensions while the
    // thumbnail stays a placeholder.
    const fixture::Bytes webp = fixture::concat({fixture::bytes("RIFF"), fixture::le32(30), fixture::bytes("WEBPVP8X"),
                                                 fixture::le32(10), fixture::Bytes{0, 0, 0, 0},
                                                 fixture::Bytes{0x7F, 0x02, 0x00, 0xDF, 0x01, 0x00},
                                                 fixture::repeat(0, 8)});
    // A JPEG whose scan header claims nine components: libjpeg gives up on it.
    fixture::Bytes damaged = small;
    // The bound i + 4 < size keeps damaged[i + 4] inside the buffer; only the first 0xFF 0xDA
    // marker is changed.
    for (std::size_t i = 0; i + 4 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xDA) {
            damaged[i + 4] = 9;
            break;
        }
    // A PNG that declares 20,000 x 20,000 pixels: 1.2 GB once decoded.
    const fixture::Bytes huge =
        fixture::concat({fixture::bytes("\x89PNG\r\n\x1A\n"), fixture::be32(13), fixture::bytes("IHDR"),
                         fixture::be32(20000), fixture::be32(20000), fixture::Bytes{8, 2, 0, 0, 0}, fixture::be32(0),
                         fixture::be32(10), fixture::bytes("IDAT"), fixture::repeat(1, 10), fixture::be32(0)});
    // Six pictures: five embedded, and a link to gone.png, which is never written.
    put("c.mp3", mp3({fixture::textFrame("TIT2", "c"), apic(picture(1000, 500), "image/png", 3, "wide"),
                      apic(small, "image/jpeg", 0, "small"), apic(webp, "image/webp", 0, "webp"),
                      apic(damaged, "image/jpeg", 0, "damaged"), apic(huge, "image/png", 0, "huge"),
                      apic(fixture::bytes("gone.png"), "-->", 0, "missing")}));
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(0);
    ASSERT_EQ(thumbs()->GetCount(), 6);

    struct Row {
        int index;
        wxSize bitmap; // -1 x -1: none
        wxString above;
        wxString placeholder;
    };
    // The expected size texts come from SizeText itself, so the rows depend only on the byte
    // counts.
    const auto kb = [](std::size_t n) { return ArtThumbnailItem::SizeText(std::uint32_t(n)); };
    // The 1000x500 PNG becomes a 200x100 bitmap, keeping its 2:1 shape; the missing link's line
    // has no dimensions, and its 8 bytes are the length of "gone.png".
    const Row rows[] = {
        {0, wxSize(200, 100), "PNG   1000x500   " + kb(picture(1000, 500).size()), ""},
        {1, wxSize(100, 80), "JPEG   100x80   " + kb(small.size()), ""},
        {2, wxSize(-1, -1), "WEBP   640x480   " + kb(webp.size()), "Can not be shown"},
        {3, wxSize(-1, -1), "JPEG   100x80   " + kb(damaged.size()), "Can not be shown"},
        {4, wxSize(-1, -1), "PNG   20000x20000   " + kb(huge.size()), "Too large to show"},
        {5, wxSize(-1, -1), "-->   8 bytes", "File not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        ArtThumbnailItem* it = item(row.index);
        // A thumbnail without a bitmap is compared as -1 x -1, the rows' mark for none.
        EXPECT_EQ(it->bitmap().IsOk() ? it->bitmap().GetSize() : wxSize(-1, -1), row.bitmap);
        EXPECT_EQ(it->m_lineAbove, row.above);
        EXPECT_EQ(it->placeholder(), row.placeholder);
    }
    EXPECT_EQ(item(5)->m_lineAbove2, "URL: gone.png");

    // Looking at the pictures kept none of them in memory: they are still
    // read from the file when needed.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(file(0)->getCover(Id3v2Tag, std::size_t(i)).isPictureDataLoaded()) << i;

    // The ones that cannot be shown go back into the file unchanged.
    ASSERT_TRUE(changer->save(0));
    // Indices 2 to 4 are the pictures that could not be shown; their bytes must be written back
    // exactly.
    const std::vector<std::string> onDisk = apicsOnDisk("c.mp3");
    ASSERT_EQ(onDisk.size(), 6u);
    EXPECT_EQ(onDisk[2], "0|webp|image/webp|" + hex(webp));
    EXPECT_EQ(onDisk[3], "0|damaged|image/jpeg|" + hex(damaged));
    EXPECT_EQ(onDisk[4], "0|huge|image/png|" + hex(huge));
}

TEST_F(CoverListCtrlTest, SizesReadAsBytesBelowOneThousandThenKilobytes)
{
    // Below 1000 the size is given in bytes; from 1000 it is divided by 1000 with two decimals, so
    // 123456 gives 123.46 KB.
    EXPECT_EQ(ArtThumbnailItem::InfoLine("image/jpeg", 100, 80, 999), "JPEG   100x80   999 bytes");
    EXPECT_EQ(ArtThumbnailItem::InfoLine("image/jpeg", 100, 80, 1000), "JPEG   100x80   1.00 KB");
    EXPECT_EQ(ArtThumbnailItem::InfoLine("image/png", 1, 2, 123456), "PNG   1x2   123.46 KB");
    EXPECT_EQ(ArtThumbnailItem::InfoLine("-->", 3, 4, 5), "-->   3x4   5 bytes");
}

// A link relative to the MP3 file is found beside it, whatever the current
// folder; its size is the file's.
TEST_F(CoverListCtrlTest, RelativeLinksAreFoundBesideTheMp3File)
{
    // The ID3v2 view lists the embedded front and the link to beside.png.
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(0);
    ASSERT_EQ(thumbs()->GetCount(), 2);
    // The bitmap is the linked file's 60x40 picture.
    EXPECT_EQ(item(1)->bitmap().GetSize(), wxSize(60, 40));
    // The size is the file's length, not the length of the name stored in the frame.
    EXPECT_EQ(item(1)->m_lineAbove, "-->   60x40   " + ArtThumbnailItem::SizeText(std::uint32_t(linked.size())));
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the panel with several
// thumbnails: one linked, one that no decoder reads, one selected.
TEST_F(CoverListCtrlTest, Screenshot)
{
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    // Without the variable the test is skipped rather than failing.
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    fixture::writeFile(dir.path("beside.png"), picture(160, 120));
    const fixture::Bytes webp = fixture::concat({fixture::bytes("RIFF"), fixture::le32(30), fixture::bytes("WEBPVP8X"),
                                                 fixture::le32(10), fixture::Bytes{0, 0, 0, 0},
                                                 fixture::Bytes{0x7F, 0x02, 0x00, 0xDF, 0x01, 0x00},
                                                 fixture::repeat(0, 8)});
    put("s.mp3", mp3({fixture::textFrame("TIT2", "s"), apic(picture(600, 600, wxBITMAP_TYPE_JPEG), "image/jpeg", 3,
                                                             "Front of the sleeve"),
                      apic(fixture::bytes("beside.png"), "-->", 4, "back, linked"),
                      apic(webp, "image/webp", 0, "webp picture"), apic(picture(300, 120), "image/png", 19, "logo")}));
    load(GeneralTag);
    showPanel(700, 620);
    changer->setCurrentFile(0);
    // Item 1, the linked picture, is selected for the picture.
    thumbs()->Select(1, true);
    thumbs()->SetFocus();
    // Updates the tools' enabled states before the shot is taken.
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "cover-list-panel"));
}

} // namespace
