// libFuzzer target for the freedb answer parsers: the query answer (200, 202,
// 211 lists) and the read answer (xmcd entry), on any text.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMIVOLT_FUZZ=ON
//   cmake --build build-fuzz --target freedb_answer_fuzzer
//   build-fuzz/fuzz/freedb_answer_fuzzer -dict=fuzz/freedb.dict -max_total_time=60
// The bytes are read as ISO-8859-1, so that every byte is one character; the
// sanitizers catch a read past the text, the oracles a response that
// contradicts itself.
#include "web/FreedbQueryResponse.h"
#include "web/FreedbReadResponse.h"

#include <wx/strconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "==== oracle: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text(reinterpret_cast<const char*>(data), wxConvISO8859_1, size);

    const FreedbQueryResponse query(text);
    if (query.count() < 0 || (query.isError() && query.count() != 0))
        fail("an error answer with matches");
    for (int i = 0; i < query.count(); ++i) {
        if (query.genre(i).empty() || query.discId(i).length() < 2 || query.discId(i).length() > 8 ||
            query.artist(i).empty() || query.album(i).empty() || query.artist(i).Contains("/") ||
            query.album(i).Contains("/"))
            fail("a match that does not read category, id, artist / title");
    }

    const FreedbReadResponse read(text);
    if (read.trackCount() < 0)
        fail("negative track count");
    if (!read.isError() && read.trackCount() == 0)
        fail("an answer without tracks taken");
    for (int i = 0; i < read.trackCount(); ++i) {
        read.trackTitle(i);
        read.trackArtist(i);
        read.duration(i);
        read.extt(i);
        if (read.trackNumber(i) != i + 1)
            fail("track numbers out of order");
    }
    return 0;
}
