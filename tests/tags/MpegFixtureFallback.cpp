// Stand-ins for the MPEG, end-of-file block and Lyrics3 builders of the
// test-support library, for as long as that library does not define them. They
// are weak symbols: once the library's own definitions are linked in, those win
// and this file can be deleted.
#include "Mp3Builder.h"

#include <cstdio>
#include <stdexcept>

// A weak definition is used only when no strong definition of the same function is linked in.
#define FIXTURE_FALLBACK __attribute__((weak))

namespace fixture {

namespace {

// The first index is 0 for MPEG version 1 and 1 for the other versions, the second is layer - 1,
// and the position of a value in a row is the bitrate index written into the header.
const int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
// Rows follow versionRow, and the position within a row is the sample-rate index written into the
// header.
const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Maps V1 to 0, V2 to 1 and every other version to 2. The result indexes kRates rows and the
// version bit patterns in frameHeader.
int versionRow(MpegVersion v)
{
    return v == MpegVersion::V1 ? 0 : v == MpegVersion::V2 ? 1 : 2;
}

// Throws when the bitrate is not listed for this version and layer, so a FrameSpec with an
// unlisted rate never produces a header.
int bitrateIndex(const FrameSpec& s)
{
    const int* row = kBitrates[s.version == MpegVersion::V1 ? 0 : 1][int(s.layer) - 1];
    for (int i = 0; i < 15; ++i) {
        if (row[i] == s.bitrateKbps)
            return i;
    }
    throw std::invalid_argument("no such bitrate for this version and layer");
}

int sampleRateIndex(const FrameSpec& s)
{
    for (int i = 0; i < 3; ++i) {
        if (kRates[versionRow(s.version)][i] == s.sampleRate)
            return i;
    }
    throw std::invalid_argument("no such sample rate for this version");
}

// Gives the size in bytes of the side-information block that follows the header. xingFrame writes
// its data right after this block.
int sideInfoSize(const FrameSpec& s)
{
    const bool mono = s.mode == ChannelMode::Mono;
    return s.version == MpegVersion::V1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
}

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

FIXTURE_FALLBACK std::uint32_t frameHeader(const FrameSpec& s)
{
    const std::uint32_t versionBits[] = {3, 2, 0};
    std::uint32_t h = 0xFFE00000u;
    h |= versionBits[versionRow(s.version)] << 19;
    h |= std::uint32_t(4 - int(s.layer)) << 17;
    h |= (s.crc ? 0u : 1u) << 16;
    h |= std::uint32_t(bitrateIndex(s)) << 12;
    h |= std::uint32_t(sampleRateIndex(s)) << 10;
    h |= (s.padding ? 1u : 0u) << 9;
    h |= (s.privateBit ? 1u : 0u) << 8;
    h |= std::uint32_t(s.mode) << 6;
    h |= (s.copyright ? 1u : 0u) << 3;
    h |= (s.original ? 1u : 0u) << 2;
    h |= std::uint32_t(s.emphasis & 3);
    return h;
}

FIXTURE_FALLBACK int samplesPerFrame(const FrameSpec& s)
{
    if (s.layer == Layer::I)
        return 384;
    if (s.layer == Layer::II || s.version == MpegVersion::V1)
        return 1152;
    return 576;
}

FIXTURE_FALLBACK int frameLength(const FrameSpec& s)
{
    const long rate = long(s.bitrateKbps) * 1000;
    if (s.layer == Layer::I)
        return int((12 * rate / s.sampleRate + (s.padding ? 1 : 0)) * 4);
    return int(samplesPerFrame(s) / 8 * rate / s.sampleRate + (s.padding ? 1 : 0));
}

FIXTURE_FALLBACK Bytes mpegFrame(const FrameSpec& s)
{
    // The frame is the 4-byte header followed by zeros up to the computed length.
    Bytes f = be32(frameHeader(s));
    f.resize(std::size_t(frameLength(s)), 0);
    return f;
}

FIXTURE_FALLBACK Bytes mpegFrames(const FrameSpec& s, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        append(out, mpegFrame(s));
    return out;
}

// base is taken by value, so setting a bitrate for each frame never changes the caller's spec.
FIXTURE_FALLBACK Bytes vbrFrames(FrameSpec base, const std::vector<int>& bitratesKbps)
{
    Bytes out;
    for (int rate : bitratesKbps) {
        base.bitrateKbps = rate;
        append(out, mpegFrame(base));
    }
    return out;
}

FIXTURE_FALLBACK Bytes xingFrame(const FrameSpec& s, const XingSpec& x)
{
    // The flag word says which optional fields follow, with bit 1 for frames, 2 for bytes, 4 for
    // TOC and 8 for quality, and each field is written only when its flag is set. The TOC is 100
    // zero bytes.
    Bytes data = bytes(x.info ? "Info" : "Xing");
    append(data, be32((x.frames ? 1u : 0u) | (x.bytes ? 2u : 0u) | (x.toc ? 4u : 0u) | (x.quality ? 8u : 0u)));
    if (x.frames)
        append(data, be32(*x.frames));
    if (x.bytes)
        append(data, be32(*x.bytes));
    if (x.toc)
        append(data, repeat(0, 100));
    if (x.quality)
        append(data, be32(*x.quality));
    Bytes f = mpegFrame(s);
    std::copy(data.begin(), data.end(), f.begin() + 4 + sideInfoSize(s));
    return f;
}

// The data always starts at byte 36 of the frame, whatever the side-information size, and the
// frame must be long enough to hold it.
FIXTURE_FALLBACK Bytes vbriFrame(const FrameSpec& s, const VbriSpec& v)
{
    const Bytes data = concat({bytes("VBRI"), be16(v.version), be16(v.delay), be16(v.quality), be32(v.bytes),
                               be32(v.frames), be16(v.tocEntries), be16(1), be16(2), be16(1)});
    Bytes f = mpegFrame(s);
    std::copy(data.begin(), data.end(), f.begin() + 36);
    return f;
}

FIXTURE_FALLBACK Bytes id3v1(const Id3v1Spec& spec)
{
    // Each field is cut to its size or padded with zeros up to it, so the tag is always 3 + 30 * 3
    // + 4 + 30 + 1 = 128 bytes.
    auto field = [](const std::string& text, std::size_t size) {
        Bytes b = bytes(text.substr(0, size));
        b.resize(size, 0);
        return b;
    };
    Bytes comment = field(spec.comment, 30);
    // A track number takes the last two comment bytes, a zero and then the number, so the comment
    // keeps 28 bytes of text.
    if (spec.track) {
        comment[28] = 0;
        comment[29] = *spec.track;
    }
    return concat({bytes("TAG"), field(spec.title, 30), field(spec.artist, 30), field(spec.album, 30),
                   field(spec.year, 4), comment, Bytes{spec.genre}});
}

FIXTURE_FALLBACK Bytes lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields)
{
    Bytes out = bytes("LYRICSBEGIN");
    for (const auto& [id, value] : fields) {
        char size[8];
        // Each field is its id, then its value length as five decimal digits, then the value.
        std::snprintf(size, sizeof size, "%05zu", value.size());
        append(out, concat({bytes(id), bytes(size), bytes(value)}));
    }
    char size[8];
    // The six-digit size covers everything from LYRICSBEGIN through the last field. A single field
    // "IND" with value "0" gives 11 + 3 + 5 + 1 = 20, written as "000020".
    std::snprintf(size, sizeof size, "%06zu", out.size());
    return concat({out, bytes(size), bytes("LYRICS200")});
}

FIXTURE_FALLBACK Bytes apev2(const std::vector<std::pair<std::string, std::string>>& items, bool withHeader)
{
    Bytes body;
    for (const auto& [key, value] : items)
        append(body, concat({le32(std::uint32_t(value.size())), le32(0), bytes(key), Bytes{0}, bytes(value)}));
    // The size counts the items plus one 32-byte block and does not include the header, even when
    // one is written.
    const std::uint32_t size = std::uint32_t(body.size() + 32);
    auto block = [&](bool isHeader) {
        // Bit 31 says the tag has a header, and bit 29 says this block is the header. Both blocks
        // carry the same size and item count.
        const std::uint32_t flags = (withHeader ? 0x80000000u : 0u) | (isHeader ? 0x20000000u : 0u);
        return concat({bytes("APETAGEX"), le32(2000), le32(size), le32(std::uint32_t(items.size())), le32(flags),
                       repeat(0, 8)});
    };
    return withHeader ? concat({block(true), body, block(false)}) : concat({body, block(false)});
}

FIXTURE_FALLBACK Bytes musicMatch(std::size_t dataBytes, bool withHeader)
{
    // The header is zero-padded to 48 bytes, the version block to 20, and the footer is padded
    // with spaces to 48. The data between them is dataBytes spaces.
    Bytes header = concat({repeat(0, 10), bytes("18273645"), repeat(0, 2), bytes("Brava Software Inc.")});
    header.resize(48, 0);
    Bytes version = concat({bytes("18273645"), repeat(0, 2), bytes("3.05")});
    version.resize(20, 0);
    Bytes footer = concat({bytes("Brava Software Inc."), repeat(0, 13), bytes("3.05")});
    footer.resize(48, ' ');
    return concat({withHeader ? header : Bytes{}, repeat(' ', dataBytes), version, footer});
}

} // namespace fixture
