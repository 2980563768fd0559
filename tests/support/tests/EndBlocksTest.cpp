// Lyrics3, APEv2 and MusicMatch blocks: their size fields, and other programs'
// readings of them (exiftool for Lyrics3, mutagen for APEv2).
#include "Mp3Builder.h"
#include "ReaderOutput.h"

#include <gtest/gtest.h>

#include <map>

using namespace fixture;

namespace {

// Copies count bytes starting at offset from into a string, so block layouts can be compared with
// literals.
std::string text(const Bytes& data, std::size_t from, std::size_t count)
{
    return std::string(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + count));
}

// Reads a little-endian 32-bit value, the byte order of the APEv2 and MusicMatch fields; for
// example, bytes D0 07 00 00 give 2000.
std::uint32_t readLe32(const Bytes& data, std::size_t at)
{
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
}

// exiftool's Lyrics3 tags and warnings, one "name<TAB>value" line each
// (newlines in values shown as "\n").
std::map<std::string, std::string> lyrics3ByExiftool(const std::string& path)
{
    // Runs exiftool with JSON output and group names, and keeps only the Lyrics3 keys and
    // warnings. Newlines in values are escaped so that each tag stays on one tab-separated row.
    const char* script = R"(
import json, subprocess, sys
out = subprocess.run(["exiftool", "-j", "-G1", "-Lyrics3:all", "-Warning", sys.argv[1]],
                     capture_output=True, text=True).stdout
for k, v in json.loads(out)[0].items():
    if k.startswith("Lyrics3:") or k.endswith("Warning"):
        print((k + "\t" + str(v)).replace("\n", "\\n"))
)";
    std::map<std::string, std::string> tags;
    for (const auto& row : tableOf(runPython(script, {path})))
        tags[row[0]] = row.size() > 1 ? row[1] : "";
    return tags;
}

} // namespace

TEST(Lyrics3Builder, V2SizeFieldsAndExiftoolReading)
{
    const std::string lyrics = "[00:01]La la\r\n[00:05]la";
    Bytes block = lyrics3v2({{"IND", "11"}, {"LYR", lyrics}, {"ETT", "Title"}});
    // Each field is a three-letter ID, a five-digit size and the value; the lyrics are 23 bytes,
    // counting the CR LF.
    const std::string body = "LYRICSBEGIN" "IND00002" "11" "LYR00023" + lyrics + "ETT00005" "Title";
    ASSERT_EQ(block.size(), body.size() + 15);
    EXPECT_EQ(text(block, 0, body.size()), body);
    // The 15-byte trailer holds the six-digit size of everything from LYRICSBEGIN on (11 + 10 + 31
    // + 13 = 65), then LYRICS200.
    EXPECT_EQ(text(block, body.size(), 15), "000065LYRICS200");

    TempDir dir;
    writeFile(dir.path("a.mp3"), concat({mpegFrames(FrameSpec(), 10), block, id3v1(Id3v1Spec())}));
    // The lyrics hold a literal backslash-n because the script escapes newlines.
    std::map<std::string, std::string> expected = {
        {"Lyrics3:Indications", "11"},
        {"Lyrics3:Lyrics", "[00:01]La la\\n[00:05]la"},
        {"Lyrics3:ExtendedTrackTitle", "Title"}};
    auto got = lyrics3ByExiftool(dir.path("a.mp3"));
    // exiftool turns CR LF into a line break of its own; compare without the CR.
    for (auto& [key, value] : got) {
        std::string clean;
        for (char c : value)
            if (c != '\r')
                clean += c;
        value = clean;
    }
    EXPECT_EQ(got, expected);
}

TEST(Lyrics3Builder, V1LayoutAndExiftoolReading)
{
    Bytes block = lyrics3v1("Some lyrics");
    // Version 1 has no size fields, only the text between LYRICSBEGIN and LYRICSEND.
    EXPECT_EQ(text(block, 0, block.size()), "LYRICSBEGINSome lyricsLYRICSEND");
    TempDir dir;
    writeFile(dir.path("a.mp3"), concat({mpegFrames(FrameSpec(), 10), block, id3v1(Id3v1Spec())}));
    EXPECT_EQ(lyrics3ByExiftool(dir.path("a.mp3")),
              (std::map<std::string, std::string>{{"Lyrics3:Lyrics", "Some lyrics"}}));
    // The format's 5100-byte limit is the reader's to enforce.
    EXPECT_EQ(lyrics3v1(std::string(6000, 'x')).size(), 6020u);
}

TEST(Lyrics3Builder, RefusesFieldsItCannotSize)
{
    // A size of 100000 needs six digits, one more than the field holds, and an ID must be exactly
    // three letters.
    EXPECT_THROW(lyrics3v2({{"LYR", std::string(100000, 'x')}}), std::invalid_argument);
    EXPECT_THROW(lyrics3v2({{"LYRX", "x"}}), std::invalid_argument);
    // 99999 is the largest size that fits: 11 bytes for LYRICSBEGIN, 8 for the ID and size, the
    // value, and the 15-byte trailer.
    EXPECT_EQ(lyrics3v2({{"LYR", std::string(99999, 'x')}}).size(), 11u + 8u + 99999u + 15u);
    // With no fields, the size counts only the 11 bytes of LYRICSBEGIN.
    EXPECT_EQ(text(lyrics3v2({}), 0, 26), "LYRICSBEGIN000011LYRICS200");
}

TEST(Apev2Builder, FooterHeaderAndMutagenReading)
{
    const std::vector<std::pair<std::string, std::string>> items = {{"Title", "Caf\u00E9"}, {"Artist", "Someone"}};
    // Each item is a 4-byte value size, 4 flag bytes, the key with its NUL, and the value. é takes
    // two bytes in UTF-8, so the items come to 19 + 22 = 41 bytes.
    const std::size_t itemBytes = (8 + 6 + 5) + (8 + 7 + 7); // size and flags, key and 0, value
    struct Row {
        const char* name;
        bool header;
        bool id3v1After;
    };
    const Row rows[] = {{"footer only", false, false}, {"with header", true, false}, {"before ID3v1", true, true}};
    TempDir dir;
    std::vector<std::string> paths;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes tag = apev2(items, row.header);
        ASSERT_EQ(tag.size(), itemBytes + 32 + (row.header ? 32 : 0));
        Bytes footer(tag.end() - 32, tag.end());
        EXPECT_EQ(text(footer, 0, 8), "APETAGEX");
        EXPECT_EQ(readLe32(footer, 8), 2000u);
        // The footer's size covers the items and the footer (41 + 32 = 73) but not the header.
        EXPECT_EQ(readLe32(footer, 12), itemBytes + 32);
        EXPECT_EQ(readLe32(footer, 16), 2u);
        // Bit 31 of the flags tells that a header is present.
        EXPECT_EQ(readLe32(footer, 20), row.header ? 0x80000000u : 0u);
        if (row.header) {
            EXPECT_EQ(Bytes(tag.begin(), tag.begin() + 20), Bytes(footer.begin(), footer.begin() + 20));
            // The header repeats the footer's first 20 bytes; its flags also set bit 29, which
            // marks it as the header.
            EXPECT_EQ(readLe32(tag, 20), 0xA0000000u);
        }
        paths.push_back(dir.path(std::to_string(paths.size()) + ".mp3"));
        // The third file puts an ID3v1 tag after the APEv2 tag, and mutagen must still find the
        // APEv2 items.
        writeFile(paths.back(), concat({mpegFrames(FrameSpec(), 10), tag,
                                        row.id3v1After ? id3v1(Id3v1Spec()) : Bytes()}));
    }
    // Prints each file's items as sorted key=value fields on one tab-separated line.
    const char* script = R"(
import sys
from mutagen.apev2 import APEv2
for p in sys.argv[1:]:
    print("\t".join("%s=%s" % (k, v) for k, v in sorted(APEv2(p).items())))
)";
    auto out = tableOf(runPython(script, paths));
    ASSERT_EQ(out.size(), std::size(rows));
    for (const auto& row : out)
        EXPECT_EQ(row, (std::vector<std::string>{"Artist=Someone", "Title=Caf\u00E9"}));
}

TEST(MusicMatchBuilder, LayoutMatchesItsDescription)
{
    EXPECT_EQ(musicMatch(kMusicMatchCommonData, false).size(), 8204u);
    // The header adds 256 bytes. 8204 is 268 bytes of leading sections, the data area and a
    // 68-byte tail, so the data area is 7868 bytes.
    EXPECT_EQ(musicMatch(kMusicMatchCommonData, true).size(), 8460u);
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "with header" : "without header");
        Bytes block = musicMatch(kMusicMatchCommonData, header);
        // The offsets count from the block's start, so a header shifts every one of them by 256.
        std::size_t base = header ? 256 : 0;
        if (header) {
            EXPECT_EQ(text(block, 0, 8), "18273645");
        }

        // The last 68 bytes: five offsets, then the footer.
        std::size_t tail = block.size() - 68;
        EXPECT_EQ(text(block, tail + 20, 19), "Brava Software Inc.");
        EXPECT_EQ(text(block, tail + 39, 4), "3.00");
        // The five offsets point at the sections before the tail: three of 4 bytes, one of 256,
        // then the data area.
        const std::size_t expectedOffsets[] = {base, base + 4, base + 8, base + 12, base + 268};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(readLe32(block, tail + std::size_t(4 * i)), expectedOffsets[i]) << "offset " << i;
        EXPECT_EQ(text(block, base, 4), "    ");
        EXPECT_EQ(readLe32(block, base + 4), 0u);
        EXPECT_EQ(text(block, base + 12, 8), "18273645");
        // The data area opens with the title's length, and the title itself begins two bytes
        // further on.
        EXPECT_EQ(block[base + 268], 5); // length of "Title"
        EXPECT_EQ(text(block, base + 270, 5), "Title");
        EXPECT_EQ(tail - (base + 268), kMusicMatchCommonData);
    }
    // A data area too small for the sample values is all zero.
    Bytes small = musicMatch(4, false);
    EXPECT_EQ(small.size(), 4u + 4 + 4 + 256 + 4 + 20 + 48);
    EXPECT_EQ(Bytes(small.begin() + 268, small.begin() + 272), repeat(0, 4));
}
