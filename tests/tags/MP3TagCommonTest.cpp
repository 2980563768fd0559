// The ID3v2 tag wrapper and the merged view of the General mode, in memory.
#include "tags/MP3TagCommon.h"

#include "core/ViewCharsetHolder.h"

#include "AssertCapture.h"
#include "TagValues.h"

#include <gtest/gtest.h>

namespace {

using namespace tagvalues;

// The two tags of one file under the merged view, like MP3File holds them.
struct Tags {
    // v1 and v2 are declared before common, so both exist by the time common is built from
    // references to them.
    MP3TagId3v1 v1;
    MP3TagId3v2 v2;
    MP3TagCommon common{v1, v2};
};

// Restores the default view charset, also when a check fails half-way.
struct CharsetScope {
    // The charset is set globally through the holder instance, so it also affects tags created
    // after this object inside the same test.
    explicit CharsetScope(const wxString& name) { ViewCharsetHolder::Instance()->setCharset(name); }
    // The destructor resets the charset to an empty name, so later tests do not inherit the
    // charset set here.
    ~CharsetScope() { ViewCharsetHolder::Instance()->setCharset(wxString()); }
};

TEST(MP3TagId3v2Test, OperationsSetTheFlagsTheirKindNeeds)
{
    // Each case names an operation and the isModified and exists values expected after running it
    // on a fresh tag.
    struct Case {
        const char* name;
        void (*op)(MP3TagId3v2&);
        bool modified, exists;
    };
    // Setting a field, even to an empty value, and adding a cover or lyric make the tag exist.
    // Removals and insertLyric only mark it modified. removeTag on an absent tag and the count
    // getters change nothing.
    const Case cases[] = {
        {"setField empty", [](MP3TagId3v2& t) { t.setField(MP3FieldCode::Bpm, ""); }, true, true},
        {"addCover", [](MP3TagId3v2& t) { t.addCover(picture("a")); }, true, true},
        {"addLyric", [](MP3TagId3v2& t) { t.addLyric(lyric("x")); }, true, true},
        {"removeCoverByData miss", [](MP3TagId3v2& t) { t.removeCoverByData(picture("a")); }, true, false},
        {"removeAllCovers", [](MP3TagId3v2& t) { t.removeAllCovers(); }, true, false},
        {"insertLyric", [](MP3TagId3v2& t) { t.insertLyric(0, lyric("x")); }, true, false},
        {"removeAllLyrics", [](MP3TagId3v2& t) { t.removeAllLyrics(); }, true, false},
        {"removeTag of an absent tag", [](MP3TagId3v2& t) { t.removeTag(); }, false, false},
        {"counts", [](MP3TagId3v2& t) { t.coversCount(); t.lyricsCount(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tag per case keeps one operation's flags from leaking into the next.
        MP3TagId3v2 tag;
        c.op(tag);
        EXPECT_EQ(tag.isModified(), c.modified);
        EXPECT_EQ(tag.exists(), c.exists);
    }
}

TEST(MP3TagId3v2Test, PicturesAndLyricsKeepTheirMarkers)
{
    MP3TagId3v2 tag;
    const Cover a = picture("a");
    tag.addCover(a);
    // Inserting at 0 puts b first and moves a to index 1, which is why removeCoverByData(a) below
    // returns 1.
    tag.insertCover(0, picture("b"));
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    EXPECT_EQ(tag.removeCoverByData(a), 1);
    // Removing b as well empties the list, and the Art marker reads "1" only while pictures
    // remain.
    tag.removeCover(0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "");
    EXPECT_EQ(tag.coversCount(), 0);

    tag.addLyric(lyric("one"));
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "1");
    // setLyric replaces the lyric at index 0 rather than adding one.
    tag.setLyric(0, lyric("two"));
    EXPECT_EQ(tag.getLyric(0).text(), "two");
    tag.removeLyric(0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "");
}

TEST(MP3TagId3v2Test, FieldsAreUnicodeAndOnlyTagCodesAreAccepted)
{
    MP3TagId3v2 tag;
    tag.setField(MP3FieldCode::PaymentWebPage, "http://pay.example/");
    EXPECT_EQ(tag.getField(MP3FieldCode::PaymentWebPage), "http://pay.example/");
    EXPECT_TRUE(tag.isFieldToWriteInUnicode(MP3FieldCode::Title));
    AssertCapture asserts;
    // Filename is rejected by the ID3v2 tag. Reading Wxxx here raises a second assertion, so two
    // messages are captured, the first from setField.
    EXPECT_FALSE(tag.setField(MP3FieldCode::Filename, "x"));
    EXPECT_EQ(tag.getField(MP3FieldCode::Wxxx), "");
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "code.isId3v2Code()");
}

TEST(MP3TagId3v2Test, CopyDataSharesPicturesAndLeavesTheFlags)
{
    MP3TagId3v2 from, to;
    from.setField(MP3FieldCode::Composer, "Bach");
    const Cover a = picture("a");
    from.addCover(a);
    // copyData copies the values and shares the picture handle, but sets neither flag on the
    // target.
    to.copyData(from);
    EXPECT_EQ(to.getField(MP3FieldCode::Composer), "Bach");
    EXPECT_TRUE(to.getCover(0).sharesDataWith(a));
    EXPECT_FALSE(to.isModified());
    EXPECT_FALSE(to.exists());
}

// ---------------------------------------------------------------- merged view

TEST(MP3TagCommonTest, ShowsTheId3v2ValueElseTheId3v1Value)
{
    // The title lives only in ID3v1, the album in both tags, and the BPM only in ID3v2.
    Tags t;
    t.v1.setField(MP3FieldCode::Title, "A");
    t.v1.setField(MP3FieldCode::Album, "V1 album");
    t.v2.setField(MP3FieldCode::Album, "V2 album");
    t.v2.setField(MP3FieldCode::Bpm, "120");

    // The title comes from ID3v1, so it is neither read nor written as Unicode.
    EXPECT_EQ(t.common.getField(MP3FieldCode::Title), "A");
    EXPECT_FALSE(t.common.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_FALSE(t.common.isFieldToWriteInUnicode(MP3FieldCode::Title));
    // Where both tags hold a value, the ID3v2 one wins.
    EXPECT_EQ(t.common.getField(MP3FieldCode::Album), "V2 album");
    EXPECT_TRUE(t.common.isFieldToWriteInUnicode(MP3FieldCode::Album));
    EXPECT_EQ(t.common.getField(MP3FieldCode::Bpm), "120");
    // Above 16 the ID3v2 tag answers even for an empty value.
    EXPECT_TRUE(t.common.isFieldToWriteInUnicode(MP3FieldCode::Composer));
    // The merged view keeps its own flags. Changing v1 and v2 directly leaves them false.
    EXPECT_FALSE(t.common.isModified());
    EXPECT_FALSE(t.common.exists());
}

TEST(MP3TagCommonTest, SetFieldWritesEveryTagThatExists)
{
    {
        SCOPED_TRACE("both tags");
        Tags t;
        t.v1.setField(MP3FieldCode::Title, "A");
        t.v2.setField(MP3FieldCode::Album, "X");
        // The title is 300 characters, longer than the ID3v1 side keeps. The ID3v2 tag takes it
        // whole, and the ID3v1 side takes its first 250.
        const wxString longTitle(wxUniChar('t'), 300);
        EXPECT_TRUE(t.common.setField(MP3FieldCode::Title, longTitle));
        EXPECT_EQ(t.v2.getField(MP3FieldCode::Title), longTitle);
        // What the ID3v1 side can hold of it.
        EXPECT_EQ(t.v1.getField(MP3FieldCode::Title), longTitle.Left(250));
        // The ID3v1 side keeps only the number before the slash of a "track/total" value.
        t.common.setField(MP3FieldCode::Track, "3/12");
        EXPECT_EQ(t.v2.getField(MP3FieldCode::Track), "3/12");
        EXPECT_EQ(t.v1.getField(MP3FieldCode::Track), "3");
    }
    {
        SCOPED_TRACE("neither tag");
        Tags t;
        // With no tag present, only the ID3v2 tag is created, and the ID3v1 side stays absent and
        // empty.
        t.common.setField(MP3FieldCode::Title, "A");
        EXPECT_TRUE(t.v2.exists());
        EXPECT_FALSE(t.v1.exists());
        EXPECT_EQ(t.v1.getField(MP3FieldCode::Title), "");
    }
    {
        SCOPED_TRACE("only ID3v1");
        Tags t;
        t.v1.setField(MP3FieldCode::Artist, "B");
        // With only ID3v1 present, the title goes to it alone and no ID3v2 tag is created.
        t.common.setField(MP3FieldCode::Title, "A");
        EXPECT_FALSE(t.v2.exists());
        EXPECT_EQ(t.v1.getField(MP3FieldCode::Title), "A");
        // PlayCounter goes to the ID3v2 tag instead, which makes it exist.
        t.common.setField(MP3FieldCode::PlayCounter, "5");
        EXPECT_TRUE(t.v2.exists());
        EXPECT_EQ(t.v2.getField(MP3FieldCode::PlayCounter), "5");
    }
}

TEST(MP3TagCommonTest, TheId3v1SideReceivesStoredText)
{
    const wxString display(L"\u041F\u0440\u0438\u0432\u0435\u0442"); // Cyrillic
    // Declared before t, so the charset is set before the tags are written and is reset after they
    // are destroyed.
    CharsetScope cyrillic("WINDOWS-1251");
    Tags t;
    t.v1.setField(MP3FieldCode::Artist, "old");
    t.v2.setField(MP3FieldCode::Album, "x");
    t.common.setField(MP3FieldCode::Title, display);
    EXPECT_EQ(t.v2.getField(MP3FieldCode::Title), display);
    // The windows-1251 bytes, as the ID3v1 codec reads them back.
    EXPECT_EQ(t.v1.getField(MP3FieldCode::Title), wxString(L"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2"));
    // fromId3v1Text maps the stored characters back through the view charset and restores the
    // displayed text.
    EXPECT_EQ(fromId3v1Text(t.v1.getField(MP3FieldCode::Title)), display);

    // Greek has no bytes in windows-1251: the ID3v1 value is not replaced by
    // something else.
    t.common.setField(MP3FieldCode::Artist, wxString(L"\u03B1\u03B2"));
    EXPECT_EQ(t.v2.getField(MP3FieldCode::Artist), wxString(L"\u03B1\u03B2"));
    EXPECT_EQ(t.v1.getField(MP3FieldCode::Artist), "old");
}

TEST(MP3TagCommonTest, PictureIndexesRunThroughId3v2ThenId3v1)
{
    Tags t;
    const Cover p1 = picture("1"), p2 = picture("2"), l1 = linkTo("a.jpg");
    t.v2.addCover(p1);
    t.v2.addCover(p2);
    t.v1.addCover(l1);
    // Indexes 0 and 1 are the two ID3v2 pictures, and index 2 is the first ID3v1 one.
    EXPECT_EQ(t.common.coversCount(), 3);
    EXPECT_TRUE(t.common.getCover(2).sharesDataWith(l1));

    const Cover x = picture("x"), y = linkTo("y.jpg");
    t.common.insertCover(2, x); // at the ID3v2 count: appended to ID3v2
    EXPECT_EQ(t.v2.coversCount(), 3);
    EXPECT_TRUE(t.v2.getCover(2).sharesDataWith(x));
    // Index 4 is 3 ID3v2 pictures plus 1, so y becomes index 1 of the ID3v1 list, after l1.
    t.common.insertCover(4, y);
    EXPECT_EQ(t.v1.coversCount(), 2);
    EXPECT_TRUE(t.v1.getCover(1).sharesDataWith(y));

    // The index within the tag that held it.
    EXPECT_EQ(t.common.removeCoverByData(l1), 0);
    EXPECT_EQ(t.common.removeCoverByData(p2), 1);
    EXPECT_EQ(t.common.removeCoverByData(picture("none")), -1);
    // ID3v2 now holds p1 and x, so z is appended there at index 2. The return value is again an
    // index within that tag.
    EXPECT_EQ(t.common.addCover(picture("z")), 2);

    AssertCapture asserts;
    // Index 9 is past both lists. The range check on the ID3v1 side reports it and an invalid
    // cover comes back.
    EXPECT_FALSE(t.common.getCover(9).isOk());
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "idx < m_id3v1Tag.coversCount()");

    // removeAllCovers empties both lists and clears the Art marker on each side.
    t.common.removeAllCovers();
    EXPECT_EQ(t.common.coversCount(), 0);
    EXPECT_EQ(t.v1.getField(MP3FieldCode::Art), "");
    EXPECT_EQ(t.v2.getField(MP3FieldCode::Art), "");
}

TEST(MP3TagCommonTest, ALyricGoesToBothSidesAsACopyOnId3v1)
{
    Tags t;
    const Lyric words = lyric("words");
    // One lyric goes to both tags. ID3v2 shares the given handle, and the ID3v1 side gets its own
    // copy with the same text.
    EXPECT_EQ(t.common.addLyric(words), 0);
    EXPECT_TRUE(t.v2.getLyric(0).sharesDataWith(words));
    EXPECT_FALSE(t.v1.getLyric(0).sharesDataWith(words));
    EXPECT_EQ(t.v1.getLyric(0).text(), "words");
    // Adding the copy makes the ID3v1 side exist and marks it modified.
    EXPECT_TRUE(t.v1.exists());
    EXPECT_TRUE(t.v1.isModified());
    // Lyric indexes run like picture indexes: 0 is the ID3v2 lyric and 1 the ID3v1 one.
    EXPECT_EQ(t.common.lyricsCount(), 2);
    EXPECT_EQ(t.common.getLyric(1).text(), "words");

    // Index 1 falls on the ID3v1 side, so only its lyric goes.
    t.common.removeLyric(1);
    EXPECT_EQ(t.v1.lyricsCount(), 0);
    t.common.removeAllLyrics();
    EXPECT_EQ(t.common.lyricsCount(), 0);
}

TEST(MP3TagCommonTest, ClearAndRemoveTagReachBothTags)
{
    Tags t;
    t.v1.setField(MP3FieldCode::Title, "A");
    t.v2.setField(MP3FieldCode::Title, "B");
    // removeTag reaches both tags, and the merged title then has no source.
    t.common.removeTag();
    EXPECT_FALSE(t.v1.exists());
    EXPECT_FALSE(t.v2.exists());
    EXPECT_EQ(t.common.getField(MP3FieldCode::Title), "");

    t.v2.setField(MP3FieldCode::Title, "C");
    // clear empties the values but leaves the ID3v2 tag existing, unlike removeTag.
    t.common.clear();
    EXPECT_TRUE(t.v2.exists());
    EXPECT_EQ(t.v2.getField(MP3FieldCode::Title), "");
}

} // namespace
