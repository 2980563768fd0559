// Decoding of the four header bytes against the tables of ISO/IEC 11172-3 and
// 13818-3 (with MPEG-2.5).
#include "tags/MP3AudioFrameHeader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The first stream byte sits in the top eight bits of value, so the test constants read in stream
// order.
MP3AudioFrameHeader header(std::uint32_t value)
{
    const std::uint8_t b[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                               std::uint8_t(value)};
    return MP3AudioFrameHeader(b);
}

} // namespace

TEST(MP3AudioFrameHeader, DecodesEveryVersionAndLayer)
{
    struct Case {
        const char* name;
        std::uint32_t bytes;
        int bitrate, freq, samples, length, sideInfo;
        const char* mode;
    };
    const Case cases[] = {
        {"MPEG-1 III 128k 44100 joint", 0xFFFB9040, 128, 44100, 1152, 417, 32, "Joint stereo"},
        {"MPEG-1 III 128k 44100 padded", 0xFFFB9240, 128, 44100, 1152, 418, 32, "Joint stereo"},
        {"MPEG-1 III 320k 48000 mono", 0xFFFBE4C0, 320, 48000, 1152, 960, 17, "Mono"},
        {"MPEG-1 II 384k 48000 stereo", 0xFFFDE400, 384, 48000, 1152, 1152, 32, "Stereo"},
        {"MPEG-1 I 32k 32000 dual", 0xFFFF1880, 32, 32000, 384, 48, 32, "Dual channel"},
        {"MPEG-1 I 448k 44100 padded", 0xFFFFE200, 448, 44100, 384, 488, 32, "Stereo"},
        {"MPEG-2 II index 1 is 8k", 0xFFF51000, 8, 22050, 1152, 52, 17, "Stereo"},
        {"MPEG-2 III 160k 24000 mono", 0xFFF3E4C0, 160, 24000, 576, 480, 9, "Mono"},
        {"MPEG-2 I 256k 16000", 0xFFF7E840, 256, 16000, 384, 768, 17, "Joint stereo"},
        {"MPEG-2.5 III 8k 8000", 0xFFE31840, 8, 8000, 576, 72, 17, "Joint stereo"},
        {"MPEG-2.5 II 64k 11025 mono", 0xFFE580C0, 64, 11025, 1152, 835, 9, "Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MP3AudioFrameHeader h = header(c.bytes);
        EXPECT_TRUE(h.isValid());
        EXPECT_EQ(h.bitrate(), c.bitrate);
        EXPECT_EQ(h.freq(), c.freq);
        EXPECT_EQ(h.samplesPerFrame(), c.samples);
        EXPECT_EQ(h.frameLength(), c.length);
        // Side information is 32 bytes for MPEG-1 with two channels and 17 for mono, and 17 and 9
        // for MPEG-2 and 2.5, whatever the layer.
        EXPECT_EQ(h.sideInfoSize(), c.sideInfo);
        EXPECT_EQ(h.channelModeName(), c.mode);
    }
}

TEST(MP3AudioFrameHeader, Validity)
{
    struct Case {
        const char* name;
        std::uint32_t bytes;
        bool valid;
    };
    // Free format (bitrate index 0) counts as valid; bitrate index 15, sample-rate index 3,
    // version 01 and layer 00 are reserved and refused.
    const Case cases[] = {
        {"plain MPEG-1 Layer III", 0xFFFB9040, true},
        {"free format passes", 0xFFFB0040, true},
        {"first byte not 0xFF", 0xFEFB9040, false},
        {"sync cut short (byte 1 below 0xE0)", 0xFFDB9040, false},
        {"reserved version 01", 0xFFEB9040, false},
        {"reserved layer 00", 0xFFF99040, false},
        {"bitrate index 15", 0xFFFBF040, false},
        {"sample-rate index 3", 0xFFFB9C40, false},
        {"all zero", 0x00000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(header(c.bytes).isValid(), c.valid);
    }
}

TEST(MP3AudioFrameHeader, FreeFormatHasNoFrameLength)
{
    // Without a bitrate the length is the padding alone: callers must not try
    // to step from frame to frame with it.
    EXPECT_EQ(header(0xFFFB0040).frameLength(), 0);
    EXPECT_EQ(header(0xFFFB0240).frameLength(), 1);
    // Bitrate index 0 reports a bitrate of 0.
    EXPECT_EQ(header(0xFFFB0040).bitrate(), 0);
}
