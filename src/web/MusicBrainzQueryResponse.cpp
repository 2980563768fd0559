/*
 * Turns a MusicBrainz metadata answer into a list of candidate releases, one row per release, held
 * as four parallel lists that add fills together. A disc lookup yields its releases with artist
 * credit and year. An answer holding only a CD stub yields one row with no year, marks the
 * response as a stub, and keeps a stub read response that takeStubResponse hands over once.
 */
#include "web/MusicBrainzQueryResponse.h"

#include "web/MusicBrainzReadCDStubResponse.h"
#include "web/MusicBrainzReadResponse.h"

#include <musicbrainz5/CDStub.h>
#include <musicbrainz5/Disc.h>
#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/Release.h>
#include <musicbrainz5/ReleaseList.h>

MusicBrainzQueryResponse::MusicBrainzQueryResponse() = default;

MusicBrainzQueryResponse::~MusicBrainzQueryResponse() = default;

MusicBrainzQueryResponse::MusicBrainzQueryResponse(const MusicBrainz5::CMetadata& metadata)
{
    const MusicBrainz5::CDisc* disc = metadata.Disc();
    // The stub is consulted only when neither a disc nor a release list came back.
    if (!disc && !metadata.ReleaseList()) {
        const MusicBrainz5::CCDStub* stub = metadata.CDStub();
        if (!stub)
            return;
        add(wxString::FromUTF8(stub->ID()), wxString::FromUTF8(stub->Artist()), wxString::FromUTF8(stub->Title()),
            wxString());
        m_stub = true;
        m_stubResponse = std::make_unique<MusicBrainzReadCDStubResponse>(*stub);
        return;
    }
    // A disc found by its table of contents alone comes as a bare release list.
    const MusicBrainz5::CReleaseList* releases = disc ? disc->ReleaseList() : metadata.ReleaseList();
    if (!releases)
        return;
    for (int i = 0; i < releases->NumItems(); ++i) {
        const MusicBrainz5::CRelease* release = releases->Item(i);
        if (!release)
            continue;
        add(wxString::FromUTF8(release->ID()), MusicBrainzReadResponse::ArtistCreditText(release->ArtistCredit()),
            wxString::FromUTF8(release->Title()), MusicBrainzReadResponse::YearOf(release->Date()));
    }
}

// at() throws std::out_of_range for a bad index, including a negative one, since it wraps to a
// huge size_t; a valid index gets an empty genre.
wxString MusicBrainzQueryResponse::genre(int i) const
{
    (void)m_ids.at(std::size_t(i));
    return wxString();
}

std::unique_ptr<MusicBrainzReadCDStubResponse> MusicBrainzQueryResponse::takeStubResponse()
{
    return std::move(m_stubResponse);
}

void MusicBrainzQueryResponse::add(const wxString& id, const wxString& artist, const wxString& title,
                                   const wxString& year)
{
    m_ids.push_back(id);
    m_artists.push_back(artist);
    m_titles.push_back(title);
    m_years.push_back(year);
}
