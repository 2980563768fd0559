// A tiny MPEG-1 Layer III encoder of chords: ISO/IEC 11172-3 2.4.1.7 (side
// information), 2.4.2.7 (count1 region) and table B.7 (count1 table B).
#include "ToneMp3.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace fixture {

namespace {

constexpr int Kbps = 64;
constexpr int SampleRate = 44100;
// Spectral lines of about 38 Hz each: the notes of the tune.
constexpr std::array<int, 8> NoteLines = {6, 8, 9, 11, 13, 14, 16, 18};
constexpr int GranulesPerChord = 20;
// 2^((gain - 210) / 4) scales the coded values: about -26 dB.
constexpr int GlobalGain = 180;

class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            m_bits.push_back(std::uint8_t((value >> i) & 1));
    }
    void append(const BitWriter& other) { m_bits.insert(m_bits.end(), other.m_bits.begin(), other.m_bits.end()); }
    std::size_t size() const { return m_bits.size(); }
    Bytes bytes() const
    {
        Bytes out((m_bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            out[i / 8] |= std::uint8_t(m_bits[i] << (7 - i % 8));
        return out;
    }

private:
    std::vector<std::uint8_t> m_bits;
};

// The quadruples of a granule up to its highest line: each value is 1 at a
// line of the chord, else 0.
BitWriter count1Data(const std::array<int, 2>& chord)
{
    const int top = *std::max_element(chord.begin(), chord.end());
    BitWriter bits;
    for (int q = 0; q <= top / 4; ++q) {
        int pattern = 0;
        for (int i = 0; i < 4; ++i)
            if (std::find(chord.begin(), chord.end(), q * 4 + i) != chord.end())
                pattern |= 8 >> i;
        bits.put(std::uint32_t(15 - pattern), 4); // table B: the inverted value bits
        for (int i = 0; i < 4; ++i)
            if (pattern & (8 >> i))
                bits.put(0, 1); // positive
    }
    return bits;
}

// Mono MPEG-1: 17 bytes.
BitWriter sideInfo(const BitWriter granules[2])
{
    BitWriter side;
    side.put(0, 9); // main_data_begin: no reservoir
    side.put(0, 5); // private bits
    side.put(0, 4); // scfsi
    for (int g = 0; g < 2; ++g) {
        side.put(std::uint32_t(granules[g].size()), 12); // part2_3_length
        side.put(0, 9);                                  // big_values
        side.put(GlobalGain, 8);
        side.put(0, 4);  // scalefac_compress: no scale factor bits
        side.put(0, 1);  // window_switching_flag: long blocks
        side.put(0, 15); // table_select x3
        side.put(0, 4);  // region0_count
        side.put(0, 3);  // region1_count
        side.put(0, 1);  // preflag
        side.put(0, 1);  // scalefac_scale
        side.put(1, 1);  // count1table_select: table B
    }
    return side;
}

} // namespace

Bytes toneFrames(std::uint32_t seed, int count)
{
    FrameSpec spec;
    spec.bitrateKbps = Kbps;
    spec.sampleRate = SampleRate;
    spec.mode = ChannelMode::Mono;
    const int length = frameLength(spec);
    const Bytes header = be32(frameHeader(spec));

    std::uint32_t state = seed ? seed : 1;
    auto next = [&state] {
        state = (state * 1103515245u + 12345u) & 0x7fffffffu;
        return int(state >> 16);
    };
    std::array<int, 2> chord = {0, 0};
    int left = 0;
    Bytes out;
    for (int f = 0; f < count; ++f) {
        BitWriter granules[2];
        for (BitWriter& granule : granules) {
            if (left == 0) {
                chord = {NoteLines[std::size_t(next()) % NoteLines.size()],
                         NoteLines[std::size_t(next()) % NoteLines.size()] + 12};
                left = GranulesPerChord;
            }
            --left;
            granule = count1Data(chord);
        }
        BitWriter frame = sideInfo(granules);
        frame.append(granules[0]);
        frame.append(granules[1]);
        Bytes bytes = concat({header, frame.bytes()});
        bytes.resize(std::size_t(length), 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

Fingerprint fpcalc(const std::string& path)
{
    Fingerprint result;
    FILE* pipe = ::popen(("/usr/bin/fpcalc '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("DURATION=", 0) == 0)
            result.duration = line.substr(9);
        else if (line.rfind("FINGERPRINT=", 0) == 0)
            result.fingerprint = line.substr(12);
    }
    ::pclose(pipe);
    return result;
}

} // namespace fixture
