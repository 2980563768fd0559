// Copies between the ID3v1 side and the ID3v2 tag of one file.
#include "tags/MP3File.h"

#include "core/ViewCharsetHolder.h"

#include "AssertCapture.h"
#include "TagValues.h"

#include <gtest/gtest.h>

namespace {

using namespace tagvalues;

// Points the shared ViewCharsetHolder at the named charset for one scope, then sets it back to an
// empty name on destruction, so a test that changes it leaves later tests as they were.
struct CharsetScope {
    explicit CharsetScope(const wxString& name) { ViewCharsetHolder::Instance()->setCharset(name); }
    ~CharsetScope() { ViewCharsetHolder::Instance()->setCharset(wxString()); }
};

// Both helpers read one field of one side through getFieldOfTag, so the checks see what the file
// reports for that tag.
wxString v1(const MP3File& f, int code) { return f.getFieldOfTag(code, Id3v1Tag); }
wxString v2(const MP3File& f, int code) { return f.getFieldOfTag(code, Id3v2Tag); }

// A file in memory with a few values on each side, as a load leaves it.
void fill(MP3File& f)
{
    // Title is equal on both sides, Artist exists only on ID3v1, Album and Track only on ID3v2,
    // and Year differs (1999 against 2024), so each rule of a sync has a field that shows it.
    f.id3v1().setField(MP3FieldCode::Title, "Same");
    f.id3v2().setField(MP3FieldCode::Title, "Same");
    f.id3v1().setField(MP3FieldCode::Artist, "V1 Artist");
    f.id3v2().setField(MP3FieldCode::Album, "V2 Album");
    f.id3v2().setField(MP3FieldCode::Track, "3/12");
    f.id3v1().setField(MP3FieldCode::Year, "1999");
    f.id3v2().setField(MP3FieldCode::Year, "2024");
    // Cleared last, so isModified after a sync reflects only what the sync did.
    f.setModified(false);
}

TEST(TagSyncTest, Id3v1ToId3v2)
{
    {
        SCOPED_TRACE("every field");
        MP3File f;
        fill(f);
        // With the blank-only flag false, every field takes the ID3v1 value: Artist and Year
        // arrive, and the expected empty Album and Track show that blanks are copied too.
        EXPECT_TRUE(f.syncTag(SyncId3v1ToId3v2, false));
        EXPECT_TRUE(f.isModified());
        EXPECT_EQ(v2(f, MP3FieldCode::Artist), "V1 Artist");
        EXPECT_EQ(v2(f, MP3FieldCode::Year), "1999");
        // An empty ID3v1 value empties the ID3v2 one.
        EXPECT_EQ(v2(f, MP3FieldCode::Album), "");
        EXPECT_EQ(v2(f, MP3FieldCode::Track), "");
    }
    {
        SCOPED_TRACE("only blank fields");
        MP3File f;
        fill(f);
        // With the flag true, only fields that are empty on ID3v2 are filled: Artist arrives,
        // while Year keeps 2024 and Album keeps its value.
        EXPECT_TRUE(f.syncTag(SyncId3v1ToId3v2, true));
        EXPECT_EQ(v2(f, MP3FieldCode::Artist), "V1 Artist");
        EXPECT_EQ(v2(f, MP3FieldCode::Year), "2024");
        EXPECT_EQ(v2(f, MP3FieldCode::Album), "V2 Album");
    }
    {
        SCOPED_TRACE("equal values still count as a copy");
        MP3File f;
        f.id3v1().setField(MP3FieldCode::Title, "Same");
        f.id3v2().setField(MP3FieldCode::Title, "Same");
        f.setModified(false);
        // Copying values that are already equal still returns true and marks the file modified.
        EXPECT_TRUE(f.syncTag(SyncId3v1ToId3v2, false));
        EXPECT_TRUE(f.isModified());
    }
}

TEST(TagSyncTest, Id3v2ToId3v1FitsTheValues)
{
    MP3File f;
    fill(f);
    // 260 copies of 'L'; the ID3v1 side is expected to keep only the first 250.
    const wxString longTitle(wxUniChar('L'), 260);
    f.id3v2().setField(MP3FieldCode::Title, longTitle);
    EXPECT_TRUE(f.syncTag(SyncId3v2ToId3v1, false));
    EXPECT_EQ(v1(f, MP3FieldCode::Title), longTitle.Left(250));
    EXPECT_EQ(v1(f, MP3FieldCode::Track), "3"); // the number of "3/12"
    // Not blank-only, so the missing ID3v2 Artist empties the ID3v1 one.
    EXPECT_EQ(v1(f, MP3FieldCode::Artist), "");
    EXPECT_EQ(v1(f, MP3FieldCode::Album), "V2 Album");

    MP3File g;
    fill(g);
    // Blank-only keeps the ID3v1 Artist and Year, and only the empty Track is filled, cut to "3".
    EXPECT_TRUE(g.syncTag(SyncId3v2ToId3v1, true));
    EXPECT_EQ(v1(g, MP3FieldCode::Artist), "V1 Artist");
    EXPECT_EQ(v1(g, MP3FieldCode::Year), "1999");
    EXPECT_EQ(v1(g, MP3FieldCode::Track), "3");
}

TEST(TagSyncTest, BothWaysFillsOnlyGaps)
{
    MP3File f;
    fill(f);
    // Even with the blank-only flag false, both ways fills only empty fields: conflicting Years
    // stay 1999 and 2024, and the Track reaches ID3v1 as "3".
    EXPECT_TRUE(f.syncTag(SyncBothWays, false));
    EXPECT_EQ(v1(f, MP3FieldCode::Album), "V2 Album");
    EXPECT_EQ(v2(f, MP3FieldCode::Artist), "V1 Artist");
    EXPECT_EQ(v1(f, MP3FieldCode::Year), "1999");
    EXPECT_EQ(v2(f, MP3FieldCode::Year), "2024");
    EXPECT_EQ(v1(f, MP3FieldCode::Track), "3");
    EXPECT_EQ(v2(f, MP3FieldCode::Track), "3/12");

    MP3File empty;
    // A file with no values reports nothing copied, stays unmodified, and neither tag is made to
    // exist.
    EXPECT_FALSE(empty.syncTag(SyncBothWays, false));
    EXPECT_FALSE(empty.isModified());
    EXPECT_FALSE(empty.id3v1().exists());
    EXPECT_FALSE(empty.id3v2().exists());
}

TEST(TagSyncTest, PictureLinksAndTheLyric)
{
    // Three bytes with a JPEG mime make an embedded picture; linkTo makes url-only covers.
    Cover embedded = Cover::FromPictureData("\xFF\xD8\xFF", 3, "image/jpeg");
    {
        SCOPED_TRACE("ID3v1 to ID3v2");
        MP3File f;
        f.id3v1().addCover(linkTo("a.jpg"));
        f.id3v1().addCover(linkTo("b.jpg"));
        f.id3v2().addCover(linkTo("a.jpg"));
        f.id3v1().addLyric(lyric("v1 words"));
        f.id3v2().addLyric(lyric("old 1"));
        f.id3v2().addLyric(lyric("old 2"));
        // ID3v2's single link and two lyrics are replaced by ID3v1's two links and one lyric, and
        // the copied cover must not share data with its source.
        f.syncTag(SyncId3v1ToId3v2, false);
        ASSERT_EQ(f.id3v2().coversCount(), 2);
        EXPECT_EQ(f.id3v2().getCover(1).url(), "b.jpg");
        EXPECT_FALSE(f.id3v2().getCover(1).sharesDataWith(f.id3v1().getCover(1)));
        ASSERT_EQ(f.id3v2().lyricsCount(), 1);
        EXPECT_EQ(f.id3v2().getLyric(0).text(), "v1 words");
        EXPECT_EQ(v2(f, MP3FieldCode::Art), "1");
        EXPECT_EQ(v2(f, MP3FieldCode::Lyrics), "1");
    }
    {
        SCOPED_TRACE("ID3v2 to ID3v1: embedded pictures stay");
        MP3File f;
        f.id3v2().addCover(embedded);
        f.id3v2().addCover(embedded.clone());
        // Embedded pictures are never copied to ID3v1, so it gets no cover and an empty Art field.
        f.syncTag(SyncId3v2ToId3v1, true);
        EXPECT_EQ(f.id3v1().coversCount(), 0);
        EXPECT_EQ(v1(f, MP3FieldCode::Art), "");
        f.id3v2().addCover(linkTo("c.jpg"));
        f.id3v2().addLyric(lyric("first"));
        f.id3v2().addLyric(lyric("second"));
        // Once a link is added it alone crosses, and of the two lyrics only the first reaches
        // ID3v1.
        EXPECT_TRUE(f.syncTag(SyncId3v2ToId3v1, true));
        ASSERT_EQ(f.id3v1().coversCount(), 1);
        EXPECT_EQ(f.id3v1().getCover(0).url(), "c.jpg");
        EXPECT_EQ(f.id3v1().getLyric(0).text(), "first");
        EXPECT_EQ(v1(f, MP3FieldCode::Art), "1");
    }
    {
        SCOPED_TRACE("both ways");
        MP3File f;
        f.id3v1().addCover(linkTo("a.jpg"));
        f.id3v2().addCover(linkTo("b.jpg"));
        f.id3v2().addLyric(lyric("v2 words"));
        // Each side gains the other's link, giving two covers on each, and ID3v1 gains the ID3v2
        // lyric.
        EXPECT_TRUE(f.syncTag(SyncBothWays, false));
        EXPECT_EQ(f.id3v1().coversCount(), 2);
        EXPECT_EQ(f.id3v2().coversCount(), 2);
        EXPECT_EQ(f.id3v1().getLyric(0).text(), "v2 words");
    }
    {
        SCOPED_TRACE("an empty ID3v1 marker does not hide ID3v2 pictures");
        MP3File f;
        f.id3v1().setField(MP3FieldCode::Title, "x");
        f.id3v2().addCover(embedded);
        // ID3v1 holds a title but no covers; copying it over must leave the embedded ID3v2 picture
        // and its Art value in place.
        f.syncTag(SyncId3v1ToId3v2, false);
        EXPECT_EQ(f.id3v2().coversCount(), 1);
        EXPECT_EQ(v2(f, MP3FieldCode::Art), "1");
    }
}

TEST(TagSyncTest, TextCrossesThroughTheViewCharset)
{
    // Under this charset, ID3v1 text holds one code point per stored byte: ID3v1 to ID3v2 turns
    // stored into display, and the reverse turns display back into stored.
    CharsetScope cyrillic("WINDOWS-1251");
    const wxString display(L"\u041F\u0440\u0438\u0432\u0435\u0442");
    const wxString stored(L"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2"); // its windows-1251 bytes

    MP3File f;
    f.id3v1().setField(MP3FieldCode::Title, stored);
    f.syncTag(SyncId3v1ToId3v2, false);
    EXPECT_EQ(v2(f, MP3FieldCode::Title), display);

    MP3File g;
    g.id3v2().setField(MP3FieldCode::Title, display);
    g.id3v2().setField(MP3FieldCode::Artist, wxString(L"\u03B1")); // no windows-1251 byte
    g.id3v1().setField(MP3FieldCode::Artist, "kept");
    // The Greek letter has no byte in the charset, so that field is not copied and ID3v1's "kept"
    // survives.
    g.syncTag(SyncId3v2ToId3v1, false);
    EXPECT_EQ(v1(g, MP3FieldCode::Title), stored);
    EXPECT_EQ(v1(g, MP3FieldCode::Artist), "kept");
}

TEST(TagSyncTest, AnUnknownWayChangesNothing)
{
    MP3File f;
    fill(f);
    // Collects assertion messages instead of aborting. Way 3 is not a known value, so exactly one
    // assertion fires with message "0", the call returns false and no field moves.
    AssertCapture asserts;
    EXPECT_FALSE(f.syncTag(3, false));
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "0");
    EXPECT_FALSE(f.isModified());
    EXPECT_EQ(v2(f, MP3FieldCode::Artist), "");
}

} // namespace
