#pragma once

#include "web/TrackListResponse.h"

namespace MusicBrainz5 {
class CCDStub;
}

// The album of a MusicBrainz CD stub: a disc entered without a release. It
// names an artist, a title and the tracks' titles, artists and lengths; no
// year, no genre, no pictures. A stub without a track list is an error answer.
class MusicBrainzReadCDStubResponse : public TrackListResponse {
public:
    explicit MusicBrainzReadCDStubResponse(const MusicBrainz5::CCDStub& stub);
};
