/*
 * Checks the images embedded in the program against kIcons, the list of every image name the
 * program asks for, each with the size it is drawn at. LoadPngResource and LoadGifResource find an
 * image by name, in whatever case it is spelt, and decode it. Both decode through wxImage
 * handlers, so SetUpTestSuite must register the PNG and GIF handlers before any test runs. The
 * tests require that each listed icon loads at its listed size and has both transparent and drawn
 * pixels. They also require that the embedded table holds exactly the listed names plus the
 * throbber animation, and that wrong names or wrong types fail. IconSheet writes a picture of all
 * the icons only when asked to.
 */
#include "app/EmbeddedResources.h"
#include "app/ResourceImages.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The width and height are the decoded size, which the name does not always give: the two rating
// icons are 11×16 and refreshtree_16.png is 11×11.
struct ImageCase {
    const char* name;
    int width;
    int height;
};

// Every image the program asks for by name, with the size it is drawn at.
const std::vector<ImageCase> kIcons = {
    {"art_16.png", 16, 16}, {"art_add_16.png", 16, 16}, {"art_add_all_16.png", 16, 16},
    {"art_delete_16.png", 16, 16}, {"art_delete_all_16.png", 16, 16}, {"art_edit_16.png", 16, 16},
    {"art_embed_16.png", 16, 16}, {"art_embed_all_16.png", 16, 16}, {"art_link_16.png", 16, 16},
    {"art_link_all_16.png", 16, 16}, {"art_save_16.png", 16, 16}, {"art_save_all_16.png", 16, 16},
    {"art_web_16.png", 16, 16}, {"art_web_all_16.png", 16, 16}, {"art_web_all_24.png", 24, 24},
    {"zub_16.png", 16, 16}, {"zub_48.png", 48, 48}, {"cdrom_16.png", 16, 16},
    {"closeinactive_16.png", 16, 16}, {"close_16.png", 16, 16}, {"columns16.png", 16, 16},
    {"computer_16.png", 16, 16}, {"copy16.png", 16, 16}, {"copy24.png", 24, 24},
    {"copytag16.png", 16, 16}, {"copytag24.png", 24, 24}, {"cover_16.png", 16, 16},
    {"cut16.png", 16, 16}, {"cut24.png", 24, 24}, {"cuttag16.png", 16, 16},
    {"cuttag24.png", 24, 24}, {"delete16.png", 16, 16}, {"deleterow_16.png", 16, 16},
    {"deletetag16.png", 16, 16}, {"deletetagv116.png", 16, 16}, {"deletetagv216.png", 16, 16},
    {"dirtree_16.png", 16, 16}, {"disk_16.png", 16, 16}, {"editor_16.png", 16, 16},
    {"exefile_16.png", 16, 16}, {"filenamebytag_16.png", 16, 16}, {"find16.png", 16, 16},
    {"floppy_16.png", 16, 16}, {"folderopen_16.png", 16, 16}, {"folders_24.png", 24, 24},
    {"folder_16.png", 16, 16}, {"go_16.png", 13, 13}, {"go_url_16.png", 16, 16},
    {"harddrive_16.png", 16, 16}, {"help_16.png", 16, 16}, {"lyrics_16.png", 16, 16},
    {"lyrics_add_16.png", 16, 16}, {"lyrics_delete_16.png", 16, 16}, {"lyrics_delete_all_16.png", 16, 16},
    {"lyrics_save_16.png", 16, 16}, {"lyrics_save_all_16.png", 16, 16}, {"lyrics_web_16.png", 16, 16},
    {"lyrics_web_all_16.png", 16, 16}, {"lyrics_web_all_24.png", 24, 24}, {"movedown_16.png", 16, 16},
    {"movedown_24.png", 24, 24}, {"moveup_16.png", 16, 16}, {"moveup_24.png", 24, 24},
    {"normalfile_16.png", 16, 16}, {"open16.png", 16, 16}, {"paste16.png", 16, 16},
    {"paste24.png", 24, 24}, {"pastetag16.png", 16, 16}, {"pastetag24.png", 24, 24},
    {"play16.png", 16, 16}, {"play24.png", 24, 24}, {"playlist_16.png", 16, 16},
    {"playlist_default_16.png", 16, 16}, {"processor_16.png", 16, 16}, {"processor_24.png", 24, 24},
    {"ratingblank_16.png", 11, 16}, {"rating_16.png", 11, 16}, {"redo16.png", 16, 16},
    {"redo24.png", 24, 24}, {"refresh16.png", 16, 16}, {"refresh24.png", 24, 24},
    {"refreshfiles_16.png", 16, 16}, {"refreshtree_16.png", 11, 11}, {"relnum16.png", 16, 16},
    {"removable_16.png", 16, 16}, {"replace16.png", 16, 16}, {"rownum16.png", 16, 16},
    {"save16.png", 16, 16}, {"save24.png", 24, 24}, {"saveall16.png", 16, 16},
    {"saveall24.png", 22, 22}, {"sync16.png", 16, 16}, {"sync_mutual_16.png", 16, 16},
    {"sync_v1tov2_16.png", 16, 16}, {"sync_v2tov1_16.png", 16, 16}, {"tagbyfilename_16.png", 16, 16},
    {"tag_16.png", 16, 16}, {"text_align_center_16.png", 16, 16}, {"text_align_left_16.png", 16, 16},
    {"undo16.png", 16, 16}, {"undo24.png", 24, 24}, {"viewcommontag_16.png", 16, 16},
    {"viewcurrenttag_16.png", 16, 16}, {"viewid3v1tag_16.png", 16, 16}, {"viewid3v2tag_16.png", 16, 16},
    {"web_16.png", 16, 16}, {"web_album_16.png", 16, 16}, {"web_album_24.png", 24, 24},
    {"web_tag_16.png", 16, 16}, {"web_tag_24.png", 24, 24},
};

// The test fixture holds no state of its own; its only job is to register the image decoders once
// for the whole suite.
class ResourceImagesTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The FindHandler checks keep a handler from
    // being added twice when one is already registered.
    static void SetUpTestSuite()
    {
        // The application installs every handler at start-up; the tests only
        // need the two the loaders decode with.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
            wxImage::AddHandler(new wxGIFHandler);
    }
};

// Upper-cases the characters at even indices and leaves the rest as they are: "open16.png" becomes
// "OpEn16.pNg", which differs from both the lower-case and the upper-case spelling.
wxString mixedCase(const wxString& name)
{
    wxString out = name;
    for (size_t i = 0; i < out.size(); i += 2)
        out[i] = wxToupper(out[i]);
    return out;
}

TEST_F(ResourceImagesTest, EveryIconLoadsInAnyCaseAtItsSize)
{
    // Pins the list at 110 entries, so an entry added to or dropped from kIcons without a matching
    // change here fails at once.
    ASSERT_EQ(kIcons.size(), 110u);
    for (const ImageCase& icon : kIcons) {
        const wxString name = icon.name;
        // Each name is tried three ways: as listed, all in capitals and in mixed case. All three
        // must yield a valid bitmap of the listed size, so the lookup ignores case.
        for (const wxString& spelling : {name, name.Upper(), mixedCase(name)}) {
            SCOPED_TRACE(spelling.ToStdString());
            const wxBitmap bitmap = LoadPngResource(spelling);
            // ASSERT leaves the whole test at the first icon that fails to load, so the size
            // checks never read the size of an invalid bitmap.
            ASSERT_TRUE(bitmap.IsOk()) << "missing or undecodable icon " << spelling;
            // Compared with the table rather than with the number in the name: go_16.png must come
            // out 13×13 and saveall24.png 22×22.
            EXPECT_EQ(bitmap.GetWidth(), icon.width);
            EXPECT_EQ(bitmap.GetHeight(), icon.height);
        }
    }
}

// Icons sit on toolbars and grid cells of any colour: the background must show
// through their corners, and each must draw something.
TEST_F(ResourceImagesTest, EveryIconHasTransparencyAndContent)
{
    // Loads each icon by its listed spelling only; the other spellings are already covered by the
    // test above.
    for (const ImageCase& icon : kIcons) {
        SCOPED_TRACE(icon.name);
        const wxImage image = LoadPngResource(icon.name).ConvertToImage();
        // Required before the loop, because GetAlpha reads the alpha channel. An icon that carries
        // only a mask, or is fully opaque, fails here.
        ASSERT_TRUE(image.HasAlpha());
        int transparent = 0;
        long ink = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char a = image.GetAlpha(x, y);
                // transparent counts the pixels whose alpha is exactly 0, and ink sums alpha
                // values from 0 to 255. A fully opaque 16×16 icon would reach 65280.
                transparent += a == 0;
                ink += a;
            }
        // Needs at least one fully clear pixel. The cover threshold below uses integer arithmetic:
        // for 16×16 it is 255·256/10 = 6528, so the total alpha must exceed that.
        EXPECT_GT(transparent, 0);
        // At least a tenth of the area's worth of cover.
        EXPECT_GT(ink, 255L * image.GetWidth() * image.GetHeight() / 10);
    }
}

// Compares sets of names, so order and duplicates do not matter. An embedded image that no one
// asks for fails this test, and so does a requested image that is not embedded.
TEST_F(ResourceImagesTest, NothingIsEmbeddedThatNoOneAsksFor)
{
    std::set<std::string> known;
    for (const ImageCase& icon : kIcons)
        known.insert(icon.name);
    // The throbber is the one embedded image outside kIcons; it is loaded as a GIF animation, not
    // as a PNG.
    known.insert("throbber_32.gif");
    std::size_t count = 0;
    // Fills count with the number of entries and returns the table; the loop reads exactly that
    // many entries.
    const EmbeddedResource* table = embeddedResources(count);
    std::set<std::string> embedded;
    for (std::size_t i = 0; i < count; ++i)
        embedded.insert(table[i].name);
    EXPECT_EQ(embedded, known);
}

TEST_F(ResourceImagesTest, ThrobberIsAnAnimationOfSeveralFrames)
{
    // Spelt three ways, as for the icons, so the GIF lookup must ignore case too.
    for (const wxString& name : {wxString("throbber_32.gif"), wxString("THROBBER_32.GIF"), wxString("Throbber_32.Gif")}) {
        SCOPED_TRACE(name.ToStdString());
        const wxAnimation animation = LoadGifResource(name);
        ASSERT_TRUE(animation.IsOk());
        // The animation as a whole must report 32×32.
        EXPECT_EQ(animation.GetSize(), wxSize(32, 32));
    }
    // GTK's animation does not tell its frames: count them with the decoder.
    std::size_t size = 0;
    // Fetches the raw embedded bytes by name and type "GIF", with size set to their length; a null
    // result fails the assertion.
    const unsigned char* data = FindResourceData("throbber_32.gif", "GIF", size);
    ASSERT_NE(data, nullptr);
    wxMemoryInputStream stream(data, size);
    // The decoder must find at least 8 frames in the data.
    EXPECT_GE(wxImage::GetImageCount(stream, wxBITMAP_TYPE_GIF), 8);
    // Rewinds the stream, so frame 0 is decoded from the start of the data whatever position the
    // count left behind.
    stream.SeekI(0);
    // The third argument picks the frame by index; 0 is the first frame.
    wxImage first(stream, wxBITMAP_TYPE_GIF, 0);
    ASSERT_TRUE(first.IsOk());
    // GIF transparency comes through as a mask colour rather than as an alpha channel, so this
    // checks HasMask, not HasAlpha.
    EXPECT_TRUE(first.HasMask()) << "the spinner needs a transparent background";
}

TEST_F(ResourceImagesTest, UnknownNamesAndWrongTypesComeBackInvalid)
{
    // The type keeps PNG and GIF apart in both directions.
    EXPECT_FALSE(LoadPngResource("throbber_32.gif").IsOk());
    // A PNG name handed to the GIF loader fails, just as a GIF name does in the PNG loader above.
    EXPECT_FALSE(LoadGifResource("open16.png").IsOk());
    // Each of these is a near miss: an empty name, an unknown name, a name without its extension,
    // one with a trailing space and one with a folder prefix. Both loaders reject all of them, so
    // a lookup matches only a whole name, with no trimming or stripping of a path.
    for (const char* name : {"", "nosuchicon_16.png", "open16", "open16.png ", "resources/open16.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadPngResource(name).IsOk());
        EXPECT_FALSE(LoadGifResource(name).IsOk());
    }
}

// Draws every icon at 100 % and 200 % on a light and a dark strip, for a person
// to look at: set MIVOLT_ICON_SHEET to the PNG file to write.
TEST_F(ResourceImagesTest, IconSheet)
{
    // When the variable is not set, the test is skipped, so an ordinary run writes no file.
    const char* path = std::getenv("MIVOLT_ICON_SHEET");
    if (!path)
        GTEST_SKIP() << "MIVOLT_ICON_SHEET not set";
    const int perRow = 12;
    const int cellW = 80;
    const int cellH = 52;
    // Rounds up: (110 + 11) / 12 = 10 rows, and the last row holds 2 icons.
    const int rows = int((kIcons.size() + perRow - 1) / perRow);
    // The sheet is 12·80 = 960 px wide and 10·52·2 = 1040 px high, so each band of rows appears
    // twice, once light and once dark.
    wxBitmap sheet(perRow * cellW, rows * cellH * 2);
    {
        // The inner scope destroys the DC before SaveFile, which releases the bitmap from the DC
        // before it is written out.
        wxMemoryDC dc(sheet);
        for (int band = 0; band < 2; ++band) {
            dc.SetBrush(wxBrush(band == 0 ? wxColour(246, 245, 244) : wxColour(53, 53, 53)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            // Band 0 is the light strip from y = 0, and band 1 the dark strip from y = rows·cellH
            // = 520.
            dc.DrawRectangle(0, band * rows * cellH, perRow * cellW, rows * cellH);
        }
        for (size_t i = 0; i < kIcons.size(); ++i) {
            const wxImage image = LoadPngResource(kIcons[i].name).ConvertToImage();
            const int x = int(i % perRow) * cellW;
            for (int band = 0; band < 2; ++band) {
                // For example, icon 13 sits in row 1, column 1: x = 80, with y = 52 on the light
                // strip and y = 572 on the dark one.
                const int y = int(i / perRow) * cellH + band * rows * cellH;
                // The final true draws through the icon's transparency. An icon up to 24 px wide
                // is also drawn doubled at x + 32, so a 48 px copy ends exactly at the cell's 80
                // px edge.
                dc.DrawBitmap(wxBitmap(image), x + 4, y + 2, true);
                // The program icon is large enough as it is.
                if (image.GetWidth() <= 24)
                    dc.DrawBitmap(wxBitmap(image.Scale(image.GetWidth() * 2, image.GetHeight() * 2)), x + 32, y + 2,
                                  true);
            }
        }
    }
    ASSERT_TRUE(sheet.SaveFile(path, wxBITMAP_TYPE_PNG));
}

} // namespace
