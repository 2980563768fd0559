#pragma once

// MP3 audio that real decoders play, for the tests of the fingerprint tool:
// MPEG-1 Layer III frames (mono, 44100 Hz, 64 kbit/s) whose spectrum holds a
// tune of two-line chords. The seed chooses the tune, so files of different
// seeds sound, and fingerprint, differently.
//
// Each granule is coded in the count1 region alone, with Huffman table B
// (four bits per quadruple of values in -1..1, then one sign bit per value
// that is not 0), no scale factors and no bit reservoir: the smallest valid
// Layer III stream that is not silence.

#include "Mp3Builder.h"

#include <cstdint>
#include <string>

namespace fixture {

// count frames (26 ms each) of the tune of seed.
Bytes toneFrames(std::uint32_t seed, int count);

// What /usr/bin/fpcalc prints for a file (its DURATION= and FINGERPRINT=
// values; empty when it prints none). The path must hold no quote.
struct Fingerprint {
    std::string duration, fingerprint;
};
Fingerprint fpcalc(const std::string& path);

} // namespace fixture
