/*
 * Tests the ID3v1 tag parser and its view against real files in a temporary folder. blockBytes
 * lays out a 128-byte block and appends it behind synthetic MPEG audio. The Id3v1File fixture
 * loads or stores it through a fresh FileEx each time, so every call sees the file exactly as the
 * previous call left it. Stores are checked by reading the file back and slicing out the block.
 * Further tests cover removal, the Lyrics3 case, failed writes, an outside reader (mutagen, run
 * through Python), and the view's memory accounting and written-state tracking.
 */
#include "tags/Id3v1TagParser.h"

#include "AssertCapture.h"
#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using fixture::Bytes;

namespace {

// An ID3v1 block laid out byte by byte. Text is raw windows-1252, cut to its
// area; a track makes it ID3v1.1, otherwise the comment takes all 30 bytes.
struct Block {
    // Raw bytes written as they stand: an empty string leaves its area all zeros, and anything
    // longer than the area is dropped by put.
    std::string title, artist, album, year, comment;
    // When set, the comment area shrinks to 28 bytes, byte 125 is zero and byte 126 holds the
    // track. When unset, the comment runs over all 30 bytes.
    std::optional<std::uint8_t> track;
    // 255 is the default genre byte; the load rows expect it to read back as the text "255".
    std::uint8_t genre = 255;
};

// The layout is "TAG" at 0-2, title at 3-32, artist at 33-62, album at 63-92, year at 93-96,
// comment from 97 (28 or 30 bytes), track at 126 and genre at 127. Bytes no field covers stay
// zero.
Bytes blockBytes(const Block& b)
{
    Bytes out(128, 0);
    // Copies at most length bytes and adds no terminator; the zero-filled buffer supplies one
    // whenever the text is shorter than its area.
    auto put = [&](const std::string& text, size_t offset, size_t length) {
        for (size_t i = 0; i < text.size() && i < length; ++i)
            out[offset + i] = std::uint8_t(text[i]);
    };
    put("TAG", 0, 3);
    put(b.title, 3, 30);
    put(b.artist, 33, 30);
    put(b.album, 63, 30);
    put(b.year, 93, 4);
    put(b.comment, 97, b.track ? 28 : 30);
    if (b.track) {
        // The zero at 125 directly before the track byte is what makes the block ID3v1.1.
        out[125] = 0;
        out[126] = *b.track;
    }
    out[127] = b.genre;
    return out;
}

// Audio in front of the tags: MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz)
// whose payload is not silence, so that a damaged byte shows in the hash.
Bytes audio(int frames = 10)
{
    // Each frame is a 4-byte header plus 413 payload bytes, 417 in all: the length of an unpadded
    // 128 kbit/s, 44.1 kHz MPEG-1 Layer III frame. The default of 10 frames gives 4170 bytes.
    Bytes out;
    for (int f = 0; f < frames; ++f) {
        // Passing f + 1 to junk makes each frame's payload call differ.
        Bytes frame = fixture::concat({fixture::be32(0xFFFB9000), fixture::junk(413, std::uint32_t(f + 1))});
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// from + count must not pass data.size(); nothing here checks it.
Bytes slice(const Bytes& data, size_t from, size_t count)
{
    return Bytes(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + count));
}

// One file in a temporary folder, loaded and stored through the codec the way
// the file model does it: open, run, close.
class Id3v1File : public ::testing::Test {
protected:
    // The same name in every test; each fixture instance owns its own m_dir, so tests do not share
    // the file.
    std::string path() const { return m_dir.path("a.mp3"); }
    void write(const Bytes& data) { fixture::writeFile(path(), data); }
    Bytes read() const { return fixture::readFile(path()); }

    // Opens read-only and loads into a default view. It also checks the parser's size invariant:
    // 128 when a block was found, 0 otherwise.
    Id3v1TagView load(bool* found = nullptr)
    {
        FileEx file(path(), wxFile::read);
        EXPECT_TRUE(file.IsOpened());
        Id3v1TagView view;
        Id3v1TagParser parser;
        parser.load(file, view);
        if (found)
            *found = parser.found();
        EXPECT_EQ(parser.size(), parser.found() ? 128 : 0);
        return view;
    }

    // Opens read-write. lyrics3Written is passed through unchanged, and size, if given, receives
    // parser.size() after the store.
    bool store(Id3v1TagView& view, bool lyrics3Written = false, int* size = nullptr)
    {
        FileEx file(path(), wxFile::read_write);
        EXPECT_TRUE(file.IsOpened());
        Id3v1TagParser parser;
        bool ok = parser.store(file, view, lyrics3Written);
        if (size)
            *size = parser.size();
        return ok;
    }

    // Takes UTF-8 literals, so a windows-1252 character is written here in its UTF-8 form, for
    // example "Caf\xC3\xA9" for the byte 0xE9.
    static Id3v1TagView view(const char* title, const char* artist, const char* album, const char* year,
                             const char* comment, const char* track, const char* genre)
    {
        Id3v1TagView v;
        v.setField(MP3FieldCode::Title, wxString::FromUTF8(title));
        v.setField(MP3FieldCode::Artist, wxString::FromUTF8(artist));
        v.setField(MP3FieldCode::Album, wxString::FromUTF8(album));
        v.setField(MP3FieldCode::Year, wxString::FromUTF8(year));
        v.setField(MP3FieldCode::Comment, wxString::FromUTF8(comment));
        v.setField(MP3FieldCode::Track, wxString::FromUTF8(track));
        v.setField(MP3FieldCode::Genre, wxString::FromUTF8(genre));
        return v;
    }

    fixture::TempDir m_dir;
};

// Compares every code from Title to Art, including those an ID3v1 view does not hold; SCOPED_TRACE
// names the field that differs.
void expectValues(const Id3v1TagView& v, const Id3v1TagView& expected)
{
    // Walks the codes as consecutive integers from Title to Art.
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Art; ++code) {
        SCOPED_TRACE(MP3FieldCode(code).name());
        EXPECT_EQ(v.getField(code), expected.getField(code));
    }
}

} // namespace

TEST_F(Id3v1File, LoadsBlocks)
{
    // Fills a 30-byte area with no zero left in it, so the reader must stop at the area's end
    // rather than at a terminator.
    const std::string full30(30, 'T');
    // Genre bytes map to names (0 Blues, 1 ClassicRock, 17 Rock, 125 DanceHall), while 126, 200
    // and 255 come back as their numbers. A track of 0 reads as "0". In the ID3v1.0 row the
    // comment's 29th byte sits at 125 and 'A' at 126, yet only 28 'c' are expected, with track
    // "0". The windows-1252 row expects 0x80 as the euro sign, unassigned bytes such as 0x81 as
    // U+0081, 0x93/0x94 as curly quotes and 0xFF as U+00FF.
    const struct {
        const char* name;
        Block block;
        Id3v1TagView expected;
    } rows[] = {
        {"ID3v1.1", {"Title", "Artist", "Album", "1999", "Comment", 7, 17},
         view("Title", "Artist", "Album", "1999", "Comment", "7", "Rock")},
        {"ID3v1.0 comment over bytes 125-126", {"", "", "", "", std::string(29, 'c') + "A", std::nullopt, 0},
         view("", "", "", "", std::string(28, 'c').c_str(), "0", "Blues")},
        {"no track number", {"t", "", "", "", "", 0, 125}, view("t", "", "", "", "", "0", "DanceHall")},
        {"genre without name", {"t", "", "", "", "", 255, 200}, view("t", "", "", "", "", "255", "200")},
        {"no genre", {"t", "", "", "", "", 1, 255}, view("t", "", "", "", "", "1", "255")},
        {"genre 126", {"t", "", "", "", "", 1, 126}, view("t", "", "", "", "", "1", "126")},
        {"areas filled without terminator", {full30, full30, full30, "2024", std::string(28, 'C'), 3, 0},
         view(full30.c_str(), full30.c_str(), full30.c_str(), "2024", std::string(28, 'C').c_str(), "3", "Blues")},
        {"spaces are kept", {" a  ", "", "", "99  ", "  ", 1, 1}, view(" a  ", "", "", "99  ", "  ", "1", "ClassicRock")},
        {"windows-1252 bytes", {"Caf\xE9 \x80", "\x81\x8D\x8F\x90\x9D", "\x93q\x94", "", "\xFF", 1, 1},
         view("Caf\xC3\xA9 \xE2\x82\xAC", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\xE2\x80\x9Cq\xE2\x80\x9D", "",
              "\xC3\xBF", "1", "ClassicRock")},
        {"text after a zero is ignored", {std::string("ab\0cd", 5), "", "", "19\0" "9", "", 1, 1},
         view("ab", "", "", "19", "", "1", "ClassicRock")},
    };
    // Each row rewrites the same file, with 10 audio frames in front of the block.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write(fixture::concat({audio(), blockBytes(row.block)}));
        bool found = false;
        Id3v1TagView v = load(&found);
        EXPECT_TRUE(found);
        expectValues(v, row.expected);
    }
}

// In each of these files the last 128 bytes do not start with the exact bytes "TAG", or the file
// is shorter than 128 bytes. The parser must then report nothing found, a size of 0, and an
// untouched view.
TEST_F(Id3v1File, LoadWithoutBlockKeepsTheView)
{
    const struct {
        const char* name;
        Bytes data;
    } rows[] = {
        {"no TAG", audio()},
        {"empty file", Bytes()},
        {"shorter than a block", fixture::bytes("TAG" + std::string(47, 'x'))},
        {"TAG not at the block's start", fixture::concat({audio(), fixture::bytes("xTAG"), Bytes(124, 0)})},
        {"lower-case tag", fixture::concat({audio(), fixture::bytes("tag"), Bytes(125, 0)})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write(row.data);
        // Opened here rather than through load, because load would hand back a fresh view and hide
        // whether the old one was kept.
        FileEx file(path(), wxFile::read);
        Id3v1TagView v = view("keep", "", "", "", "", "", "");
        Id3v1TagParser parser;
        parser.load(file, v);
        EXPECT_FALSE(parser.found());
        EXPECT_EQ(parser.size(), 0);
        EXPECT_EQ(v.getField(MP3FieldCode::Title), "keep");
    }

    // A file that is nothing but a block has one.
    write(blockBytes({"only", "", "", "", "", 1, 1}));
    // A file of exactly 128 bytes has its block at offset 0, and that block is still found.
    bool found = false;
    EXPECT_EQ(load(&found).getField(MP3FieldCode::Title), "only");
    EXPECT_TRUE(found);
}

// A store behind plain audio appends exactly blockBytes' layout. "Rock" becomes 17 and "7" becomes
// 7, and the audio bytes stay the same.
TEST_F(Id3v1File, StoreWritesTheExactBlock)
{
    const Bytes sound = audio();
    write(sound);
    Id3v1TagView v = view("Title", "Artist", "Album", "1999", "Comment", "7", "Rock");
    // Starts at -1 so that a store that never sets the size shows up.
    int size = -1;
    ASSERT_TRUE(store(v, false, &size));
    EXPECT_EQ(size, 128);

    Bytes data = read();
    ASSERT_EQ(data.size(), sound.size() + 128);
    EXPECT_EQ(slice(data, 0, sound.size()), sound);
    EXPECT_EQ(slice(data, sound.size(), 128), blockBytes({"Title", "Artist", "Album", "1999", "Comment", 7, 17}));
}

// Track text becomes one byte. Leading whitespace and a '+' are skipped, and digits stop at the
// first non-digit, so "12/15" gives 12 and "\t7x" gives 7. The number is taken modulo 256, so 300
// gives 44 and 256 gives 0. Text without leading digits gives 0. Negative numbers and numbers too
// large to parse give 255.
TEST_F(Id3v1File, StoreTrackNumbers)
{
    const struct {
        const char* text;
        std::uint8_t byte;
    } rows[] = {
        {"12/15", 12}, {"300", 44}, {"256", 0}, {"255", 255}, {"7", 7}, {"007", 7}, {" 7", 7}, {"\t7x", 7},
        {"+5", 5}, {"-1", 255}, {"-257", 255}, {"", 0}, {"abc", 0}, {"/3", 0}, {"- 3", 0},
        {"4294967297", 1},  // 2^32 + 1: the remainder of the number itself, not of a clipped one
        {"99999999999999999999999", 255},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        write(audio(1));
        Id3v1TagView v = view("t", "", "", "", "", row.text, "");
        ASSERT_TRUE(store(v));
        // The track byte sits at offset 126 of the block, which starts after the single 417-byte
        // audio frame: index 543.
        EXPECT_EQ(read().at(audio(1).size() + 126), row.byte);
    }
}

// Genre names must match exactly, so "rock" and "Rock " give 255. Only a plain decimal 0-255 is
// stored as its number. Empty text, a sign, a leading space, trailing letters or a value above 255
// all give 255. The genre is the file's last byte.
TEST_F(Id3v1File, StoreGenres)
{
    const struct {
        const char* text;
        std::uint8_t byte;
    } rows[] = {
        {"Rock", 17}, {"Blues", 0}, {"DanceHall", 125}, {"Lo_Fi", 71}, {"rock", 255}, {"Rock ", 255},
        {"200", 200}, {"17", 17}, {"0", 0}, {"255", 255}, {"256", 255}, {"1000", 255},
        {"", 255}, {"12abc", 255}, {"-1", 255}, {" 12", 255},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        write(audio(1));
        Id3v1TagView v = view("t", "", "", "", "", "", row.text);
        ASSERT_TRUE(store(v));
        EXPECT_EQ(read().back(), row.byte);
    }
}

// Each value is cut to its area: the 40-character title to 30, the year "20245" to "2024", and the
// 32-character comment to 28 because a track is set.
TEST_F(Id3v1File, StoreCutsTextToItsArea)
{
    write(audio(1));
    const std::string title40 = "0123456789012345678901234567890123456789";
    Id3v1TagView v = view(title40.c_str(), "", "", "20245", "ccccccccccccccccccccccccccccccXX", "1", "");
    // The euro sign has a windows-1252 byte (0x80). A Cyrillic letter and a character beyond the
    // BMP each become a single '?', and é becomes 0xE9.
    v.setField(MP3FieldCode::Artist, wxString::FromUTF8("\xE2\x82\xAC\xD0\x96\xF0\x9F\x98\x80\xC3\xA9"));
    ASSERT_TRUE(store(v));

    Bytes block = slice(read(), audio(1).size(), 128);
    EXPECT_EQ(slice(block, 3, 30), fixture::bytes(title40.substr(0, 30)));
    EXPECT_EQ(block[33 + 0], 0x80);
    EXPECT_EQ(block[33 + 1], '?');
    EXPECT_EQ(block[33 + 2], '?') << "one byte per character, also outside the BMP";
    EXPECT_EQ(block[33 + 3], 0xE9);
    EXPECT_EQ(block[33 + 4], 0);
    EXPECT_EQ(slice(block, 93, 4), fixture::bytes("2024"));
    EXPECT_EQ(slice(block, 97, 28), fixture::bytes(std::string(28, 'c')));
    EXPECT_EQ(block[125], 0) << "the ID3v1.1 marker is never overwritten by the comment";
    EXPECT_EQ(block[126], 1);

    // Loading back gives the cut and replaced text, '?' included, not the values first set.
    Id3v1TagView back = load();
    EXPECT_EQ(back.getField(MP3FieldCode::Title), title40.substr(0, 30));
    EXPECT_EQ(back.getField(MP3FieldCode::Artist), wxString::FromUTF8("\xE2\x82\xAC??\xC3\xA9"));
    EXPECT_EQ(back.getField(MP3FieldCode::Comment), std::string(28, 'c'));
}

// A zero ends a field for every reader: one inside a value (copied from an
// ID3v2 text that held one) is written as a space, so that the rest reads back.
TEST_F(Id3v1File, AZeroInsideAValueIsWrittenAsASpace)
{
    write(audio(1));
    // A wxString holding one NUL character.
    const wxString zero(wxUniChar(0));
    Id3v1TagView v = view("", "", "", "", "", "1", "");
    v.setField(MP3FieldCode::Title, zero + zero + "A" + zero + "B");
    v.setField(MP3FieldCode::Album, "C" + zero);
    ASSERT_TRUE(store(v));

    Bytes block = slice(read(), audio(1).size(), 128);
    // The title's zeros became spaces, "  A B", followed by the zero that ends the field in its
    // area.
    EXPECT_EQ(slice(block, 3, 6), fixture::concat({fixture::bytes("  A B"), Bytes{0}}));
    Id3v1TagView back = load();
    EXPECT_EQ(back.getField(MP3FieldCode::Title), "  A B");
    EXPECT_EQ(back.getField(MP3FieldCode::Album), "C ");
}

// 0x20 to 0xFF is 224 bytes, split into 8 pieces starting at 32, 62, ..., 242; the last piece
// holds only 14 bytes. Equal lengths show that each byte loads as exactly one character.
TEST_F(Id3v1File, EveryPrintableByteRoundTripsThroughAFile)
{
    // 0x20-0xFF in 30-byte pieces, each through a title: store, load, store
    // again must give the same bytes.
    for (int first = 0x20; first <= 0xFF; first += 30) {
        SCOPED_TRACE(first);
        std::string raw;
        for (int b = first; b < first + 30 && b <= 0xFF; ++b)
            raw += char(b);
        write(fixture::concat({audio(1), blockBytes({raw, "", "", "", "", 1, 1})}));
        Id3v1TagView v = load();
        EXPECT_EQ(v.getField(MP3FieldCode::Title).length(), raw.size());
        ASSERT_TRUE(store(v));
        EXPECT_EQ(slice(read(), audio(1).size() + 3, raw.size()), fixture::bytes(raw));
    }
}

// An ID3v1.0 block with a 30-byte comment is loaded, changed and stored twice. The file keeps one
// block at the same place, with the comment cut to 28 bytes, track 0 and genre 3 kept.
TEST_F(Id3v1File, StoreOverwritesAnOldBlockAndAppendsOtherwise)
{
    const Bytes sound = audio();
    write(fixture::concat({sound, blockBytes({"Old", "Old", "Old", "1900", std::string(30, 'o'), std::nullopt, 3})}));
    Id3v1TagView v = load();
    v.setField(MP3FieldCode::Title, "New");
    ASSERT_TRUE(store(v));
    ASSERT_TRUE(store(v)) << "saving twice";
    Bytes data = read();
    ASSERT_EQ(data.size(), sound.size() + 128);
    EXPECT_EQ(slice(data, 0, sound.size()), sound);
    EXPECT_EQ(slice(data, sound.size(), 128),
              blockBytes({"New", "Old", "Old", "1900", std::string(28, 'o'), 0, 3}))
        << "an ID3v1.0 block is rewritten as ID3v1.1";

    // Without a block the new one goes behind the audio, once.
    write(sound);
    // The second store finds the block the first one appended and overwrites it, so the file grows
    // by 128 only once.
    ASSERT_TRUE(store(v));
    ASSERT_TRUE(store(v));
    EXPECT_EQ(read().size(), sound.size() + 128);
}

// Storing a cleared view truncates the block and sets the size to 0. The hash shows that the audio
// in front is byte-for-byte unchanged.
TEST_F(Id3v1File, EmptyViewRemovesTheBlock)
{
    const Bytes sound = audio();
    write(fixture::concat({sound, blockBytes({"Title", "", "", "", "", 1, 1})}));
    Id3v1TagView v = load();
    v.clear();
    int size = -1;
    ASSERT_TRUE(store(v, false, &size));
    EXPECT_EQ(size, 0);
    Bytes data = read();
    EXPECT_EQ(data.size(), sound.size()) << "exactly the 128 bytes of the block go";
    EXPECT_EQ(fixture::hashBytes(data), fixture::hashBytes(sound));

    // Nothing to remove: the file stays as it is.
    ASSERT_TRUE(store(v, false, &size));
    // With no block left, an empty store does nothing and still reports a size of 0.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fixture::hashBytes(read()), fixture::hashBytes(sound));
}

// With lyrics3Written true, an empty view still leaves exactly one block behind the audio: all
// text empty except a one-space comment, track 0 and genre 255. The view is updated to match,
// whether or not a block was there before.
TEST_F(Id3v1File, EmptyViewBehindALyrics3BlockKeepsABlock)
{
    const Bytes sound = audio();
    for (bool hadBlock : {false, true}) {
        SCOPED_TRACE(hadBlock);
        write(hadBlock ? fixture::concat({sound, blockBytes({"Title", "", "", "", "", 1, 1})}) : sound);
        Id3v1TagView v;
        ASSERT_TRUE(store(v, true));
        Bytes data = read();
        ASSERT_EQ(data.size(), sound.size() + 128);
        EXPECT_EQ(slice(data, sound.size(), 128), blockBytes({"", "", "", "", " ", 0, 255}));
        EXPECT_EQ(v.getField(MP3FieldCode::Comment), " ") << "the view holds what the file now says";
    }
}

TEST_F(Id3v1File, AShortFileHasNoBlockAndGetsOne)
{
    // 50 bytes, fewer than a block's 128, so there is nothing to overwrite. A non-empty store
    // appends a block starting with "TAG", and an empty one leaves the file as it is.
    const Bytes small = fixture::junk(50);
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        write(small);
        Id3v1TagView v = empty ? Id3v1TagView() : view("Title", "", "", "", "", "1", "Rock");
        int size = -1;
        EXPECT_TRUE(store(v, false, &size));
        EXPECT_EQ(size, empty ? 0 : 128);
        const Bytes data = read();
        ASSERT_EQ(data.size(), small.size() + (empty ? 0 : 128));
        EXPECT_EQ(slice(data, 0, small.size()), small);
        if (!empty) {
            EXPECT_EQ(slice(data, small.size(), 3), fixture::bytes("TAG"));
        }
    }
}

// A read-only handle makes every write fail. The store then returns false and the size stays 0.
// With an empty view, the store succeeds only when there is no block to cut. The file bytes must
// match the starting bytes afterwards.
TEST_F(Id3v1File, FailedWriteIsReportedAndLeavesTheFile)
{
    const Bytes sound = audio();
    for (bool hadBlock : {false, true}) {
        SCOPED_TRACE(hadBlock);
        const Bytes before = hadBlock ? fixture::concat({sound, blockBytes({"Title", "", "", "", "", 1, 1})}) : sound;
        write(before);
        FileEx file(path(), wxFile::read); // every write and cut fails on this handle
        ASSERT_TRUE(file.IsOpened());
        Id3v1TagParser parser;
        Id3v1TagView v = view("Other", "", "", "", "", "2", "");
        EXPECT_FALSE(parser.store(file, v, false));
        EXPECT_EQ(parser.size(), 0);
        Id3v1TagView empty;
        EXPECT_EQ(parser.store(file, empty, false), !hadBlock) << "removal needs a cut, which fails";
        file.Close();
        EXPECT_EQ(read(), before);
    }
}

// AssertCapture collects wx assertion messages. Both load and store on a never-opened FileEx
// assert "file.IsOpened()", report nothing found or false, and leave the view alone.
TEST_F(Id3v1File, UnopenedFileIsAPreconditionViolation)
{
    AssertCapture asserts;
    FileEx file;
    Id3v1TagView v = view("keep", "", "", "", "", "", "");
    Id3v1TagParser parser;
    parser.load(file, v);
    EXPECT_FALSE(parser.found());
    EXPECT_FALSE(parser.store(file, v, false));
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "file.IsOpened()");
    EXPECT_EQ(v.getField(MP3FieldCode::Title), "keep");
}

TEST_F(Id3v1File, MutagenReadsWhatIsWritten)
{
    write(audio());
    // Text that windows-1252 and Latin-1 encode alike, without the outer spaces
    // mutagen strips.
    Id3v1TagView v = view("Caf\xC3\xA9 del Mar", "\xC3\x91" "and\xC3\xBA & Co", "Album \xC2\xBD", "2024",
                          "Twenty-eight chars exactly!!", "12/15", "Rock");
    ASSERT_TRUE(store(v));

    const char* script = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)  # keep the stored genre number
if t.version[0] != 1:
    sys.exit(2)
def text(key):
    frames = t.getall(key)
    return str(frames[0].text[0]) if frames else ''
for key in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'COMM', 'TRCK', 'TCON'):
    print(text(key))
print(t['TCON'].genres[0])
)";
    int exitCode = -1;
    std::string out = fixture::runPython(script, {path()}, &exitCode);
    ASSERT_EQ(exitCode, 0) << out;

    // Each output line is decoded as UTF-8, so that non-ASCII text compares as wxString.
    std::vector<wxString> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(wxString::FromUTF8(line));
    ASSERT_EQ(lines.size(), 8u) << out;
    EXPECT_EQ(lines[0], v.getField(MP3FieldCode::Title));
    EXPECT_EQ(lines[1], v.getField(MP3FieldCode::Artist));
    EXPECT_EQ(lines[2], v.getField(MP3FieldCode::Album));
    EXPECT_EQ(lines[3], v.getField(MP3FieldCode::Year));
    EXPECT_EQ(lines[4], v.getField(MP3FieldCode::Comment));
    // The stored track byte is 12, so "12/15" comes back as "12".
    EXPECT_EQ(lines[5], "12");
    EXPECT_EQ(lines[6], "17");
    EXPECT_EQ(lines[7], "Rock");
}

// An empty view holds 10 fields, and its memSize is 36 bytes per field plus the object itself.
// Setting "1" and "abc", 4 characters in all, adds 4 × 8 = 32 bytes. Copy assignment is deep:
// clearing v leaves copy's title. Codes an ID3v1 view lacks, such as Bitrate and Rating, assert
// "code.isId3v1Code()". Getting one returns "", and setting one leaves the view empty.
TEST(Id3v1TagView, ValuesClearAndMemory)
{
    Id3v1TagView v;
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.fields().size(), 10u);
    const MemSize bare = v.memSize();
    EXPECT_EQ(bare, 10 * 36 + MemSize(sizeof(Id3v1TagView)));

    v.setField(MP3FieldCode::Art, "1");
    v.setField(MP3FieldCode::Title, "abc");
    EXPECT_FALSE(v.isEmpty());
    EXPECT_EQ(v.getField(MP3FieldCode::Art), "1");
    EXPECT_EQ(v.memSize(), bare + 4 * 8);

    Id3v1TagView copy;
    copy = v;
    EXPECT_EQ(copy.getField(MP3FieldCode::Title), "abc");
    v.clear();
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(copy.getField(MP3FieldCode::Title), "abc");

    AssertCapture asserts;
    v.setField(MP3FieldCode::Bitrate, "x");
    EXPECT_EQ(v.getField(MP3FieldCode::Rating), "");
    EXPECT_TRUE(v.isEmpty());
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "code.isId3v1Code()");
}

// Every way the values change, each undone again: the view tells a changed
// value from one that holds what was written, whatever the path.
TEST(Id3v1TagView, EveryChangeOfAValueIsSeenAndAnUndoneOneIsNot)
{
    Id3v1TagView other;
    other.setField(MP3FieldCode::Title, "other title");
    struct Case {
        const char* name;
        std::function<void(Id3v1TagView&)> change, undo;
    };
    const auto restore = [](Id3v1TagView& v) {
        v.setField(MP3FieldCode::Title, "title");
        v.setField(MP3FieldCode::Artist, "artist");
        v.setField(MP3FieldCode::Year, wxString());
    };
    const std::vector<Case> cases = {
        {"a new value", [](Id3v1TagView& v) { v.setField(MP3FieldCode::Title, "new"); }, restore},
        {"a value taken over", [](Id3v1TagView& v) { v.setField(MP3FieldCode::Artist, wxString("new")); }, restore},
        {"a value that was empty", [](Id3v1TagView& v) { v.setField(MP3FieldCode::Year, "1999"); }, restore},
        {"two changes of one value", [](Id3v1TagView& v) {
             v.setField(MP3FieldCode::Title, "one");
             v.setField(MP3FieldCode::Title, "two");
         },
         restore},
        {"cleared", [](Id3v1TagView& v) { v.clear(); }, restore},
        {"assigned another view", [&other](Id3v1TagView& v) { v = other; }, restore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v1TagView view;
        restore(view);
        view.markFieldsWritten();
        EXPECT_TRUE(view.fieldsAsWritten());
        c.change(view);
        EXPECT_FALSE(view.fieldsAsWritten());
        const Id3v1TagView copy(view);
        c.undo(view);
        EXPECT_TRUE(view.fieldsAsWritten());
        // The copy taken between change and undo must differ from the restored values, which
        // proves each change really altered something.
        EXPECT_NE(copy.getField(MP3FieldCode::Title) + copy.getField(MP3FieldCode::Artist) +
                      copy.getField(MP3FieldCode::Year),
                  "titleartist");
        view.markFieldsWritten();
        c.change(view);
        EXPECT_FALSE(view.fieldsAsWritten());
    }
}
