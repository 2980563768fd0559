/*
 * Decodes a four-byte MPEG audio frame header that is kept as raw bytes. The accessors pull the
 * bit fields out of the bytes and look the bitrate and sample rate up in the tables. frameLength
 * combines these values to give the frame's size in bytes.
 */
#include "tags/MP3AudioFrameHeader.h"

#include <wx/debug.h>

#include <cstring>

namespace {

// kbit/s by bitrate index 0-14. MPEG-2.5 shares the MPEG-2 rows.
const int kBitratesV1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};
const int kBitratesV2[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layer II
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layer III
};

// Hz by version bits (00 MPEG-2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1) and index.
const int kSampleRates[4][3] = {
    {11025, 12000, 8000},
    {0, 0, 0},
    {22050, 24000, 16000},
    {44100, 48000, 32000},
};

const char* const kChannelModeNames[4] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};

} // namespace

MP3AudioFrameHeader::MP3AudioFrameHeader()
{
    std::memset(m_bytes, 0, sizeof m_bytes);
}

MP3AudioFrameHeader::MP3AudioFrameHeader(const std::uint8_t* bytes)
{
    set(bytes);
}

void MP3AudioFrameHeader::set(const std::uint8_t* bytes)
{
    // Four bytes are copied, so bytes must point to at least four readable bytes.
    std::memcpy(m_bytes, bytes, sizeof m_bytes);
}

bool MP3AudioFrameHeader::isValid() const
{
    // Checks the 11 sync bits, a version and layer that are not reserved, bitrate index 15 being
    // excluded (byte 2 below 0xF0), and sample rate index 3 being excluded.
    return m_bytes[0] == 0xFF && m_bytes[1] >= 0xE0 && version() != VersionReserved && layer() != LayerReserved &&
           m_bytes[2] < 0xF0 && sampleRateIndex() != 3;
}

int MP3AudioFrameHeader::layer() const
{
    int bits = (m_bytes[1] >> 1) & 0x03;
    return bits == 0 ? LayerReserved : 4 - bits;
}

int MP3AudioFrameHeader::bitrate() const
{
    int l = layer();
    int index = bitrateIndex();
    if (l == LayerReserved || index > 14 || version() == VersionReserved)
        return 0;
    return version() == MPEG1 ? kBitratesV1[l - 1][index] : kBitratesV2[l - 1][index];
}

int MP3AudioFrameHeader::freq() const
{
    int index = sampleRateIndex();
    // version() indexes the rows directly, so the reserved version gives 0. frameLength's wxCHECK
    // then rejects that 0.
    return index == 3 ? 0 : kSampleRates[version()][index];
}

int MP3AudioFrameHeader::samplesPerFrame() const
{
    switch (layer()) {
    case LayerI:
        return 384;
    case LayerII:
        return 1152;
    case LayerIII:
        return version() == MPEG1 ? 1152 : 576;
    default:
        return 0;
    }
}

int MP3AudioFrameHeader::sideInfoSize() const
{
    // Channel mode 3 is the mono entry of kChannelModeNames.
    bool mono = channelMode() == 3;
    if (version() == MPEG1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

int MP3AudioFrameHeader::frameLength() const
{
    wxCHECK(freq(), 0);
    const std::int64_t rate = std::int64_t(bitrate()) * 1000;
    const std::int64_t f = freq();
    const int spf = samplesPerFrame();
    if (layer() == LayerI)
        return int((spf / 4 / 8 * rate / f + padding()) * 4);
    // For MPEG-1 Layer III at 128 kbit/s and 44100 Hz: 1152/8 = 144, 144*128000/44100 = 417, plus
    // the padding.
    return int(spf / 8 * rate / f + padding());
}

wxString MP3AudioFrameHeader::channelModeName() const
{
    return channelModeName(channelMode());
}

wxString MP3AudioFrameHeader::channelModeName(int mode)
{
    // Asked once for every file loaded: copies of ready strings instead of a
    // conversion of the narrow text each time.
    static const wxString names[4] = {kChannelModeNames[0], kChannelModeNames[1], kChannelModeNames[2],
                                      kChannelModeNames[3]};
    return (mode >= 0 && mode < 4) ? names[mode] : wxString();
}
