// libFuzzer target for the ID3v2 frame codec: header parsers, frame walk,
// stream readers, and the pack/parse stability of every frame that parsed.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMIVOLT_FUZZ=ON
//   cmake --build build-fuzz --target id3v2_frame_fuzzer
//   build-fuzz/fuzz/id3v2_frame_fuzzer -max_total_time=60
// The first input byte picks the version (0-2) and, with bit 7, tag-wide
// unsynchronisation; the rest is the tag body.
#include "Id3v2FrameCodecFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string error = id3test::exerciseFrameCodec(data, size);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
