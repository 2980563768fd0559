/*
 * Builds a read response from a CD stub: the artist and album come from the stub, then each
 * non-null track adds one row with its title, artist and duration text.
 */
#include "web/MusicBrainzReadCDStubResponse.h"

#include "web/MusicBrainzReadResponse.h"

#include <musicbrainz5/CDStub.h>
#include <musicbrainz5/NonMBTrack.h>
#include <musicbrainz5/NonMBTrackList.h>

MusicBrainzReadCDStubResponse::MusicBrainzReadCDStubResponse(const MusicBrainz5::CCDStub& stub)
{
    m_artist = wxString::FromUTF8(stub.Artist());
    m_album = wxString::FromUTF8(stub.Title());
    const MusicBrainz5::CNonMBTrackList* tracks = stub.NonMBTrackList();
    // Artist and album are already set when a missing track list flags the error.
    if (!tracks) {
        m_error = true;
        return;
    }
    for (int i = 0; i < tracks->NumItems(); ++i) {
        const MusicBrainz5::CNonMBTrack* track = tracks->Item(i);
        if (!track)
            continue;
        addTrack(wxString::FromUTF8(track->Title()), wxString::FromUTF8(track->Artist()),
                 MusicBrainzReadResponse::DurationText(track->Length()));
    }
}
