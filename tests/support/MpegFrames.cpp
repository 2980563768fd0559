// MPEG audio frames of silence, and the Xing/"Info" and VBRI frames that
// encoders put first in a stream. Tables from ISO/IEC 11172-3 and 13818-3.
#include "Mp3Builder.h"

#include <algorithm>
#include <stdexcept>

namespace fixture {

namespace {

// Bitrates of indexes 1-14 (index 0 is free format, 15 is forbidden).
const int kBitratesV1[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};
// MPEG-2 and MPEG-2.5 share this table, since bitrateTable picks it for every version but V1.
// Layers II and III get identical rows so that layerIndex can index the table directly for either
// layer.
const int kBitratesV2[3][14] = {
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // Layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layers II and III
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

int layerIndex(Layer layer)
{
    return int(layer) - 1;
}

// Zero means free format and gets index 0. Any other rate is looked up in the version's row and
// its position is shifted by one, because the rows start at index 1: V1 Layer III 128 kbit/s sits
// at position 8, so its index is 9.
int bitrateIndex(const FrameSpec& spec)
{
    if (spec.bitrateKbps == 0)
        return 0;
    std::vector<int> table = bitrateTable(spec.version, spec.layer);
    auto it = std::find(table.begin(), table.end(), spec.bitrateKbps);
    // A rate missing from the row throws, for example 8 kbit/s for V1, where the lowest entry is
    // 32.
    if (it == table.end())
        throw std::invalid_argument("bitrate " + std::to_string(spec.bitrateKbps) +
                                    " kbit/s is not in this version's table");
    return int(it - table.begin()) + 1;
}

// The index is the plain position, 0 to 2, so the reserved index 3 is never produced.
int sampleRateIndex(const FrameSpec& spec)
{
    std::vector<int> table = sampleRateTable(spec.version);
    auto it = std::find(table.begin(), table.end(), spec.sampleRate);
    if (it == table.end())
        throw std::invalid_argument("sample rate " + std::to_string(spec.sampleRate) +
                                    " Hz is not valid for this version");
    return int(it - table.begin());
}

int channels(const FrameSpec& spec)
{
    return spec.mode == ChannelMode::Mono ? 1 : 2;
}

int crcBytes(const FrameSpec& spec)
{
    return spec.crc ? 2 : 0;
}

// Bits of the Layer I/II bit allocation that the CRC protects. Joint stereo is
// written with mode extension 0, so only subbands below 4 carry one allocation
// per channel; the others share one.
int allocationBits(const FrameSpec& spec)
{
    int nch = channels(spec);
    // Only joint stereo sets a bound inside the subband range. For stereo and dual channel, 32
    // exceeds every nbal size, so each subband counts once per channel.
    int bound = spec.mode == ChannelMode::JointStereo ? 4 : 32;
    std::vector<int> nbal; // allocation bits per subband
    if (spec.layer == Layer::I) {
        nbal.assign(32, 4);
    } else if (spec.version != MpegVersion::V1) {
        // ISO/IEC 13818-3 table B.1
        nbal.assign(30, 2);
        // The fills run widest first. Subbands 0-3 end with 4 bits, 4-10 with 3 bits and 11-29
        // with 2 bits; reversing the two fills would leave subbands 0-3 at 3 bits.
        std::fill(nbal.begin(), nbal.begin() + 11, 3);
        std::fill(nbal.begin(), nbal.begin() + 4, 4);
    } else {
        // ISO/IEC 11172-3 tables B.2a-d, chosen by bitrate per channel and sample rate
        int perChannel = spec.bitrateKbps / nch;
        int table;
        // These conditions are tested in order. 44100 Hz at 64 per channel picks table 0. 48000 Hz
        // at 96 per channel also picks table 0, through the first rule. 44100 Hz at 128 per
        // channel picks table 1. 48000 Hz at 32 per channel picks table 2. 32000 Hz at 48 per
        // channel falls through to table 3.
        if ((spec.sampleRate == 48000 && perChannel >= 56) || (perChannel >= 56 && perChannel <= 80))
            table = 0;
        else if (spec.sampleRate != 48000 && perChannel >= 96)
            table = 1;
        else if (spec.sampleRate != 32000 && perChannel <= 48)
            table = 2;
        else
            table = 3;
        if (table <= 1) {
            // Tables 0 and 1 have 27 or 30 subbands: 0-10 take 4 bits, 11-22 take 3 bits and the
            // rest take 2. Table 0 in stereo sums to (44+36+8)*2 = 176 bits.
            nbal.assign(table == 0 ? 27 : 30, 2);
            std::fill(nbal.begin(), nbal.begin() + 23, 3);
            std::fill(nbal.begin(), nbal.begin() + 11, 4);
        } else {
            // Tables 2 and 3 have 8 or 12 subbands. The first two take 4 bits and the rest take 3.
            nbal.assign(table == 2 ? 8 : 12, 3);
            std::fill(nbal.begin(), nbal.begin() + 2, 4);
        }
    }
    int bits = 0;
    for (int sb = 0; sb < int(nbal.size()); ++sb)
        bits += nbal[std::size_t(sb)] * (sb < bound ? nch : 1);
    return bits;
}

// Feeds the low `bits` bits of value into a CRC-16 with polynomial 0x8005, most significant bit
// first. Each step shifts the register and applies the polynomial when the incoming bit differs
// from the bit shifted out.
void crcBits(std::uint16_t& crc, std::uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        bool in = (value >> i) & 1;
        bool top = crc & 0x8000;
        crc = std::uint16_t(crc << 1);
        if (in != top)
            crc ^= 0x8005;
    }
}

void put(Bytes& frame, std::size_t at, const Bytes& data)
{
    // Throws instead of growing the frame. A Xing block with a TOC needs up to 120 bytes past the
    // offset, which a small frame cannot hold.
    if (at + data.size() > frame.size())
        throw std::invalid_argument("VBR data of " + std::to_string(data.size()) + " bytes at offset " +
                                    std::to_string(at) + " does not fit a frame of " +
                                    std::to_string(frame.size()) + " bytes");
    std::copy(data.begin(), data.end(), frame.begin() + std::ptrdiff_t(at));
}

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

std::vector<int> bitrateTable(MpegVersion version, Layer layer)
{
    // MPEG-2 and MPEG-2.5 both read kBitratesV2. The returned vector lists indexes 1-14 only.
    const int* row = version == MpegVersion::V1 ? kBitratesV1[layerIndex(layer)] : kBitratesV2[layerIndex(layer)];
    return std::vector<int>(row, row + 14);
}

std::vector<int> sampleRateTable(MpegVersion version)
{
    switch (version) {
    case MpegVersion::V1: return {44100, 48000, 32000};
    case MpegVersion::V2: return {22050, 24000, 16000};
    case MpegVersion::V25: return {11025, 12000, 8000};
    }
    // This return is reached only for a value outside the three enumerators. The empty table then
    // makes sampleRateIndex throw.
    return {};
}

std::uint32_t frameHeader(const FrameSpec& spec)
{
    // The version field uses 3 for V1, 2 for V2 and 0 for V2.5; the value 1 is never written.
    std::uint32_t versionBits = spec.version == MpegVersion::V1 ? 3 : spec.version == MpegVersion::V2 ? 2 : 0;
    std::uint32_t layerBits = 4 - std::uint32_t(spec.layer); // I 11, II 10, III 01
    // The top 11 bits are the frame sync.
    std::uint32_t h = 0xFFE00000u;
    h |= versionBits << 19;
    h |= layerBits << 17;
    // The protection bit is inverted: 0 means a CRC word follows the header.
    h |= (spec.crc ? 0u : 1u) << 16;
    h |= std::uint32_t(bitrateIndex(spec)) << 12;
    h |= std::uint32_t(sampleRateIndex(spec)) << 10;
    h |= (spec.padding ? 1u : 0u) << 9;
    h |= (spec.privateBit ? 1u : 0u) << 8;
    // Bits 4-5, the mode extension, stay 0; allocationBits assumes this for joint stereo.
    h |= std::uint32_t(spec.mode) << 6;
    h |= (spec.copyright ? 1u : 0u) << 3;
    h |= (spec.original ? 1u : 0u) << 2;
    h |= std::uint32_t(spec.emphasis & 3);
    // V1 Layer III, no CRC, 128 kbit/s, 44100 Hz, with the other fields zero, gives 0xFFFB9000.
    return h;
}

int samplesPerFrame(const FrameSpec& spec)
{
    if (spec.layer == Layer::I)
        return 384;
    if (spec.layer == Layer::III && spec.version != MpegVersion::V1)
        return 576;
    return 1152;
}

int frameLength(const FrameSpec& spec)
{
    // A free-format frame with an explicit size uses that size unchanged and skips the table
    // checks.
    if (spec.bitrateKbps == 0 && spec.freeFormatBytes > 0)
        return spec.freeFormatBytes;
    // Both lookups are called only for their throw on a rate the version lacks.
    sampleRateIndex(spec); // validates
    bitrateIndex(spec);
    int pad = spec.padding ? 1 : 0;
    long long bps = spec.bitrateKbps * 1000LL;
    int length;
    if (spec.layer == Layer::I)
        length = int((12 * bps / spec.sampleRate + pad) * 4);
    else
        length = int(samplesPerFrame(spec) / 8 * bps / spec.sampleRate + pad);
    // Free format without a given size: the formula gives (almost) nothing;
    // the frame still holds its header and CRC word.
    return std::max(length, 4 + crcBytes(spec));
}

int sideInfoSize(const FrameSpec& spec)
{
    bool mono = spec.mode == ChannelMode::Mono;
    // These are side-information sizes in bytes. With no CRC they put the Xing tag at 36 for V1
    // stereo, 21 for V1 mono and 13 for V2 mono.
    if (spec.version == MpegVersion::V1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

std::uint16_t frameCrc(const FrameSpec& spec)
{
    // The register starts at all ones and covers only the header's low 16 bits, from the bitrate
    // index on.
    std::uint16_t crc = 0xFFFF;
    crcBits(crc, frameHeader(spec) & 0xFFFF, 16);
    // The frame body is zero, so the protected bits are fed as zeros in chunks of at most 16. V1
    // stereo Layer III gives 32*8 = 256 bits, which is 16 chunks.
    int bits = spec.layer == Layer::III ? sideInfoSize(spec) * 8 : allocationBits(spec);
    for (; bits > 0; bits -= 16)
        crcBits(crc, 0, std::min(bits, 16));
    return crc;
}

Bytes mpegFrame(const FrameSpec& spec)
{
    // The frame is zero-filled past the header and CRC, matching the zero bits frameCrc assumed.
    Bytes frame(std::size_t(frameLength(spec)), 0);
    put(frame, 0, be32(frameHeader(spec)));
    if (spec.crc)
        put(frame, 4, be16(frameCrc(spec)));
    return frame;
}

Bytes mpegFrames(const FrameSpec& spec, int count)
{
    Bytes one = mpegFrame(spec);
    Bytes out;
    // The max keeps a negative count from wrapping to a huge size_t. A count of 0 or less yields
    // no bytes.
    out.reserve(one.size() * std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        append(out, one);
    return out;
}

// base is taken by value, so only this copy's bitrate changes between frames. Every other field
// stays shared, and each rate must be in the version's table or 0.
Bytes vbrFrames(FrameSpec base, const std::vector<int>& bitratesKbps)
{
    Bytes out;
    for (int kbps : bitratesKbps) {
        base.bitrateKbps = kbps;
        append(out, mpegFrame(base));
    }
    return out;
}

int xingOffset(const FrameSpec& spec)
{
    return 4 + crcBytes(spec) + sideInfoSize(spec);
}

Bytes xingFrame(const FrameSpec& spec, const XingSpec& xing)
{
    if (spec.layer != Layer::III)
        throw std::invalid_argument("Xing data belongs in a Layer III frame");
    // The flag bits are 1 for frames, 2 for bytes, 4 for TOC and 8 for quality, and the optional
    // fields follow in that same order.
    std::uint32_t flags = (xing.frames ? 1u : 0u) | (xing.bytes ? 2u : 0u) | (xing.toc ? 4u : 0u) |
                          (xing.quality ? 8u : 0u);
    Bytes data = concat({bytes(xing.info ? "Info" : "Xing"), be32(flags)});
    if (xing.frames)
        append(data, be32(*xing.frames));
    if (xing.bytes)
        append(data, be32(*xing.bytes));
    if (xing.toc)
        for (int i = 0; i < 100; ++i)
            data.push_back(std::uint8_t(i * 256 / 100));
    if (xing.quality)
        append(data, be32(*xing.quality));

    Bytes frame = mpegFrame(spec);
    // Without an explicit offset the block goes right after the header, CRC and side information.
    put(frame, std::size_t(xing.offset.value_or(xingOffset(spec))), data);
    return frame;
}

Bytes vbriFrame(const FrameSpec& spec, const VbriSpec& vbri)
{
    if (spec.layer != Layer::III)
        throw std::invalid_argument("VBRI data belongs in a Layer III frame");
    if (vbri.tocEntrySize < 1 || vbri.tocEntrySize > 4)
        throw std::invalid_argument("VBRI TOC entries are 1 to 4 bytes");
    Bytes data = concat({bytes("VBRI"), be16(vbri.version), be16(vbri.delay), be16(vbri.quality),
                         be32(vbri.bytes), be32(vbri.frames), be16(vbri.tocEntries), be16(vbri.tocScale),
                         be16(vbri.tocEntrySize), be16(vbri.framesPerEntry)});
    if (vbri.tocEntries > 0) {
        // Every TOC entry holds the same value: bytes divided by the entry count and then by the
        // scale, with a scale of 0 treated as 1. 100000 bytes, 100 entries and scale 1 give 1000.
        std::uint32_t entry = vbri.bytes / vbri.tocEntries / std::max<std::uint16_t>(vbri.tocScale, 1);
        Bytes value = be32(entry);
        for (int i = 0; i < vbri.tocEntries; ++i)
            data.insert(data.end(), value.end() - vbri.tocEntrySize, value.end());
    }
    Bytes frame = mpegFrame(spec);
    put(frame, kVbriOffset, data);
    return frame;
}

} // namespace fixture
