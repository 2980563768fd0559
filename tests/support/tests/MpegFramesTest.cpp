// MPEG frames checked against known header values and against mutagen, a
// reader written by others.
#include "Mp3Builder.h"
#include "ReaderOutput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fixture;

namespace {

// Prints one tab-separated row per file: path, sample rate, bitrate in bit/s, channel mode, length
// to six decimals, version, layer and protection flag. A failed read gives a three-field row with
// ERROR and the message.
const char* kMutagenInfo = R"(
import sys
from mutagen.mp3 import MP3
for p in sys.argv[1:]:
    try:
        i = MP3(p).info
        print("\t".join(str(x) for x in (p, i.sample_rate, i.bitrate, i.mode, "%.6f" % i.length,
                                         i.version, i.layer, int(i.protected))))
    except Exception as e:
        print(p + "\tERROR\t" + type(e).__name__ + ": " + str(e))
)";

std::string versionName(MpegVersion v)
{
    return v == MpegVersion::V1 ? "1" : v == MpegVersion::V2 ? "2" : "2.5";
}

// Names a spec for SCOPED_TRACE, so a failing row shows its version, layer, rates, mode and flags.
std::string describe(const FrameSpec& s)
{
    return "MPEG-" + versionName(s.version) + " layer " + std::to_string(int(s.layer)) + " " +
           std::to_string(s.bitrateKbps) + " kbit/s " + std::to_string(s.sampleRate) + " Hz mode " +
           std::to_string(int(s.mode)) + (s.padding ? " padded" : "") + (s.crc ? " crc" : "");
}

// Byte-wise CRC-16 (poly 0x8005, init 0xFFFF, no reflection), written apart
// from the builder's bit-wise one.
std::uint16_t crc16(const Bytes& data)
{
    // Each byte is XORed into the high byte; then eight shifts apply the polynomial whenever a set
    // top bit is shifted out.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : data) {
        crc ^= std::uint16_t(b << 8);
        for (int k = 0; k < 8; ++k)
            crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

} // namespace

TEST(MpegFrames, KnownHeadersAndLengths)
{
    struct Row {
        const char* name;
        FrameSpec spec;
        std::uint32_t header;
        int length;
    };
    FrameSpec base;
    // Copies the default spec and applies one change, so each row names only the fields it alters.
    auto with = [&](auto change) {
        FrameSpec s = base;
        change(s);
        return s;
    };
    const Row rows[] = {
        {"the common 128 kbit/s frame", base, 0xFFFB9040, 417},
        {"padded", with([](FrameSpec& s) { s.padding = true; }), 0xFFFB9240, 418},
        {"protected, private, copyright, original, emphasis",
         with([](FrameSpec& s) { s.crc = true; s.privateBit = true; s.copyright = true; s.original = true;
                                 s.emphasis = 1; }),
         0xFFFA914D, 417},
        {"MPEG-2 layer III mono", with([](FrameSpec& s) { s.version = MpegVersion::V2; s.bitrateKbps = 64;
                                                          s.sampleRate = 22050; s.mode = ChannelMode::Mono; }),
         0xFFF380C0, 208},
        {"MPEG-2.5 layer III 8 kbit/s 8000 Hz", with([](FrameSpec& s) { s.version = MpegVersion::V25;
                                                                        s.bitrateKbps = 8; s.sampleRate = 8000; }),
         0xFFE31840, 72},
        {"MPEG-1 layer I 384 kbit/s 48000 Hz dual", with([](FrameSpec& s) { s.layer = Layer::I; s.bitrateKbps = 384;
                                                                            s.sampleRate = 48000;
                                                                            s.mode = ChannelMode::DualChannel; }),
         0xFFFFC480, 384},
        {"MPEG-1 layer I padded 32 kbit/s 44100 Hz", with([](FrameSpec& s) { s.layer = Layer::I; s.bitrateKbps = 32;
                                                                             s.padding = true;
                                                                             s.mode = ChannelMode::Stereo; }),
         0xFFFF1200, 36},
        {"MPEG-2 layer I padded", with([](FrameSpec& s) { s.version = MpegVersion::V2; s.layer = Layer::I;
                                                          s.bitrateKbps = 256; s.sampleRate = 22050;
                                                          s.padding = true; }),
         0xFFF7E240, 560},
        {"MPEG-2.5 layer I", with([](FrameSpec& s) { s.version = MpegVersion::V25; s.layer = Layer::I;
                                                     s.bitrateKbps = 32; s.sampleRate = 8000; }),
         0xFFE71840, 192},
        {"MPEG-2 layer II uses 144", with([](FrameSpec& s) { s.version = MpegVersion::V2; s.layer = Layer::II;
                                                             s.bitrateKbps = 8; s.sampleRate = 24000; }),
         0xFFF51440, 48},
        {"free format, no size given", with([](FrameSpec& s) { s.bitrateKbps = 0; }), 0xFFFB0040, 4},
        {"free format, 500 bytes", with([](FrameSpec& s) { s.bitrateKbps = 0; s.freeFormatBytes = 500; }),
         0xFFFB0040, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frameHeader(row.spec), row.header);
        EXPECT_EQ(frameLength(row.spec), row.length);
        // mpegFrame builds the frame itself, and its first four bytes must be the header word in
        // big-endian order.
        Bytes frame = mpegFrame(row.spec);
        ASSERT_EQ(frame.size(), std::size_t(row.length));
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), be32(row.header));
        // A protected frame keeps its CRC in bytes 4 and 5, and everything after the header and
        // CRC is zero.
        std::size_t bodyStart = row.spec.crc ? 6 : 4;
        EXPECT_EQ(Bytes(frame.begin() + std::ptrdiff_t(bodyStart), frame.end()), repeat(0, frame.size() - bodyStart));
    }
}

TEST(MpegFrames, RejectsValuesOutsideTheTables)
{
    FrameSpec spec;
    spec.bitrateKbps = 144; // MPEG-2 only
    EXPECT_THROW(mpegFrame(spec), std::invalid_argument);
    spec = FrameSpec();
    // 22050 Hz is in the MPEG-2 table, not in the default MPEG-1 one.
    spec.sampleRate = 22050;
    EXPECT_THROW(frameHeader(spec), std::invalid_argument);
}

TEST(MpegFrames, Layer3CrcCoversHeaderAndSideInformation)
{
    EXPECT_EQ(crc16(bytes("123456789")), 0xAEE7); // the CRC-16/CMS check value
    // Both versions, in stereo and in mono, since the side-information size depends on the version
    // and channel count.
    for (MpegVersion version : {MpegVersion::V1, MpegVersion::V2}) {
        for (ChannelMode mode : {ChannelMode::JointStereo, ChannelMode::Mono}) {
            FrameSpec spec;
            spec.version = version;
            // Takes the second rate of the version's own table so the spec stays valid.
            spec.sampleRate = sampleRateTable(version)[1];
            spec.bitrateKbps = 64;
            spec.mode = mode;
            spec.crc = true;
            SCOPED_TRACE(describe(spec));
            Bytes frame = mpegFrame(spec);
            // The CRC covers header bytes 2 and 3 and the side information. The frame's side
            // information is all zero, so the covered bytes are those two followed by sideInfoSize
            // zeros.
            Bytes covered(frame.begin() + 2, frame.begin() + 4);
            covered.resize(2 + std::size_t(sideInfoSize(spec)), 0);
            EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 6), be16(crc16(covered)));
        }
    }
}

// Every bitrate of every version/layer table at every sample rate, with channel
// modes, padding and CRC spread over the rows: mutagen must sync on the run and
// report what was asked. Layer I is left out: mutagen sizes its frames with 48
// slots of 4 bytes per 1000 bit/s/Hz instead of 12, so it cannot follow a
// correct Layer I stream; the known-value table covers those lengths.
TEST(MpegFrames, EveryTableEntryReadsBackInMutagen)
{
    TempDir dir;
    std::vector<FrameSpec> specs;
    std::vector<std::string> args;
    // i spreads the options over the files: the mode cycles through four values, padding goes on
    // every third file and CRC on every fifth.
    int i = 0;
    for (MpegVersion version : {MpegVersion::V1, MpegVersion::V2, MpegVersion::V25}) {
        for (Layer layer : {Layer::II, Layer::III}) {
            for (int kbps : bitrateTable(version, layer)) {
                for (int rate : sampleRateTable(version)) {
                    FrameSpec s;
                    s.version = version;
                    s.layer = layer;
                    s.bitrateKbps = kbps;
                    s.sampleRate = rate;
                    s.mode = ChannelMode(i % 4);
                    s.padding = i % 3 == 0;
                    s.crc = i % 5 == 0;
                    std::string path = dir.path(std::to_string(i) + ".mp3");
                    // Thirty frames per file give mutagen a run to sync on.
                    writeFile(path, mpegFrames(s, 30));
                    specs.push_back(s);
                    args.push_back(path);
                    ++i;
                }
            }
        }
    }
    // 3 versions × 2 layers × 14 bitrates per table × 3 sample rates make 252 files.
    ASSERT_EQ(specs.size(), 3u * 2u * 14u * 3u);

    auto rows = tableOf(runPython(kMutagenInfo, args));
    ASSERT_EQ(rows.size(), specs.size());
    for (std::size_t k = 0; k < specs.size(); ++k) {
        const FrameSpec& s = specs[k];
        const auto& row = rows[k];
        SCOPED_TRACE(describe(s));
        // A row without 8 fields is an error row, and its last field is mutagen's message.
        if (row.size() != 8u) {
            ADD_FAILURE() << row.back();
            continue;
        }
        EXPECT_EQ(row[1], std::to_string(s.sampleRate));
        // mutagen reports the bitrate in bit/s, while the spec holds kbit/s.
        EXPECT_EQ(row[2], std::to_string(s.bitrateKbps * 1000));
        EXPECT_EQ(row[3], std::to_string(int(s.mode)));
        EXPECT_EQ(row[5], s.version == MpegVersion::V1 ? "1" : s.version == MpegVersion::V2 ? "2" : "2.5");
        EXPECT_EQ(row[6], std::to_string(int(s.layer)));
        EXPECT_EQ(row[7], s.crc ? "1" : "0");
        // Frames times samples per frame over the rate; for example, 30 × 1152 / 44100 ≈ 0.784 s.
        double expected = 30.0 * samplesPerFrame(s) / s.sampleRate;
        // mutagen estimates from the file size; a padding byte per frame adds up to 4%.
        EXPECT_NEAR(std::stod(row[4]), expected, expected * 0.05);
    }
}

TEST(MpegFrames, VbrHeadersGiveMutagensFrameCountLength)
{
    struct Row {
        const char* name;
        FrameSpec spec;
        bool vbri;
        XingSpec xing;
    };
    auto spec = [](MpegVersion v, int kbps, int rate, ChannelMode mode) {
        FrameSpec s;
        s.version = v;
        s.bitrateKbps = kbps;
        s.sampleRate = rate;
        s.mode = mode;
        return s;
    };
    // full fills every Xing field, info sets info with a frame count, and framesOnly gives only a
    // frame count.
    XingSpec full;
    full.frames = 1000;
    full.bytes = 417000;
    full.toc = true;
    full.quality = 78;
    XingSpec info;
    info.info = true;
    info.frames = 250;
    XingSpec framesOnly;
    framesOnly.frames = 2000;
    const Row rows[] = {
        {"Xing, MPEG-1 joint stereo", spec(MpegVersion::V1, 128, 44100, ChannelMode::JointStereo), false, full},
        {"Xing, MPEG-1 mono", spec(MpegVersion::V1, 128, 48000, ChannelMode::Mono), false, full},
        {"Xing, MPEG-2 stereo", spec(MpegVersion::V2, 160, 22050, ChannelMode::Stereo), false, full},
        {"Info, MPEG-2.5 mono", spec(MpegVersion::V25, 64, 11025, ChannelMode::Mono), false, info},
        {"Xing frames only, MPEG-2 dual", spec(MpegVersion::V2, 64, 16000, ChannelMode::DualChannel), false,
         framesOnly},
        {"VBRI, MPEG-1", spec(MpegVersion::V1, 128, 44100, ChannelMode::JointStereo), true, {}},
        {"VBRI, MPEG-2.5 mono", spec(MpegVersion::V25, 32, 8000, ChannelMode::Mono), true, {}},
    };
    TempDir dir;
    std::vector<std::string> args;
    std::vector<std::uint32_t> frameCounts;
    for (const Row& row : rows) {
        Bytes first;
        std::uint32_t frames;
        if (row.vbri) {
            VbriSpec v;
            v.frames = 3000;
            // Every VBRI row claims 3000 frames of 100 bytes each and a 10-entry table.
            v.bytes = 3000 * 100;
            v.tocEntries = 10;
            first = vbriFrame(row.spec, v);
            frames = v.frames;
        } else {
            first = xingFrame(row.spec, row.xing);
            // Every Xing row sets frames, so the optional holds a value here.
            frames = *row.xing.frames;
        }
        FrameSpec other = row.spec;
        std::vector<int> vbr;
        // Ten frames cycle through the table's entries 4 to 9, so the bitrate varies and the file
        // size does not match the frame count in the header.
        for (int k = 0; k < 10; ++k)
            vbr.push_back(bitrateTable(other.version, other.layer)[std::size_t(4 + k % 6)]);
        args.push_back(dir.path(std::to_string(args.size()) + ".mp3"));
        writeFile(args.back(), concat({first, vbrFrames(other, vbr)}));
        frameCounts.push_back(frames);
    }
    auto out = tableOf(runPython(kMutagenInfo, args));
    ASSERT_EQ(out.size(), std::size(rows));
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        ASSERT_EQ(out[k].size(), 8u) << out[k].at(1);
        // The length must follow the header's frame count, for example 1000 × 1152 / 44100 ≈
        // 26.122449 s in the first row, to within the script's six decimals.
        double expected = double(frameCounts[k]) * samplesPerFrame(rows[k].spec) / rows[k].spec.sampleRate;
        EXPECT_NEAR(std::stod(out[k][4]), expected, 1e-5);
    }
}

TEST(MpegFrames, XingPlacementInProtectedFrames)
{
    FrameSpec spec;
    spec.crc = true;
    XingSpec xing;
    xing.frames = 100;
    Bytes frame = xingFrame(spec, xing);
    // 38 = 4 header bytes, 2 CRC bytes and the 32 bytes of MPEG-1 stereo side information.
    EXPECT_EQ(xingOffset(spec), 38);
    EXPECT_EQ(Bytes(frame.begin() + 38, frame.begin() + 42), bytes("Xing"));
    // The CRC still covers the (zero) side information, which the block does not touch.
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 6), be16(frameCrc(spec)));

    // mutagen looks 36 bytes in whatever the protection bit says.
    TempDir dir;
    // With the block at 38, mutagen's length must come out more than 0.5 s away from 100 × 1152 /
    // 44100 ≈ 2.61 s, since the file holds only 11 frames.
    writeFile(dir.path("after-crc.mp3"), concat({frame, mpegFrames(spec, 10)}));
    // offset moves the block to 36, where mutagen reads the frame count.
    xing.offset = 36;
    writeFile(dir.path("at-36.mp3"), concat({xingFrame(spec, xing), mpegFrames(spec, 10)}));
    auto out = tableOf(runPython(kMutagenInfo, {dir.path("after-crc.mp3"), dir.path("at-36.mp3")}));
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 8u);
    ASSERT_EQ(out[1].size(), 8u);
    double byFrameCount = 100 * 1152 / 44100.0;
    EXPECT_GT(std::abs(std::stod(out[0][4]) - byFrameCount), 0.5);
    EXPECT_NEAR(std::stod(out[1][4]), byFrameCount, 1e-5);
}

TEST(MpegFrames, VbrBlocksThatDoNotFitThrow)
{
    FrameSpec tiny;
    tiny.version = MpegVersion::V25;
    tiny.bitrateKbps = 8;
    // 72 × 8000 / 12000 = 48 bytes, too few for a Xing block with its 100-byte table or for a VBRI
    // block.
    tiny.sampleRate = 12000; // 48-byte frames
    XingSpec xing;
    xing.toc = true;
    EXPECT_THROW(xingFrame(tiny, xing), std::invalid_argument);
    EXPECT_THROW(vbriFrame(tiny, VbriSpec()), std::invalid_argument);
    FrameSpec layer2;
    layer2.layer = Layer::II;
    // The default Layer II frame is long enough, so the throw here comes from the layer.
    EXPECT_THROW(xingFrame(layer2, XingSpec()), std::invalid_argument);
}
