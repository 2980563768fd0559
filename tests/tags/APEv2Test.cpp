// Measuring APEv2 and MusicMatch blocks in front of the ID3v1 side.
#include "tags/APEv2.h"
#include "tags/MusicMatch.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <wx/file.h>

using namespace fixture;

namespace {

// Default frame settings, used for all the audio the cases build with mpegFrames.
const FrameSpec kFrame{};

// What one load call reported: whether it found a block, and the size it wrote out.
struct Probe {
    bool found;
    wxFileOffset size;
};

// Writes data to a fresh temporary file and lets APEv2Tag::load measure the tag that ends
// id3v1Size bytes before the file's end; size starts at -1, so the 0 expected on a miss must come
// from load.
Probe probeApe(const Bytes& data, wxFileOffset id3v1Size)
{
    TempDir dir;
    writeFile(dir.path("a.mp3"), data);
    wxFile file(dir.path("a.mp3"));
    Probe p{false, -1};
    p.found = APEv2Tag::load(file, p.size, id3v1Size);
    return p;
}

// Same as probeApe, but for MusicMatchTag::load.
Probe probeMusicMatch(const Bytes& data, wxFileOffset id3v1Size)
{
    TempDir dir;
    writeFile(dir.path("a.mp3"), data);
    wxFile file(dir.path("a.mp3"));
    Probe p{false, -1};
    p.found = MusicMatchTag::load(file, p.size, id3v1Size);
    return p;
}

// An APEv2 footer alone, with the given size and flags fields.
Bytes apeFooter(std::uint32_t size, std::uint32_t flags)
{
    // 32 bytes: the preamble, version 2000, the size field, a zero item count, the flags and 8
    // zero bytes; with bit 31 of the flags set the tests expect 32 more bytes, so a size of 1000
    // measures 1032.
    return concat({bytes("APETAGEX"), le32(2000), le32(size), le32(0), le32(flags), repeat(0, 8)});
}

} // namespace

TEST(APEv2Tag, MeasuresTheTag)
{
    const Bytes audio = mpegFrames(kFrame, 10);
    const Bytes withHeader = apev2({{"Title", "A title"}, {"Artist", "Someone"}}, true);
    const Bytes withoutHeader = apev2({{"Title", "A title"}}, false);
    const Bytes v1 = id3v1({});
    const Bytes lyrics = lyrics3v2({{"IND", "00"}, {"LYR", "la la"}});
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset id3v1Size;
        wxFileOffset expected; // -1: not found
    };
    // In the case where the header flag pushes the size before the start, 200 zero bytes plus the
    // 32-byte footer make a 232-byte file: size 232 alone would fit, but 232 + 32 does not. The
    // short file is 132 bytes and is refused although its size of 32 fits.
    const Case cases[] = {
        {"with header, at the very end", concat({audio, withHeader}), 0, wxFileOffset(withHeader.size())},
        {"without header, at the very end", concat({audio, withoutHeader}), 0, wxFileOffset(withoutHeader.size())},
        {"with header, before ID3v1", concat({audio, withHeader, v1}), 128, wxFileOffset(withHeader.size())},
        {"without header, before ID3v1", concat({audio, withoutHeader, v1}), 128, wxFileOffset(withoutHeader.size())},
        {"before Lyrics3 and ID3v1", concat({audio, withHeader, lyrics, v1}), wxFileOffset(128 + lyrics.size()),
         wxFileOffset(withHeader.size())},
        {"ID3v1 side not skipped", concat({audio, withHeader, v1}), 0, -1},
        {"header flag adds the header", concat({audio, apeFooter(1000, 0x80000000u)}), 0, 1032},
        {"no flags: the size as written", concat({audio, apeFooter(1000, 0)}), 0, 1000},
        {"size before the start of the file", concat({audio, apeFooter(0x7FFFFFF0u, 0)}), 0, -1},
        {"header flag pushes the size before the start", concat({repeat(0, 200), apeFooter(232, 0x80000000u)}), 0,
         -1},
        {"no tag", audio, 0, -1},
        {"file shorter than 160 bytes", concat({repeat(0, 100), apeFooter(32, 0)}), 0, -1},
        {"ID3v1 side larger than the file", concat({audio, withHeader}), 1 << 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Probe p = probeApe(c.data, c.id3v1Size);
        // A miss must leave size at 0, not at the probe's -1.
        EXPECT_EQ(p.found, c.expected >= 0);
        EXPECT_EQ(p.size, c.expected >= 0 ? c.expected : 0);
    }
}

TEST(MusicMatchTag, DetectsTheFooter)
{
    const Bytes audio = mpegFrames(kFrame, 30); // 12510 bytes: room for a block
    const Bytes mm = musicMatch();
    const Bytes v1 = id3v1({});
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset id3v1Size;
        bool found;
    };
    // The last three cases bound the file size: a block of 8204 bytes plus 128 of ID3v1 is 8332,
    // found at exactly that length and missed one byte shorter; an id3v1Size off by one byte also
    // misses, so the footer must sit exactly there.
    const Case cases[] = {
        {"at the very end", concat({audio, mm}), 0, true},
        {"before ID3v1", concat({audio, mm, v1}), 128, true},
        {"without its header", concat({audio, musicMatch(256, false), v1}), 128, true},
        {"ID3v1 side not skipped", concat({audio, mm, v1}), 128 + 1, false},
        {"no block", concat({audio, v1}), 128, false},
        {"file of 8000 bytes", concat({junk(8000 - mm.size()), mm}), 0, false},
        {"file one byte short of a block and ID3v1", concat({junk(8204 - mm.size() - 1), mm, v1}), 128, false},
        {"file exactly a block and ID3v1", concat({junk(8204 - mm.size()), mm, v1}), 128, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Probe p = probeMusicMatch(c.data, c.id3v1Size);
        EXPECT_EQ(p.found, c.found);
        // The layout of the block varies; its size is taken as the usual one.
        EXPECT_EQ(p.size, c.found ? 8204 : 0);
    }
}

TEST(EndOfFileProbes, NeitherSeesTheOtherBlock)
{
    // Both measure from the same place: the block in front of an APEv2 tag is
    // not looked for.
    const Bytes data = concat({mpegFrames(kFrame, 30), musicMatch(), apev2({{"Title", "x"}}, true), id3v1({})});
    // The APEv2 tag ends right where ID3v1 starts and is found; the MusicMatch block ends where
    // the APEv2 tag starts, so a probe told to skip only 128 bytes misses it.
    EXPECT_TRUE(probeApe(data, 128).found);
    EXPECT_FALSE(probeMusicMatch(data, 128).found);
}
