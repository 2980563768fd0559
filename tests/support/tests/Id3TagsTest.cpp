// ID3v2 and ID3v1 blocks checked by layout and against mutagen.id3.
#include "Mp3Builder.h"
#include "ReaderOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace fixture;

namespace {

// Prints the tag's version and size, then one line per frame in key order:
// mutagen's key for it, and its values joined by "|" (newlines shown as "\n").
const char* kMutagenId3 = R"(
import sys
from mutagen.id3 import ID3
for p in sys.argv[1:]:
    try:
        t = ID3(p)
    except Exception as e:
        print("ERROR\t" + type(e).__name__ + ": " + str(e))
        print("END")
        continue
    print("version\t%d.%d\t%d" % (t.version[0], t.version[1], t.size))
    for f in sorted(t.values(), key=lambda f: f.HashKey):
        n = f.FrameID
        if n == "APIC":
            v = [f.mime, int(f.type), f.desc, f.data.hex()]
        elif n == "POPM":
            v = [f.email, f.rating, getattr(f, "count", None)]
        elif n == "PCNT":
            v = [f.count]
        elif n == "UFID":
            v = [f.owner, f.data.hex()]
        elif hasattr(f, "url"):
            v = [f.url]
        elif isinstance(f.text, str):
            v = [f.text]
        else:
            v = [str(x) for x in f.text]
        print((f.HashKey + "\t" + "|".join(str(x) for x in v)).replace("\n", "\\n"))
    print("END")
)";

using Frames = std::vector<std::vector<std::string>>;

// Runs the script on every file; returns each file's lines up to "END".
std::vector<Frames> readWithMutagen(const std::vector<std::string>& paths)
{
    // Starts with one open list. Each END row closes the current list and opens the next, and the
    // last, empty list is dropped. A file that failed still yields its own list, holding the ERROR
    // row, so the lists stay aligned with paths.
    std::vector<Frames> files(1);
    for (auto& row : tableOf(runPython(kMutagenId3, paths))) {
        if (row.size() == 1 && row[0] == "END")
            files.emplace_back();
        else
            files.back().push_back(row);
    }
    files.pop_back();
    return files;
}

// Its 0xFF bytes give unsynchronisation false syncs to break, and mutagen must still report the
// data as it was written.
const Bytes kPicture = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0xFF, 0x00, 0x10, 0xFF, 0xFF};

// A frame to write, the HashKey mutagen gives it, and its values as the script prints them.
struct Expected {
    Id3v2Frame frame;
    std::string key;
    std::string value;
};

// Takes the frame by value and changes only its ID, so the same helper's data can be written under
// the three-letter ID3v2.2 IDs.
Id3v2Frame renamed(Id3v2Frame f, const std::string& id)
{
    f.id = id;
    return f;
}

// The same frames in each version's IDs, and what mutagen (which reads every
// version into ID3v2.4 frames) must report for them.
std::vector<Expected> framesFor(int v)
{
    // ID3v2.2 uses three-letter IDs and a PIC frame with an image format instead of a MIME type;
    // mutagen still reports it as APIC with image/png.
    bool v22 = v == 2;
    // textFrame's last argument is the encoding, as in encodeText: 0 one byte per character, 1
    // UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8. The first title passes é as the raw byte E9. The
    // second POPM counter, 0x123456789 = 4886718345, needs more than 4 bytes.
    std::vector<Expected> rows = {
        {textFrame(v22 ? "TT2" : "TIT2", "Caf\xE9 latin", 0), "TIT2", "Caf\u00E9 latin"},
        {textFrame(v22 ? "TP1" : "TPE1", "\u00DCn\u00EFcode \u2713 \U0001D11E", 1), "TPE1",
         "\u00DCn\u00EFcode \u2713 \U0001D11E"},
        {textFrame(v22 ? "TAL" : "TALB", "", 1), "TALB", ""},
        {renamed(txxxFrame("Catalog", "AB-12", 1), v22 ? "TXX" : "TXXX"), "TXXX:Catalog", "AB-12"},
        {renamed(wxxxFrame("shop", "http://example.com/buy"), v22 ? "WXX" : "WXXX"), "WXXX:shop",
         "http://example.com/buy"},
        {urlFrame(v22 ? "WAR" : "WOAR", "http://example.com/artist"), "WOAR:http://example.com/artist",
         "http://example.com/artist"},
        {renamed(commFrame("eng", "note", "A comment \u00FF", 1), v22 ? "COM" : "COMM"), "COMM:note:eng",
         "A comment \u00FF"},
        {renamed(usltFrame("deu", "", "la la\nla", 0), v22 ? "ULT" : "USLT"), "USLT::deu", "la la\\nla"},
        {v22 ? picFrame("PNG", 3, "cover", kPicture) : apicFrame("image/png", 3, "cover", kPicture, 1),
         "APIC:cover", "image/png|3|cover|ffd8ffe000ff0010ffff"},
        {renamed(popmFrame("me@example.com", 196, 5), v22 ? "POP" : "POPM"), "POPM:me@example.com",
         "me@example.com|196|5"},
        {renamed(popmFrame("big@example.com", 1, 0x123456789ULL), v22 ? "POP" : "POPM"), "POPM:big@example.com",
         "big@example.com|1|4886718345"},
        {renamed(pcntFrame(70000), v22 ? "CNT" : "PCNT"), "PCNT", "70000"},
        {renamed(ufidFrame("http://musicbrainz.org", bytes("1234")), v22 ? "UFI" : "UFID"),
         "UFID:http://musicbrainz.org", "http://musicbrainz.org|31323334"},
    };
    // Only the ID3v2.4 set adds encodings 2 and 3 and NUL-separated values, which the script
    // prints joined by |.
    if (v == 4) {
        rows.push_back({textFrame("TPE2", "UTF-16BE \u00E9", 2), "TPE2", "UTF-16BE \u00E9"});
        // The length 15 keeps the NUL: 8 bytes of UTF-8 text, the NUL, and "second".
        rows.push_back({textFrame("TCOM", std::string("UTF-8 \u00E9\0second", 15), 3), "TCOM",
                        "UTF-8 \u00E9|second"});
        rows.push_back({textFrame("TEXT", std::string("one\0two", 7), 1), "TEXT", "one|two"});
    }
    return rows;
}

} // namespace

TEST(Id3v2Builder, FrameHeadersPerVersion)
{
    Bytes data(200, 'x');
    Id3v2Frame f = rawFrame("TIT2", data, 0x4000);
    // ID3v2.3 writes the size 200 as a plain big-endian number and the flags 0x4000 as two bytes.
    EXPECT_EQ(frameBytes(3, f), concat({bytes("TIT2"), {0, 0, 0, 200}, {0x40, 0}, data}));
    // ID3v2.4 writes the size synchsafe: 200 = 1 × 128 + 72.
    EXPECT_EQ(frameBytes(4, f), concat({bytes("TIT2"), {0, 0, 1, 72}, {0x40, 0}, data}));
    Id3v2Frame f22 = rawFrame("TT2", data);
    EXPECT_EQ(frameBytes(2, f22), concat({bytes("TT2"), {0, 0, 200}, data}));
    // An ID whose length does not suit the version throws.
    EXPECT_THROW(frameBytes(2, f), std::invalid_argument);
    EXPECT_THROW(frameBytes(3, f22), std::invalid_argument);

    // The POPM layout of the standard, counter kept to 4 bytes when it fits.
    EXPECT_EQ(popmFrame("a@b", 2, 3).data, concat({bytes("a@b"), {0, 2, 0, 0, 0, 3}}));
    // Without a counter, the frame ends after the email, its NUL and the rating.
    EXPECT_EQ(popmFrame("a@b", 2, std::nullopt).data, concat({bytes("a@b"), {0, 2}}));
}

TEST(Id3v2Builder, TextEncodings)
{
    // Encoding 0 maps é to E9 and the euro sign to 0x80, and replaces the CJK character with '?';
    // true adds the one-byte terminator.
    EXPECT_EQ(encodeText(0, "\u00E9\u20AC\u4E2D", true), (Bytes{0xE9, 0x80, '?', 0}));
    EXPECT_EQ(encodeText(0, "caf\xE9", false), (Bytes{'c', 'a', 'f', 0xE9}));
    // UTF-16 writes the BOM FF FE, then little-endian units. U+1D11E becomes the surrogates D834
    // DD1E, and the terminator is two zero bytes.
    EXPECT_EQ(encodeText(1, "a\U0001D11E", true), (Bytes{0xFF, 0xFE, 'a', 0, 0x34, 0xD8, 0x1E, 0xDD, 0, 0}));
    EXPECT_EQ(encodeText(1, "", false), (Bytes{0xFF, 0xFE}));
    // An embedded NUL splits the values: a two-byte zero separator, then a new BOM for the second
    // value.
    EXPECT_EQ(encodeText(1, std::string("a\0b", 3), false),
              (Bytes{0xFF, 0xFE, 'a', 0, 0, 0, 0xFF, 0xFE, 'b', 0}));
    // Encoding 2 is big-endian with no BOM, 3 is UTF-8 ending in one zero byte, and 4 is not an
    // encoding.
    EXPECT_EQ(encodeText(2, "\u00E9", true), (Bytes{0, 0xE9, 0, 0}));
    EXPECT_EQ(encodeText(3, "\u00E9", true), (Bytes{0xC3, 0xA9, 0}));
    EXPECT_THROW(encodeText(4, "a", false), std::invalid_argument);
}

TEST(Id3v2Builder, UnsynchronisationBreaksEveryFalseSync)
{
    // A 0x00 is inserted after each 0xFF that comes before 0xE0 or higher or before 0x00, and
    // after a final 0xFF; FF 10 stays as it is.
    EXPECT_EQ(unsynchronise({0xFF, 0xE0, 0xFF, 0x00, 0xFF, 0x10, 0xFF}),
              (Bytes{0xFF, 0x00, 0xE0, 0xFF, 0x00, 0x00, 0xFF, 0x10, 0xFF, 0x00}));

    Id3v2Spec spec;
    spec.unsync = true;
    spec.frames = {apicFrame("image/png", 3, "", kPicture)};
    Bytes tag = id3v2Tag(spec);
    // Byte 5 is the header's flags byte, and 0x80 is the unsynchronisation flag.
    EXPECT_EQ(tag[5], 0x80);
    // From byte 10 on, past the header, no 0xFF may be followed by a byte of 0xE0 or more.
    for (std::size_t i = 10; i + 1 < tag.size(); ++i)
        EXPECT_FALSE(tag[i] == 0xFF && tag[i + 1] >= 0xE0) << "at " << i;

    // ID3v2.4 marks each frame and counts the unsynchronised bytes.
    spec.version = 4;
    // The one frame's header spans bytes 10 to 19: the ID, the synchsafe size of the
    // unsynchronised data, and two flag bytes, the second set to 0x02. The data then runs to the
    // end of the tag.
    tag = id3v2Tag(spec);
    EXPECT_EQ(tag[5], 0x80);
    EXPECT_EQ(tag[19], 0x02);
    Bytes data = unsynchronise(spec.frames[0].data);
    EXPECT_EQ(Bytes(tag.begin() + 14, tag.begin() + 18), synchsafe32(std::uint32_t(data.size())));
    EXPECT_EQ(Bytes(tag.begin() + 20, tag.end()), data);
}

TEST(Id3v2Builder, HeaderFooterAndSizes)
{
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {textFrame("TIT2", "x")};
    spec.footer = true;
    spec.experimental = true;
    spec.extendedHeader = true;
    Bytes tag = id3v2Tag(spec);
    // header 10, extended header 6, frame 10 + 2, footer 10
    ASSERT_EQ(tag.size(), 38u);
    // Flags 0x70 are the extended-header, experimental and footer bits. The size 18 counts the
    // extended header and the frame, not the header or the footer.
    EXPECT_EQ(Bytes(tag.begin(), tag.begin() + 10), concat({bytes("ID3"), {4, 0, 0x70}, synchsafe32(18)}));
    // The ID3v2.4 extended header: a synchsafe size of 6, one flag byte, and no flags set.
    EXPECT_EQ(Bytes(tag.begin() + 10, tag.begin() + 16), (Bytes{0, 0, 0, 6, 1, 0}));
    EXPECT_EQ(Bytes(tag.end() - 10, tag.end()), concat({bytes("3DI"), {4, 0, 0x70}, synchsafe32(18)}));

    Id3v2Spec v23;
    v23.extendedHeader = true;
    v23.extendedHeaderCrc = true;
    v23.padding = 300;
    // sizeOverride changes only the size written, 5; the tag still holds its 14-byte extended
    // header and 300 bytes of padding.
    v23.sizeOverride = 5;
    tag = id3v2Tag(v23);
    // The ID3v2.3 extended header holds its size, two flag bytes, a 4-byte padding size and a
    // 4-byte CRC.
    ASSERT_EQ(tag.size(), 10u + 14u + 300u);
    EXPECT_EQ(Bytes(tag.begin() + 6, tag.begin() + 10), synchsafe32(5));
    // size 10, CRC flag, padding 300, CRC-32 of no frames
    EXPECT_EQ(Bytes(tag.begin() + 10, tag.begin() + 24),
              (Bytes{0, 0, 0, 10, 0x80, 0, 0, 0, 0x01, 0x2C, 0, 0, 0, 0}));

    Id3v2Spec bad;
    bad.version = 2;
    bad.extendedHeader = true;
    // An extended header on ID3v2.2 throws, and so does a footer before ID3v2.4.
    EXPECT_THROW(id3v2Tag(bad), std::invalid_argument);
    bad.version = 3;
    bad.extendedHeader = false;
    bad.footer = true;
    EXPECT_THROW(id3v2Tag(bad), std::invalid_argument);
}

// Every version with each layout option, read by mutagen: the same frames and
// texts, the version, and the tag's whole size.
TEST(Id3v2Builder, EveryLayoutReadsBackInMutagen)
{
    struct Variant {
        const char* name;
        bool unsync, ext, crc, footer;
        std::size_t padding;
    };
    const Variant variants[] = {
        {"plain", false, false, false, false, 0},
        {"padding", false, false, false, false, 500},
        {"unsynchronised", true, false, false, false, 0},
        {"extended header", false, true, false, false, 64},
        {"extended header with CRC", false, true, true, false, 0},
        {"footer", false, false, false, true, 0},
        {"all of them", true, true, true, true, 0},
    };
    TempDir dir;
    std::vector<std::string> paths, names;
    std::vector<int> versions;
    std::vector<std::size_t> sizes;
    for (int v : {2, 3, 4}) {
        for (const Variant& var : variants) {
            // Skips the layouts the builder refuses, leaving 3 for ID3v2.2, 5 for ID3v2.3 and 7
            // for ID3v2.4, 15 files in all.
            if ((v == 2 && var.ext) || (v != 4 && var.footer))
                continue;
            Id3v2Spec spec;
            spec.version = v;
            spec.unsync = var.unsync;
            spec.extendedHeader = var.ext;
            spec.extendedHeaderCrc = var.crc;
            spec.footer = var.footer;
            spec.padding = var.padding;
            for (const Expected& e : framesFor(v))
                spec.frames.push_back(e.frame);
            Bytes tag = id3v2Tag(spec);
            names.push_back("ID3v2." + std::to_string(v) + " " + var.name);
            paths.push_back(dir.path(std::to_string(paths.size()) + ".mp3"));
            writeFile(paths.back(), concat({tag, mpegFrames(FrameSpec(), 5)}));
            versions.push_back(v);
            sizes.push_back(tag.size() - (var.footer ? 10 : 0)); // mutagen's size leaves the footer out
        }
    }
    std::vector<Frames> files = readWithMutagen(paths);
    ASSERT_EQ(files.size(), paths.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const Frames& got = files[k];
        ASSERT_FALSE(got.empty());
        // The first row must be the version row; a failed read prints ERROR and the message there
        // instead.
        ASSERT_EQ(got[0].size(), 3u) << got[0][0] << " " << got[0].back();
        EXPECT_EQ(got[0][1], "2." + std::to_string(versions[k]));
        EXPECT_EQ(got[0][2], std::to_string(sizes[k]));

        std::map<std::string, std::string> expected, actual;
        for (const Expected& e : framesFor(versions[k]))
            expected[e.key] = e.value;
        for (std::size_t i = 1; i < got.size(); ++i)
            actual[got[i][0]] = got[i].size() > 1 ? got[i][1] : "";
        EXPECT_EQ(actual, expected);
    }
}

TEST(Id3v1Builder, LayoutOfBothVersions)
{
    Id3v1Spec spec;
    // The title is cut to 30 bytes, so TAG plus 30 bytes fill the first 33.
    spec.title = "A title that is longer than thirty bytes";
    spec.year = "1999";
    spec.comment = "c";
    spec.genre = 17;
    Bytes v10 = id3v1(spec);
    ASSERT_EQ(v10.size(), 128u);
    EXPECT_EQ(Bytes(v10.begin(), v10.begin() + 33), bytes("TAGA title that is longer than th"));
    // The year fills bytes 93 to 96, and the comment starts at 97.
    EXPECT_EQ(Bytes(v10.begin() + 93, v10.begin() + 98), bytes("1999c"));
    // In ID3v1.0 the short comment is zero-filled through byte 126, and the genre sits at 127.
    EXPECT_EQ(v10[125], 0);
    EXPECT_EQ(v10[126], 0);
    EXPECT_EQ(v10[127], 17);
    spec.track = 7;
    spec.comment = std::string(30, 'x');
    Bytes v11 = id3v1(spec);
    ASSERT_EQ(v11.size(), 128u);
    // With a track set, the comment shrinks to 28 bytes, byte 125 stays zero and byte 126 holds
    // the track.
    EXPECT_EQ(Bytes(v11.begin() + 97, v11.begin() + 125), repeat('x', 28));
    EXPECT_EQ(v11[125], 0);
    EXPECT_EQ(v11[126], 7);
}

TEST(Id3v1Builder, Id3v11ReadsBackInMutagen)
{
    Id3v1Spec spec;
    spec.title = "Caf\xE9";
    spec.artist = "Artist";
    spec.album = "Album";
    spec.year = "2003";
    spec.comment = "Comment";
    spec.track = 12;
    spec.genre = 17;
    TempDir dir;
    writeFile(dir.path("v1.mp3"), concat({mpegFrames(FrameSpec(), 5), id3v1(spec)}));
    std::vector<Frames> files = readWithMutagen({dir.path("v1.mp3")});
    ASSERT_EQ(files.size(), 1u);
    std::map<std::string, std::string> actual;
    for (std::size_t i = 1; i < files[0].size(); ++i)
        actual[files[0][i][0]] = files[0][i].size() > 1 ? files[0][i][1] : "";
    // mutagen turns ID3v1 fields into ID3v2.4 frames: genre 17 becomes Rock, and the comment gets
    // the description "ID3v1 Comment" and the language eng.
    std::map<std::string, std::string> expected = {
        {"TIT2", "Caf\u00E9"},      {"TPE1", "Artist"}, {"TALB", "Album"}, {"TDRC", "2003"},
        {"COMM:ID3v1 Comment:eng", "Comment"}, {"TRCK", "12"}, {"TCON", "Rock"}};
    EXPECT_EQ(actual, expected);
}
