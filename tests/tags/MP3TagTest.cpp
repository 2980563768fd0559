/*
 * Exercises MP3TagId3v1, the side of a file that holds the trailing ID3v1 block together with an
 * optional Lyrics3 block in front of it. In memory, the tests cover fields, picture links and a
 * single lyric; on disk, they cover loading and storing through a temporary file. The fixture
 * writes synthetic bytes built by the fixture helpers behind a run of MPEG frames. Tests then load
 * a tag from that file, edit it, store it back through a read-write handle and compare the bytes
 * or reload. Flags follow a fixed pattern: setters mark the tag modified and existing, a
 * successful store clears modified, and copyData sets neither.
 */
#include "tags/MP3Tag.h"

#include "AssertCapture.h"
#include "TagValues.h"
#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>

using namespace fixture;

namespace {

using namespace tagvalues;

// The title is longer than the 30 bytes an ID3v1 title field holds. Only the Lyrics3 ETT field can
// carry it whole, so the length shows which block a loaded title came from.
const std::string LongTitle = "A Title Longer Than Thirty Bytes Of The ID3v1 Block";

Bytes audio()
{
    // Eight default MPEG frames stand as the audio that every store must leave untouched in front
    // of the tags.
    return mpegFrames(FrameSpec{}, 8);
}

Bytes id3v1Full()
{
    Id3v1Spec spec;
    // The ID3v1 title gets only the first 30 bytes of LongTitle. A track number is set, which the
    // v1.0 case below lacks.
    spec.title = LongTitle.substr(0, 30);
    spec.artist = "Artist";
    spec.album = "Album";
    spec.year = "2001";
    spec.comment = "Comment";
    spec.track = 7;
    spec.genre = 17;
    return id3v1(spec);
}

Bytes lyrics3Full()
{
    // The ETT field carries the full title, AUT the writer and LYR the lyric. IMG holds one link,
    // which loads as URL "cover.jpg" with description "Front".
    return lyrics3v2({{"IND", "10"},
                      {"LYR", "First line\r\nSecond line"},
                      {"ETT", LongTitle},
                      {"AUT", "Writer"},
                      {"IMG", "cover.jpg||Front||\r\n"}});
}

class MP3TagId3v1Test : public ::testing::Test {
protected:
    // Each call replaces the whole file at the fixture's single path.
    std::string put(const Bytes& data)
    {
        writeFile(m_path, data);
        return m_path;
    }
    void load(MP3TagId3v1& tag)
    {
        FileEx file(m_path, wxFile::read);
        // In a void helper, ASSERT only leaves the helper, so the calling test carries on with an
        // unloaded tag.
        ASSERT_TRUE(file.IsOpened());
        tag.load(file);
    }
    bool store(MP3TagId3v1& tag)
    {
        FileEx file(m_path, wxFile::read_write);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function returning
        // bool.
        EXPECT_TRUE(file.IsOpened());
        return tag.store(file);
    }
    Bytes bytesOnDisk() const { return readFile(m_path); }

    TempDir m_dir;
    // Declared after m_dir, so the directory exists when the path is built from it.
    std::string m_path = m_dir.path("a.mp3");
};

// ---------------------------------------------------------------- flags and fields

TEST_F(MP3TagId3v1Test, SetFieldMakesTheTagExistEvenWithAnEmptyValue)
{
    MP3TagId3v1 tag;
    EXPECT_FALSE(tag.isModified());
    EXPECT_FALSE(tag.exists());
    // A tag never loaded occupies no bytes in the file.
    EXPECT_EQ(tag.sizeInFile(), 0);

    EXPECT_TRUE(tag.setField(MP3FieldCode::Comment, wxString()));
    EXPECT_TRUE(tag.isModified());
    EXPECT_TRUE(tag.exists());

    // Art can be set directly like any ID3v1 field, and reads back as set.
    EXPECT_TRUE(tag.setField(MP3FieldCode::Art, "1"));
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    EXPECT_FALSE(tag.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_FALSE(tag.isFieldToWriteInUnicode(MP3FieldCode::Writer));
}

TEST_F(MP3TagId3v1Test, CodesOutsideTheId3v1SideAreReportedAndChangeNothing)
{
    MP3TagId3v1 tag;
    AssertCapture asserts;
    // The first call asserts in setField. Reading Directory asserts a second time, and neither
    // call sets a flag.
    EXPECT_FALSE(tag.setField(MP3FieldCode::OriginalFilename, "x"));
    EXPECT_EQ(tag.getField(MP3FieldCode::Directory), "");
    EXPECT_FALSE(tag.isModified());
    EXPECT_FALSE(tag.exists());
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "code.isId3v1Code()");
}

TEST_F(MP3TagId3v1Test, RemoveTagClearsValuesAndMarksOnlyAnExistingTag)
{
    MP3TagId3v1 source;
    source.setField(MP3FieldCode::Title, "T");
    source.addLyric(lyric("words"));
    source.addCover(linkTo("a.jpg", "desc"));

    // Values without the tag existing: a copy of contents sets no flags.
    MP3TagId3v1 absent;
    // After copyData, absent holds the values but neither flag, so removeTag clears the values
    // without marking anything.
    absent.copyData(source);
    absent.removeTag();
    EXPECT_FALSE(absent.isModified());
    EXPECT_FALSE(absent.exists());
    EXPECT_EQ(absent.getField(MP3FieldCode::Title), "");
    EXPECT_EQ(absent.lyricsCount(), 0);
    EXPECT_EQ(absent.coversCount(), 0);

    MP3TagId3v1 present;
    present.copyData(source);
    present.setField(MP3FieldCode::Year, "1999");
    put(concat({audio(), id3v1Full()}));
    // Storing clears the modified flag that copyData and setField left, so the next check shows
    // only what removeTag sets.
    store(present);
    ASSERT_FALSE(present.isModified());
    present.removeTag();
    EXPECT_TRUE(present.isModified());
    EXPECT_FALSE(present.exists());
    // The loop assumes every code from Title to Art is valid on this side, and each must read
    // empty after removeTag.
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Art; ++code)
        EXPECT_EQ(present.getField(code), "") << code;
    EXPECT_EQ(present.lyricsCount(), 0);
    EXPECT_EQ(present.coversCount(), 0);
    // After removeTag, the placeholder lyric has an empty language, unlike the "eng" one left by
    // removeLyricByData below.
    EXPECT_EQ(present.getLyric(0).language(), "");
}

// ---------------------------------------------------------------- pictures

TEST_F(MP3TagId3v1Test, PictureLinksKeepTheArtMarker)
{
    MP3TagId3v1 tag;
    Cover a = linkTo("a.jpg", "desc"), b = linkTo("b.jpg", "desc"), c = linkTo("c.jpg", "desc");

    EXPECT_EQ(tag.addCover(a), 0);
    EXPECT_TRUE(tag.isModified());
    EXPECT_TRUE(tag.exists());
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    EXPECT_EQ(tag.addCover(b), 1);
    // Inserting at 0 gives c, a, b. Index 3 equals the count, so the clone is appended at the end.
    tag.insertCover(0, c);
    tag.insertCover(3, c.clone());
    ASSERT_EQ(tag.coversCount(), 4);
    EXPECT_TRUE(tag.getCover(0).sharesDataWith(c));
    EXPECT_TRUE(tag.getCover(1).sharesDataWith(a));
    // The clone has its own data, so only its URL is checked.
    EXPECT_EQ(tag.getCover(3).url(), "c.jpg");

    // b sits at index 2 of c, a, b, c'. Removing it and then indexes 2 and 0 leaves only a, so Art
    // stays "1" until that one goes too.
    EXPECT_EQ(tag.removeCoverByData(b), 2);
    tag.removeCover(2);
    tag.removeCover(0);
    ASSERT_EQ(tag.coversCount(), 1);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    tag.removeCover(0);
    EXPECT_EQ(tag.coversCount(), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "");

    tag.insertCover(0, a);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    tag.removeAllCovers();
    EXPECT_EQ(tag.coversCount(), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "");
}

TEST_F(MP3TagId3v1Test, RemovingAPictureThatIsNotThereStillMarksTheTagModified)
{
    MP3TagId3v1 tag;
    put(concat({audio(), lyrics3Full(), id3v1Full()}));
    load(tag);
    ASSERT_EQ(tag.coversCount(), 1);
    ASSERT_FALSE(tag.isModified());

    // A link built anew with the same URL is not found and gives -1, yet the tag is still marked
    // modified.
    EXPECT_EQ(tag.removeCoverByData(linkTo("cover.jpg", "desc")), -1);
    EXPECT_TRUE(tag.isModified());
    EXPECT_EQ(tag.coversCount(), 1);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");

    // Passing the handle the tag itself holds finds it at index 0.
    EXPECT_EQ(tag.removeCoverByData(tag.getCover(0)), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "");
}

TEST_F(MP3TagId3v1Test, SetCoverStoresAPrivateCopyWithoutMarkingTheTag)
{
    MP3TagId3v1 tag;
    put(concat({audio(), lyrics3Full(), id3v1Full()}));
    load(tag);
    Cover given = linkTo("new.jpg", "desc");
    // Replacing the loaded link at index 0 does not set the modified flag.
    tag.setCover(0, given);
    EXPECT_FALSE(tag.isModified());
    given.setUrl("changed.jpg");
    // Changing the caller's link afterwards does not reach the stored copy.
    EXPECT_EQ(tag.getCover(0).url(), "new.jpg");
    EXPECT_FALSE(tag.getCover(0).sharesDataWith(given));
}

TEST_F(MP3TagId3v1Test, PictureIndexesOutOfRangeAreReported)
{
    MP3TagId3v1 tag;
    tag.addCover(linkTo("a.jpg", "desc"));
    AssertCapture asserts;
    // Index 1 is out of range for removal, and index 2 for insertion, since insertion allows up to
    // the count. getCover(1) asserts a third time and returns an invalid cover.
    tag.removeCover(1);
    tag.insertCover(2, linkTo("b.jpg", "desc"));
    EXPECT_FALSE(tag.getCover(1).isOk());
    EXPECT_EQ(tag.coversCount(), 1);
    ASSERT_EQ(asserts.messages().size(), 3u);
    EXPECT_EQ(asserts.messages()[0], "i < m_lyrics3.covers().size()");
    EXPECT_EQ(asserts.messages()[1], "i <= m_lyrics3.covers().size()");
}

// ---------------------------------------------------------------- lyric

TEST_F(MP3TagId3v1Test, TheSideHoldsOneLyricThatAddingReplaces)
{
    MP3TagId3v1 tag;
    EXPECT_EQ(tag.lyricsCount(), 0);
    // Nothing to remove: no flag changes.
    EXPECT_EQ(tag.removeLyricByData(lyric("other")), -1);
    EXPECT_FALSE(tag.isModified());

    Lyric first = lyric("first"), second = lyric("second");
    EXPECT_EQ(tag.addLyric(first), 0);
    EXPECT_TRUE(tag.exists());
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "1");
    // The side holds one lyric: inserting at any index replaces it, and getLyric returns that
    // lyric for any index.
    tag.insertLyric(5, second);
    EXPECT_EQ(tag.lyricsCount(), 1);
    EXPECT_TRUE(tag.getLyric(3).sharesDataWith(second));

    // first was replaced, so it is no longer found.
    EXPECT_EQ(tag.removeLyricByData(first), -1);
    EXPECT_EQ(tag.lyricsCount(), 1);
    EXPECT_EQ(tag.removeLyricByData(second), 0);
    EXPECT_EQ(tag.lyricsCount(), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "");
    // The removed lyric keeps its text for whoever still holds it (undo).
    EXPECT_EQ(second.text(), "second");
    // Once emptied, getLyric(0) returns a placeholder whose language is "eng".
    EXPECT_EQ(tag.getLyric(0).language(), "eng");
}

TEST_F(MP3TagId3v1Test, RemoveLyricActsOnIndexZeroOnlyAndRemoveAllAlways)
{
    MP3TagId3v1 tag;
    tag.addLyric(lyric("words"));
    // Only index 0 removes the lyric, so index 1 does nothing.
    tag.removeLyric(1);
    EXPECT_EQ(tag.lyricsCount(), 1);
    tag.removeLyric(0);
    EXPECT_EQ(tag.lyricsCount(), 0);

    tag.addLyric(lyric("words"));
    tag.removeAllLyrics();
    EXPECT_EQ(tag.lyricsCount(), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "");
}

TEST_F(MP3TagId3v1Test, SetLyricStoresAClone)
{
    MP3TagId3v1 tag;
    Lyric given = lyric("given");
    // Index 9 is accepted because the single lyric is replaced whatever the index. Only a clone is
    // kept, and the flag is not set.
    tag.setLyric(9, given);
    given.setText("changed");
    EXPECT_EQ(tag.getLyric(0).text(), "given");
    EXPECT_FALSE(tag.isModified());
}

// ---------------------------------------------------------------- load

TEST_F(MP3TagId3v1Test, LoadsTheId3v1BlockWithTheLyrics3BlockInFront)
{
    const Bytes lyrics3 = lyrics3Full();
    put(concat({audio(), lyrics3, id3v1Full()}));
    MP3TagId3v1 tag;
    // The stale value set before loading must be replaced, and the modified flag it set must be
    // cleared.
    tag.setField(MP3FieldCode::Year, "stale");
    load(tag);

    EXPECT_FALSE(tag.isModified());
    EXPECT_TRUE(tag.exists());
    // The size covers the 128-byte ID3v1 block plus the whole Lyrics3 block in front of it.
    EXPECT_EQ(tag.sizeInFile(), int(128 + lyrics3.size()));
    // The full title comes from the Lyrics3 ETT field, not the 30-byte ID3v1 one.
    EXPECT_EQ(tag.getField(MP3FieldCode::Title), LongTitle);
    EXPECT_EQ(tag.getField(MP3FieldCode::Artist), "Artist");
    EXPECT_EQ(tag.getField(MP3FieldCode::Year), "2001");
    // The genre byte is returned as a name, not a number.
    EXPECT_EQ(tag.getField(MP3FieldCode::Genre), "Rock");
    EXPECT_EQ(tag.getField(MP3FieldCode::Track), "7");
    EXPECT_EQ(tag.getField(MP3FieldCode::Writer), "Writer");
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "1");
    EXPECT_EQ(tag.getField(MP3FieldCode::Art), "1");
    EXPECT_EQ(tag.lyricsCount(), 1);
    EXPECT_EQ(tag.getLyric(0).text(), "First line\r\nSecond line");
    ASSERT_EQ(tag.coversCount(), 1);
    EXPECT_EQ(tag.getCover(0).url(), "cover.jpg");
    EXPECT_EQ(tag.getCover(0).description(), "Front");
}

TEST_F(MP3TagId3v1Test, LoadsEachBlockAlone)
{
    // Each case is one tail of bytes after the audio, with the existence, size, title and lyric
    // count expected after loading.
    struct Case {
        const char* name;
        Bytes tail;
        bool exists;
        int size;
        const char* title;
        int lyrics;
    };
    const Bytes v1Lyrics = lyrics3v1("Old lyrics");
    // Without ETT, the title is the 30-byte ID3v1 one. A Lyrics3 block with no ID3v1 block still
    // counts, and its size alone is the tag size.
    const Case cases[] = {
        {"nothing", {}, false, 0, "", 0},
        {"ID3v1 only", id3v1Full(), true, 128, "A Title Longer Than Thirty Byt", 0},
        {"Lyrics3 v1 before ID3v1", concat({v1Lyrics, id3v1Full()}), true, int(128 + v1Lyrics.size()),
         "A Title Longer Than Thirty Byt", 1},
        {"Lyrics3 without ID3v1", lyrics3Full(), true, int(lyrics3Full().size()), LongTitle.c_str(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(concat({audio(), c.tail}));
        MP3TagId3v1 tag;
        load(tag);
        EXPECT_EQ(tag.exists(), c.exists);
        EXPECT_EQ(tag.sizeInFile(), c.size);
        EXPECT_EQ(tag.getField(MP3FieldCode::Title), wxString::FromUTF8(c.title));
        EXPECT_EQ(tag.lyricsCount(), c.lyrics);
    }
}

TEST_F(MP3TagId3v1Test, ADamagedLyrics3BlockGivesNoValues)
{
    // The IMG length runs past the block: the parse stops after the lyric and
    // the link it took.
    Bytes block = lyrics3v2({{"LYR", "words"}, {"IMG", "a.jpg||x||\r\n"}});
    // The block is turned into a string so the IMG length can be patched in place.
    std::string text(block.begin(), block.end());
    // The 5 characters after the "IMG" identifier are the field length. 99999 makes it run past
    // the end of the block.
    text.replace(text.find("IMG") + 3, 5, "99999");
    put(concat({audio(), bytes(text), id3v1Full()}));

    MP3TagId3v1 tag;
    load(tag);
    // Only the ID3v1 block is counted, and the lyric and link are not kept.
    EXPECT_EQ(tag.sizeInFile(), 128);
    EXPECT_EQ(tag.lyricsCount(), 0);
    EXPECT_EQ(tag.coversCount(), 0);
    EXPECT_EQ(tag.getField(MP3FieldCode::Lyrics), "");
}

// ---------------------------------------------------------------- store

TEST_F(MP3TagId3v1Test, AnUnchangedSideIsLeftByteForByte)
{
    Id3v1Spec v10; // ID3v1.0: the comment runs over 30 bytes, no track byte
    v10.title = "Title";
    v10.comment = std::string(30, 'c');
    Bytes damaged = lyrics3v2({{"LYR", "words"}});
    // The 15th byte from the end is the first digit of the size field, which is followed by the
    // 9-byte end marker.
    damaged[damaged.size() - 15] = 'x'; // size field no number

    struct Case {
        const char* name;
        Bytes tail;
    };
    // The tails include damaged, v1.0 and v1 Lyrics3 data. A store after edits that change nothing
    // must leave each one byte for byte.
    const Case cases[] = {
        {"no tags", {}},
        {"ID3v1.0", id3v1(v10)},
        {"ID3v1.1", id3v1Full()},
        {"Lyrics3 v1 and ID3v1", concat({lyrics3v1("Old lyrics"), id3v1Full()})},
        {"Lyrics3 v2 without IND", concat({lyrics3v2({{"AUT", "W"}, {"LYR", "x"}}), id3v1Full()})},
        {"full side", concat({lyrics3Full(), id3v1Full()})},
        {"damaged Lyrics3", concat({damaged, id3v1Full()})},
        {"Lyrics3 without ID3v1", lyrics3Full()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = concat({audio(), c.tail});
        put(before);
        MP3TagId3v1 tag;
        load(tag);
        // Edits that end where they started.
        const wxString album = tag.getField(MP3FieldCode::Album);
        tag.setField(MP3FieldCode::Title, tag.getField(MP3FieldCode::Title));
        tag.setField(MP3FieldCode::Album, "changed");
        tag.setField(MP3FieldCode::Album, album);
        // The edits set the flag even though the values are back where they started. The store
        // must still succeed and clear it.
        ASSERT_TRUE(tag.isModified());
        EXPECT_TRUE(store(tag));
        EXPECT_FALSE(tag.isModified());
        EXPECT_EQ(bytesOnDisk(), before);
    }
}

TEST_F(MP3TagId3v1Test, AChangedValueRewritesLyrics3AndId3v1BehindTheAudio)
{
    const Bytes sound = audio();
    put(concat({sound, lyrics3v1("Old lyrics"), id3v1Full()}));
    MP3TagId3v1 tag;
    load(tag);
    tag.setField(MP3FieldCode::Artist, "Another Artist With A Very Long Name");
    ASSERT_TRUE(store(tag));

    const Bytes after = bytesOnDisk();
    ASSERT_GT(after.size(), sound.size() + 128);
    // The audio part is compared by hash, so the rewrite must not shift or change it.
    EXPECT_EQ(hashBytes(Bytes(after.begin(), after.begin() + std::ptrdiff_t(sound.size()))), hashBytes(sound));
    const std::string tail(after.begin() + std::ptrdiff_t(sound.size()), after.end());
    // The Lyrics3 v1 block was rewritten in v2 form: "LYRICSBEGIN" at the start and "LYRICS200"
    // just before the 128-byte ID3v1 block.
    EXPECT_EQ(tail.substr(0, 11), "LYRICSBEGIN");
    EXPECT_EQ(tail.substr(tail.size() - 128 - 9, 9), "LYRICS200");
    EXPECT_EQ(tail.substr(tail.size() - 128, 3), "TAG");
    // After the store, sizeInFile covers the new tail, as a reload confirms.
    EXPECT_EQ(tag.sizeInFile(), int(tail.size()));

    MP3TagId3v1 reread;
    load(reread);
    EXPECT_EQ(reread.sizeInFile(), tag.sizeInFile());
    EXPECT_EQ(reread.getField(MP3FieldCode::Artist), "Another Artist With A Very Long Name");
    // The title stays the 30-byte one from the ID3v1 block.
    EXPECT_EQ(reread.getField(MP3FieldCode::Title), "A Title Longer Than Thirty Byt");
    EXPECT_EQ(reread.getLyric(0).text(), "Old lyrics");

    // Saved again without a change: the bytes stay.
    reread.setField(MP3FieldCode::Year, reread.getField(MP3FieldCode::Year));
    ASSERT_TRUE(store(reread));
    EXPECT_EQ(bytesOnDisk(), after);
}

TEST_F(MP3TagId3v1Test, ANewSideGetsLyrics3AndAnId3v1BlockBehindIt)
{
    const Bytes sound = audio();
    put(sound);
    MP3TagId3v1 tag;
    load(tag);
    ASSERT_FALSE(tag.exists());
    tag.setField(MP3FieldCode::Writer, "Writer");
    tag.addLyric(lyric("[00:01]la la"));
    tag.addCover(linkTo("front.jpg", "desc"));
    ASSERT_TRUE(store(tag));

    MP3TagId3v1 reread;
    load(reread);
    // The new tail is everything behind the audio, and both the stored and the reloaded tag report
    // that size.
    EXPECT_EQ(reread.sizeInFile(), int(bytesOnDisk().size() - sound.size()));
    EXPECT_EQ(reread.sizeInFile(), tag.sizeInFile());
    EXPECT_EQ(reread.getField(MP3FieldCode::Writer), "Writer");
    EXPECT_EQ(reread.getLyric(0).text(), "[00:01]la la");
    ASSERT_EQ(reread.coversCount(), 1);
    EXPECT_EQ(reread.getCover(0).url(), "front.jpg");
    EXPECT_EQ(reread.getCover(0).description(), "desc");
}

TEST_F(MP3TagId3v1Test, AClearedSideIsRemovedFromTheFile)
{
    const Bytes sound = audio();
    // Plain ID3v1, Lyrics3 v2 plus ID3v1, and Lyrics3 v1 plus ID3v1 are each cut back to the bare
    // audio.
    const Bytes tails[] = {id3v1Full(), concat({lyrics3Full(), id3v1Full()}), concat({lyrics3v1("x"), id3v1Full()})};
    for (const Bytes& tail : tails) {
        SCOPED_TRACE(tail.size());
        put(concat({sound, tail}));
        MP3TagId3v1 tag;
        load(tag);
        tag.removeTag();
        ASSERT_TRUE(store(tag));
        EXPECT_EQ(bytesOnDisk(), sound);
        EXPECT_EQ(tag.sizeInFile(), 0);
    }
}

TEST_F(MP3TagId3v1Test, AChangedLinkDescriptionIsWritten)
{
    put(concat({audio(), lyrics3Full(), id3v1Full()}));
    MP3TagId3v1 tag;
    load(tag);
    // Pictures are shared handles: a panel changes the link in place.
    tag.getCover(0).setDescription("Back");
    ASSERT_TRUE(store(tag));
    MP3TagId3v1 reread;
    load(reread);
    EXPECT_EQ(reread.getCover(0).description(), "Back");
}

TEST_F(MP3TagId3v1Test, FailedStoresAreReportedAndKeepTheTagModified)
{
    // wxLogNull silences log output from the store that fails below.
    wxLogNull quiet;
    // Too short to hold an ID3v1 block: it has none, and gets one.
    const Bytes tiny = junk(50);
    put(tiny);
    MP3TagId3v1 tag;
    load(tag);
    tag.setField(MP3FieldCode::Title, "T");
    EXPECT_TRUE(store(tag));
    const Bytes grown = bytesOnDisk();
    ASSERT_EQ(grown.size(), tiny.size() + 128);
    EXPECT_TRUE(std::equal(tiny.begin(), tiny.end(), grown.begin()));

    // A file that cannot be written.
    const Bytes before = concat({audio(), id3v1Full()});
    put(before);
    MP3TagId3v1 other;
    load(other);
    other.setField(MP3FieldCode::Title, "New");
    {
        FileEx readOnly(m_path, wxFile::read);
        ASSERT_TRUE(readOnly.IsOpened());
        // A read-only handle makes store return false, leaving the flag set and the file
        // unchanged.
        EXPECT_FALSE(other.store(readOnly));
    }
    EXPECT_TRUE(other.isModified());
    EXPECT_EQ(bytesOnDisk(), before);

    // The failure is not remembered as written: a later store writes.
    EXPECT_TRUE(store(other));
    MP3TagId3v1 reread;
    load(reread);
    EXPECT_EQ(reread.getField(MP3FieldCode::Title), "New");
}

// ---------------------------------------------------------------- copy

TEST_F(MP3TagId3v1Test, CopyDataTakesValuesCloneOfTheLyricAndSharedPictures)
{
    put(concat({audio(), lyrics3Full(), id3v1Full()}));
    MP3TagId3v1 source;
    load(source);

    MP3TagId3v1 copy;
    // copyData sets neither flag on the copy.
    copy.copyData(source);
    EXPECT_FALSE(copy.isModified());
    EXPECT_FALSE(copy.exists());
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Art; ++code)
        EXPECT_EQ(copy.getField(code), source.getField(code)) << code;
    // The copy also carries the raw Lyrics3 ETT value.
    EXPECT_EQ(copy.lyrics3().m_ett, LongTitle);

    ASSERT_EQ(copy.coversCount(), 1);
    // The picture handle is shared, but the lyric is cloned. A text change in the source therefore
    // leaves the copy's lyric as loaded.
    EXPECT_TRUE(copy.getCover(0).sharesDataWith(source.getCover(0)));
    EXPECT_FALSE(copy.getLyric(0).sharesDataWith(source.getLyric(0)));
    source.getLyric(0).setText("changed in the source");
    EXPECT_EQ(copy.getLyric(0).text(), "First line\r\nSecond line");

    // Later edits of either list do not reach the other.
    copy.removeAllCovers();
    EXPECT_EQ(source.coversCount(), 1);
}

TEST_F(MP3TagId3v1Test, MemorySizeGrowsWithTheValues)
{
    MP3TagId3v1 tag;
    const MemSize empty = tag.memSize();
    tag.setField(MP3FieldCode::Comment, wxString('c', 100));
    // A 100-character comment must add at least 800 bytes to the reported size, and a lyric must
    // add more on top.
    EXPECT_GE(tag.memSize(), empty + 800);
    const MemSize withComment = tag.memSize();
    tag.addLyric(lyric(wxString('l', 100)));
    EXPECT_GT(tag.memSize(), withComment);
}

} // namespace
