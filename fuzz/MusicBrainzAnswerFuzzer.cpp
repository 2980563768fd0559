// libFuzzer target for the MusicBrainz answers: the body goes through the
// client's own reading (the checks before the library's parser, the parser,
// the library's metadata), then through the album readers of a disc query and
// of a release read.
//   fuzz/run.sh -T musicbrainz_answer
// The sanitizers catch a crash or a read past an end in any of them; the
// oracle, a body taken that is no ws/2 document.
#include "web/MusicBrainzQueryResponse.h"
#include "web/MusicBrainzReadCDStubResponse.h"
#include "web/MusicBrainzReadResponse.h"
#include "web/MusicBrainzRequest.h"

#include <musicbrainz5/Metadata.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "==== oracle: %s\n", what);
    std::abort();
}

void readAll(const ReadResponse& read)
{
    read.artist();
    read.album();
    read.year();
    read.publisher();
    for (int i = 0; i < read.trackCount(); ++i) {
        read.trackTitle(i);
        read.trackArtist(i);
        read.duration(i);
        read.trackNumber(i);
        read.uniqueId(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    static wxInitializer wx;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<MusicBrainz5::CMetadata> metadata = MusicBrainzRequest::ReadAnswer(body);
    if (!metadata)
        return 0;
    if (body.find("metadata") == std::string::npos)
        fail("a body without a metadata element taken");

    MusicBrainzQueryResponse query(*metadata);
    for (int i = 0; i < query.count(); ++i) {
        query.discId(i);
        query.artist(i);
        query.album(i);
        query.year(i);
    }
    if (const std::unique_ptr<MusicBrainzReadCDStubResponse> stub = query.takeStubResponse())
        readAll(*stub);
    for (const bool covers : {false, true}) {
        const MusicBrainzReadResponse read(*metadata, "LmZtZ5vm8vZ537dR4UQKKpSUkyU-", 2, covers);
        readAll(read);
    }
    return 0;
}
