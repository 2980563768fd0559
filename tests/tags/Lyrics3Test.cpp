#include "tags/Id3v1TagParser.h"
#include "tags/Id3v1TagView.h"
#include "tags/LegacyConv.h"
#include "tags/Lyrics3.h"

#include "AssertCapture.h"
#include "Mp3Builder.h"
#include "ScopedTmpfs.h"

#include <gtest/gtest.h>
#include <wx/log.h>


#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace fixture;

namespace {

// The 128-byte ID3v1.1 block; texts are raw windows-1252 bytes cut to their areas.
Bytes id3v1Block(const std::string& title, const std::string& artist = "", const std::string& album = "",
                 const std::string& comment = "")
{
    Bytes b(128, 0);
    auto put = [&b](std::size_t at, std::size_t len, const std::string& s) {
        for (std::size_t i = 0; i < len && i < s.size(); ++i)
            b[at + i] = std::uint8_t(s[i]);
    };
    put(0, 3, "TAG");
    put(3, 30, title);
    put(33, 30, artist);
    put(63, 30, album);
    put(93, 4, "2001");
    put(97, 28, comment);
    b[126] = 7;
    b[127] = 17;
    return b;
}

std::string field(const std::string& id, const std::string& data)
{
    char len[8];
    std::snprintf(len, sizeof len, "%05d", int(data.size()));
    return id + len + data;
}

// A version 2.00 block around the given fields.
Bytes v2Block(const std::string& fields)
{
    char size[8];
    std::snprintf(size, sizeof size, "%06d", int(11 + fields.size()));
    return bytes("LYRICSBEGIN" + fields + size + "LYRICS200");
}

Bytes v1Block(const std::string& text)
{
    return bytes("LYRICSBEGIN" + text + "LYRICSEND");
}

class Lyrics3Test : public ::testing::Test {
protected:
    std::string put(const Bytes& data)
    {
        writeFile(path, data);
        return path;
    }
    // Loads the file the way the ID3v1 side does.
    bool load(Lyrics3& l3, bool hasId3v1 = true)
    {
        FileEx file(path, wxFile::read);
        EXPECT_TRUE(file.IsOpened());
        l3.setHasId3v1(hasId3v1);
        l3.resetFound();
        return l3.load(file);
    }
    bool store(Lyrics3& l3, const Id3v1TagView& view, bool& wrote)
    {
        FileEx file(path, wxFile::read_write);
        EXPECT_TRUE(file.IsOpened());
        return l3.store(file, view, wrote);
    }

    TempDir dir;
    std::string path = dir.path("a.mp3");
    Bytes audio = junk(700);
};

} // namespace

TEST_F(Lyrics3Test, ReadsVersion2FieldsInFrontOfId3v1)
{
    std::string longTitle = "A title that is longer than thirty bytes";
    std::string fields = field("IND", "11") + field("LYR", "[00:01]la\r\nla\r\n") +
                         field("EAL", "An album name that is longer than thirty") + field("EAR", "Artist") +
                         field("ETT", longTitle) + field("AUT", "Writer") + field("INF", "Info \xE9") +
                         field("IMG", "a.jpg||front||[00:01]\r\n||skipped||\r\npics/b.png||||\r\n") +
                         field("XYZ", "ignored");
    Bytes block = v2Block(fields);
    put(concat({audio, block, id3v1Block(longTitle.substr(0, 30), "Artist", "Other album")}));

    Lyrics3 l3;
    ASSERT_TRUE(load(l3));
    EXPECT_TRUE(l3.exists());
    EXPECT_TRUE(l3.written());
    EXPECT_EQ(l3.version(), 2);
    EXPECT_EQ(l3.size(), std::int32_t(block.size()));
    EXPECT_EQ(l3.lyric().text(), "[00:01]la\r\nla\r\n");
    EXPECT_EQ(l3.lyric().language(), "eng");
    EXPECT_EQ(l3.m_ett, longTitle);
    EXPECT_EQ(l3.m_aut, "Writer");
    EXPECT_EQ(l3.m_inf, wxString::FromUTF8("Info \xC3\xA9"));
    ASSERT_EQ(l3.covers().size(), 2u);
    const Cover& a = l3.covers()[0];
    EXPECT_TRUE(a.isLinked());
    EXPECT_EQ(a.url(), "a.jpg");
    EXPECT_EQ(a.description(), "front");
    EXPECT_EQ(a.timestamp(), "[00:01]");
    EXPECT_EQ(a.pictureType(), 0);
    EXPECT_EQ(a.dataSize(), 5u);
    EXPECT_EQ(l3.covers()[1].url(), "pics/b.png");

    // The long forms replace the cut ID3v1 values they start with, not others.
    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, longTitle.substr(0, 30));
    view.setField(MP3FieldCode::Album, "Other album");
    l3.copyToView(view);
    EXPECT_EQ(view.getField(MP3FieldCode::Title), longTitle);
    EXPECT_EQ(view.getField(MP3FieldCode::Artist), "Artist") << "an empty ID3v1 value always matches";
    EXPECT_EQ(view.getField(MP3FieldCode::Album), "Other album");
    EXPECT_EQ(view.getField(MP3FieldCode::Comment), wxString::FromUTF8("Info \xC3\xA9"));
    EXPECT_EQ(view.getField(MP3FieldCode::Writer), "Writer");
    EXPECT_EQ(view.getField(MP3FieldCode::Lyrics), "1");
    EXPECT_EQ(view.getField(MP3FieldCode::Art), "1");
}

TEST_F(Lyrics3Test, ImgStopsAtALineWithoutSeparators)
{
    put(concat({audio, v2Block(field("IMG", "u.jpg||d||t\r\nno separators\r\nv.jpg||e||\r\n")), id3v1Block("")}));
    Lyrics3 l3;
    ASSERT_TRUE(load(l3));
    ASSERT_EQ(l3.covers().size(), 1u);
    EXPECT_EQ(l3.covers()[0].url(), "u.jpg");
    EXPECT_EQ(l3.covers()[0].timestamp(), "t");
}

TEST_F(Lyrics3Test, ReadsVersion1AndBlocksWithoutId3v1)
{
    struct Row {
        const char* name;
        Bytes tail;
        bool hasId3v1;
        bool found;
        int version;
    } rows[] = {
        {"v1 in front of ID3v1", concat({v1Block("words"), id3v1Block("t")}), true, true, 1},
        {"v1 at the end", v1Block("words"), false, true, 1},
        {"v1 of 5100 bytes", concat({v1Block(std::string(5100, 'x')), id3v1Block("t")}), true, true, 1},
        {"v1 of 5200 bytes", concat({v1Block(std::string(5200, 'x')), id3v1Block("t")}), true, false, 0},
        {"v2 at the end", v2Block(field("IND", "10") + field("LYR", "words")), false, true, 2},
        {"no block", id3v1Block("t"), true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(concat({audio, row.tail}));
        Lyrics3 l3;
        EXPECT_EQ(load(l3, row.hasId3v1), row.found);
        EXPECT_EQ(l3.exists(), row.found);
        if (row.found) {
            EXPECT_EQ(l3.version(), row.version);
            EXPECT_FALSE(l3.lyric().text().empty());
            EXPECT_EQ(l3.size(), std::int32_t(row.tail.size() - (row.hasId3v1 ? 128 : 0)));
        }
    }

    // Too short to hold a block behind the ID3v1 block.
    put(concat({bytes("LYRICSBEGINLYRICSEND"), id3v1Block("t")}));
    Lyrics3 l3;
    EXPECT_FALSE(load(l3));
}

TEST_F(Lyrics3Test, DamagedBlocksAreRefusedWithoutHarm)
{
    std::string good = field("IND", "10") + field("LYR", "words");
    struct Row {
        const char* name;
        Bytes tail;
    } rows[] = {
        {"size not a number", concat({bytes("LYRICSBEGIN" + good + "0001x5LYRICS200"), id3v1Block("")})},
        {"size beyond the file", concat({bytes("LYRICSBEGIN" + good + "999999LYRICS200"), id3v1Block("")})},
        {"size not at LYRICSBEGIN", concat({bytes("LYRICSBEGIN" + good + "000020LYRICS200"), id3v1Block("")})},
        {"size of 10", concat({bytes("LYRICSBEGIN" + good + "000010LYRICS200"), id3v1Block("")})},
        {"field length not a number", concat({v2Block(good + "EAL0x003abc"), id3v1Block("")})},
        {"field past the block", concat({v2Block(good + "EAL00500abc"), id3v1Block("")})},
        {"IND of length 0", concat({v2Block("IND00000" + field("LYR", "words")), id3v1Block("")})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes file = concat({audio, row.tail});
        put(file);
        Lyrics3 l3;
        Id3v1TagView view;
        EXPECT_FALSE(load(l3));
        EXPECT_FALSE(l3.exists());
        EXPECT_EQ(readFile(path), file);
    }
}

TEST_F(Lyrics3Test, StoresVersion2BlockWithThresholds)
{
    std::string title31(31, 't'), artist30(30, 'a'), comment29(29, 'c'), comment28(28, 'k');
    Bytes id3 = id3v1Block(title31.substr(0, 30), artist30, "Album", comment29.substr(0, 28));
    put(concat({audio, id3}));

    Lyrics3 l3;
    l3.lyric().setText("[01:23]line\r\n");
    Cover link;
    link.setMimeType(Cover::LinkMime);
    link.setUrl("front.jpg");
    link.setDescription("two\r\nlines");
    link.setTimestamp("[00:02]");
    l3.covers().push_back(link);
    Cover embedded = Cover::FromPictureData("xyz", 3, "image/jpeg");
    l3.covers().push_back(embedded); // only links go into the block

    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, title31);
    view.setField(MP3FieldCode::Artist, artist30);
    view.setField(MP3FieldCode::Album, "Album");
    view.setField(MP3FieldCode::Comment, comment29);
    view.setField(MP3FieldCode::Writer, "W");
    bool wrote = false;
    ASSERT_TRUE(store(l3, view, wrote));
    EXPECT_TRUE(wrote);

    Bytes block = v2Block(field("IND", "11") + field("LYR", "[01:23]line\r\n") + field("ETT", title31) +
                          field("AUT", "W") + field("INF", comment29) +
                          field("IMG", "front.jpg||two  lines||[00:02]\r\n"));
    EXPECT_EQ(readFile(path), concat({audio, block, id3}));
    EXPECT_EQ(l3.size(), std::int32_t(block.size()));

    // Saving again writes the same file; the block is read back with its values.
    ASSERT_TRUE(store(l3, view, wrote));
    EXPECT_EQ(readFile(path), concat({audio, block, id3}));
    Lyrics3 back;
    ASSERT_TRUE(load(back));
    EXPECT_EQ(back.m_ett, title31);
    EXPECT_EQ(back.m_inf, comment29);
    EXPECT_EQ(back.m_ear, "");

    view.setField(MP3FieldCode::Comment, comment28);
    ASSERT_TRUE(store(l3, view, wrote));
    Lyrics3 again;
    ASSERT_TRUE(load(again));
    EXPECT_EQ(again.m_inf, "") << "28 bytes fit the ID3v1 comment";
}

TEST_F(Lyrics3Test, IndicationFlags)
{
    struct Row {
        const char* name;
        wxString lyric;
        wxString writer;
        std::string ind;
    } rows[] = {
        {"time stamp", "a [01:23] b", "", "11"},
        {"no time stamp", "a [1:23] b [01:2x]", "", "10"},
        {"writer only", "", "W", "00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lyrics3 l3;
        l3.lyric().setText(row.lyric);
        l3.m_aut = row.writer;
        std::string packed = l3.pack();
        EXPECT_EQ(packed.substr(11, 10), "IND00002" + row.ind);
    }
    EXPECT_EQ(Lyrics3().pack(), "");
}

TEST_F(Lyrics3Test, ReplacesVersion1AndRemovesAnEmptiedBlock)
{
    Bytes id3 = id3v1Block("Title");
    put(concat({audio, v1Block("old words, quite a lot of them"), id3}));
    Lyrics3 l3;
    ASSERT_TRUE(load(l3));
    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, "Title");
    bool wrote = false;
    ASSERT_TRUE(store(l3, view, wrote)) << "the v1 lyric is written back as v2";
    EXPECT_TRUE(wrote);
    EXPECT_EQ(readFile(path), concat({audio, v2Block(field("IND", "10") + field("LYR", "old words, quite a lot of them")), id3}));

    // Nothing left: the block goes and the ID3v1 block moves up behind the audio.
    l3.clear();
    ASSERT_TRUE(store(l3, view, wrote));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(readFile(path), concat({audio, id3}));
    EXPECT_EQ(l3.size(), 0);

    // Without an ID3v1 block the text is appended at the end.
    put(audio);
    l3.m_aut.clear();
    view.setField(MP3FieldCode::Writer, "W");
    ASSERT_TRUE(store(l3, view, wrote));
    EXPECT_EQ(readFile(path), concat({audio, v2Block(field("IND", "00") + field("AUT", "W"))}));
}

TEST_F(Lyrics3Test, StoreOverDamagedBlocks)
{
    Id3v1TagView view;
    view.setField(MP3FieldCode::Writer, "W");
    Bytes newBlock = v2Block(field("IND", "00") + field("AUT", "W"));
    Bytes id3 = id3v1Block("");
    bool wrote;

    // A size that is not a number, or that points elsewhere, ends no block:
    // the new block goes in front of the ID3v1 block and the damaged bytes
    // stay in front of it.
    for (const char* damagedText : {"LYRICSBEGINxx0001x5LYRICS200", "LYRICSBEGINxx000020LYRICS200"}) {
        SCOPED_TRACE(damagedText);
        Bytes damaged = bytes(damagedText);
        put(concat({audio, damaged, id3}));
        Lyrics3 l3;
        ASSERT_TRUE(store(l3, view, wrote));
        EXPECT_EQ(readFile(path), concat({audio, damaged, newBlock, id3}));
    }
    Lyrics3 l3;

    // A file shorter than an ID3v1 block has none: the block goes at its end.
    put(bytes("short"));
    EXPECT_TRUE(store(l3, view, wrote));
    EXPECT_EQ(readFile(path), concat({bytes("short"), newBlock}));
}

TEST_F(Lyrics3Test, OverlongFieldsAreCutToStayValid)
{
    Bytes id3 = id3v1Block("");
    put(concat({audio, id3}));
    Lyrics3 l3;
    l3.lyric().setText(wxString('x', 100005));
    for (int i = 0; i < 5000; ++i) {
        Cover link;
        link.setMimeType(Cover::LinkMime);
        link.setUrl(wxString::Format("picture-%04d.jpg", i));
        l3.covers().push_back(link);
    }
    Id3v1TagView view;
    view.setField(MP3FieldCode::Comment, wxString('c', 100001));
    bool wrote;
    ASSERT_TRUE(store(l3, view, wrote));

    Lyrics3 back;
    ASSERT_TRUE(load(back));
    EXPECT_EQ(back.lyric().text().length(), 99999u);
    EXPECT_EQ(back.m_inf.length(), 99999u);
    // Whole IMG lines only: every link read back is intact.
    ASSERT_GT(back.covers().size(), 100u);
    EXPECT_LT(back.covers().size(), 5000u);
    EXPECT_EQ(back.covers().back().url(), wxString::Format("picture-%04d.jpg", int(back.covers().size() - 1)));
}

TEST_F(Lyrics3Test, LengthsCountLegacyBytes)
{
    // 31 characters, each one byte in windows-1252; a character it lacks becomes "?".
    wxString title = wxString::FromUTF8("\xE2\x82\xAC\xC3\xA9\xCE\xA9") + wxString('t', 28);
    Lyrics3 l3;
    l3.m_ett = title;
    std::string packed = l3.pack();
    EXPECT_NE(packed.find("ETT00031\x80\xE9?"), std::string::npos);

    put(concat({audio, id3v1Block("")}));
    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, title);
    bool wrote;
    ASSERT_TRUE(store(l3, view, wrote));
    Lyrics3 back;
    ASSERT_TRUE(load(back));
    EXPECT_EQ(back.m_ett, wxString::FromUTF8("\xE2\x82\xAC\xC3\xA9?") + wxString('t', 28));
}

TEST(Lyrics3, CopyClonesTheLyricAndSharesPictures)
{
    Lyrics3 a;
    a.lyric().setText("words");
    a.m_ett = "title";
    Cover link;
    link.setMimeType(Cover::LinkMime);
    link.setUrl("u.jpg");
    a.covers().push_back(link);

    Lyrics3 b;
    b = a;
    b.lyric().setText("changed");
    EXPECT_EQ(a.lyric().text(), "words");
    EXPECT_EQ(b.m_ett, "title");
    ASSERT_EQ(b.covers().size(), 1u);
    EXPECT_TRUE(b.covers()[0].sharesDataWith(a.covers()[0]));

    EXPECT_EQ(a.memSize(), MemSize(sizeof(Lyrics3)) + 4 * 5 + link.memSize() + a.lyric().memSize());

    a.clear();
    EXPECT_EQ(a.lyric().text(), "");
    EXPECT_EQ(a.lyric().language(), "");
    EXPECT_EQ(a.m_ett, "");
    EXPECT_TRUE(a.covers().empty());
}

TEST_F(Lyrics3Test, OtherReadersSeeTheWrittenBlock)
{
    std::string title = "A Title Of Forty Characters, Give Or Ta";
    std::string artist = "An Artist Name Longer Than Thirty Bytes";
    std::string album = "An Album Name \xE9 Longer Than Thirty Bytes";
    Bytes id3 = id3v1Block(title.substr(0, 30), artist.substr(0, 30), album.substr(0, 30), "short");
    put(concat({audio, id3}));

    Lyrics3 l3;
    l3.lyric().setText("First line\r\nSecond line\r\n");
    Id3v1TagView view;
    view.setField(MP3FieldCode::Title, LegacyConv::decode(title.data(), title.size()));
    view.setField(MP3FieldCode::Artist, LegacyConv::decode(artist.data(), artist.size()));
    view.setField(MP3FieldCode::Album, LegacyConv::decode(album.data(), album.size()));
    view.setField(MP3FieldCode::Comment, "short");
    bool wrote;
    ASSERT_TRUE(store(l3, view, wrote));

    std::string utf8Album = LegacyConv::decode(album.data(), album.size()).utf8_string();
    const char* exif = R"(
import json, subprocess, sys
out = subprocess.run(["exiftool", "-j", "-G1", sys.argv[1]], capture_output=True, check=True).stdout
tags = json.loads(out)[0]
want = {"Lyrics3:ExtendedTrackTitle": sys.argv[2], "Lyrics3:ExtendedArtistName": sys.argv[3],
        "Lyrics3:ExtendedAlbumName": sys.argv[4], "Lyrics3:Lyrics": "First line\r\nSecond line\r\n"}
bad = [k for k, v in want.items() if str(tags.get(k)) != v]
print("ok" if not bad else "mismatch " + repr({k: tags.get(k) for k in bad}))
print("warning" if any("Warning" in k for k in tags) else "")
)";
    int code = -1;
    std::string out = runPython(exif, {path, title, artist, utf8Album}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "ok\n\n");

    const char* mutagen = R"(
import sys
from mutagen.id3 import ID3
tags = ID3(sys.argv[1])
print(tags.version, tags["TIT2"].text[0], "|", tags["TPE1"].text[0])
)";
    out = runPython(mutagen, {path}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "(1, 1) " + title.substr(0, 30) + " | " + artist.substr(0, 30) + "\n");
}

// The ID3v1 side as the tag wrapper runs it: ID3v1 read first, then the
// Lyrics3 block in front of it; on save Lyrics3 first, then ID3v1.
TEST_F(Lyrics3Test, RunsTogetherWithTheId3v1Codec)
{
    std::string title = "A Very Long Title That Needs The Extended Field";
    Id3v1Spec spec;
    spec.title = title.substr(0, 30);
    spec.artist = "Artist";
    spec.track = 3;
    spec.genre = 17;
    put(concat({audio, lyrics3v2({{"IND", "10"}, {"LYR", "words"}, {"ETT", title}}), id3v1(spec)}));

    auto loadSide = [this](Id3v1TagView& view, Lyrics3& l3) {
        FileEx file(path, wxFile::read);
        Id3v1TagParser parser;
        view.clear();
        parser.load(file, view);
        l3.clear();
        l3.setHasId3v1(parser.found());
        l3.resetFound();
        if (l3.load(file))
            l3.copyToView(view);
    };
    auto storeSide = [this](Id3v1TagView& view, Lyrics3& l3) {
        FileEx file(path, wxFile::read_write);
        bool wrote = false;
        EXPECT_TRUE(l3.store(file, view, wrote));
        Id3v1TagParser parser;
        EXPECT_TRUE(parser.store(file, view, wrote));
    };

    Id3v1TagView view;
    Lyrics3 l3;
    loadSide(view, l3);
    EXPECT_EQ(view.getField(MP3FieldCode::Title), title);
    EXPECT_EQ(view.getField(MP3FieldCode::Lyrics), "1");
    EXPECT_EQ(l3.lyric().text(), "words");

    // A longer artist goes to EAR and its cut form to the ID3v1 block.
    std::string artist = "An Artist Whose Name Exceeds Thirty Bytes";
    view.setField(MP3FieldCode::Artist, artist);
    storeSide(view, l3);
    Id3v1TagView reread;
    Lyrics3 l3b;
    loadSide(reread, l3b);
    EXPECT_EQ(reread.getField(MP3FieldCode::Title), title);
    EXPECT_EQ(reread.getField(MP3FieldCode::Artist), artist);
    EXPECT_EQ(reread.getField(MP3FieldCode::Track), "3");
    EXPECT_EQ(l3b.lyric().text(), "words");
    Bytes saved = readFile(path);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + audio.size()), audio);

    // With only the lyric left, the block still needs an ID3v1 block behind it,
    // whose comment becomes a single space.
    Id3v1TagView empty;
    storeSide(empty, l3b);
    saved = readFile(path);
    Bytes block = lyrics3v2({{"IND", "10"}, {"LYR", "words"}});
    ASSERT_EQ(saved.size(), audio.size() + block.size() + 128);
    EXPECT_EQ(Bytes(saved.begin() + audio.size(), saved.end() - 128), block);
    EXPECT_EQ(saved[saved.size() - 128 + 97], ' ');

    EXPECT_EQ(empty.getField(MP3FieldCode::Comment), " ");

    // Without the lyric everything goes, down to the audio.
    l3b.clear();
    Id3v1TagView none;
    storeSide(none, l3b);
    EXPECT_EQ(readFile(path), audio);
}

// A lyric is free text: in a block written at the end of a file without an
// ID3v1 block, "TAG" may fall exactly where an ID3v1 block would start.
TEST_F(Lyrics3Test, BlockBytesThatLookLikeAnId3v1BlockAreNotOverwritten)
{
    // The last 128 bytes of a lyric-only block are the lyric's last 113 bytes,
    // the size and the end marker.
    const std::string lyric = std::string(50, 'a') + "TAG" + std::string(110, 'b');
    for (bool hadId3v1 : {false, true}) {
        SCOPED_TRACE(hadId3v1);
        put(hadId3v1 ? concat({audio, id3v1Block("Old")}) : audio);
        Id3v1TagView view;
        view.setField(MP3FieldCode::Title, "T");
        for (int save = 0; save < 2; ++save) {
            FileEx file(path, wxFile::read_write);
            Lyrics3 l3;
            l3.lyric().setText(lyric);
            bool wrote = false;
            ASSERT_TRUE(l3.store(file, view, wrote));
            ASSERT_TRUE(wrote);
            // Behind the new block only what follows it may be an ID3v1 block.
            Id3v1TagParser parser;
            ASSERT_TRUE(parser.store(file, view, wrote, l3.blockEnd()));
        }
        Bytes data = readFile(path);
        Bytes block = v2Block(field("IND", "10") + field("LYR", lyric));
        ASSERT_EQ(data.size(), audio.size() + block.size() + 128);
        EXPECT_EQ(Bytes(data.begin() + audio.size(), data.end() - 128), block);

        Lyrics3 reread;
        EXPECT_TRUE(load(reread));
        EXPECT_EQ(reread.lyric().text(), lyric);
    }
}

// The new block overwrites the ID3v1 block before the file has grown: a disk
// that fills up half-way must not leave the file without its ID3v1 block.
TEST(Lyrics3, FailedWriteOnAFullDiskLeavesTheFile)
{
    TempDir dir;
    ScopedTmpfs fs(dir.path(), "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(fs.error());
    const std::string path = dir.path("a.mp3");
    const Bytes audio = junk(40000);
    const Bytes id3 = id3v1Block("Title");
    for (const Bytes& before : {concat({audio, id3}), concat({audio, v2Block(field("AUT", "W")), id3})}) {
        writeFile(path, before);
        wxLogNull quiet;
        {
            FileEx file(path, wxFile::read_write);
            Lyrics3 l3;
            l3.lyric().setText(std::string(60000, 'w'));
            Id3v1TagView view;
            view.setField(MP3FieldCode::Title, "Title");
            bool wrote = true;
            EXPECT_FALSE(l3.store(file, view, wrote));
            EXPECT_FALSE(wrote);
        }
        EXPECT_TRUE(readFile(path) == before);
    }
}

TEST(Lyrics3, LinkWithoutUrlIsReportedAndLeftOut)
{
    Lyrics3 l3;
    Cover link;
    link.setMimeType(Cover::LinkMime);
    l3.covers().push_back(link);
    AssertCapture asserts;
    EXPECT_EQ(l3.pack(), "");
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "!m_covers[i].url().empty()");
}
