#pragma once

#include "web/TrackListResponse.h"

#include <string>
#include <vector>

namespace MusicBrainz5 {
class CArtistCredit;
class CMedium;
class CMetadata;
class CRelease;
}

// One MusicBrainz release as an album: the tracks of the medium that matches
// the looked-up disc, the release's Amazon and Discogs relations, its labels
// and the pictures found for it.
//
// The medium is the first, among the media that carry the disc identifier (or
// among all media when none does), whose track list is as long as the table of
// contents. A release without such a medium, or whose medium gives no track,
// is an error answer. A covers read (for the cover finder) keeps only the
// relations and the labels: no tracks, no album fields, no error.
class MusicBrainzReadResponse : public TrackListResponse {
public:
    // From the answer to a "release" request; discId and tocTrackCount are
    // those of the looked-up disc.
    MusicBrainzReadResponse(const MusicBrainz5::CMetadata& metadata, const std::string& discId, int tocTrackCount,
                            bool covers);

    int trackNumber(int i) const override { return m_numbers.at(std::size_t(i)); }
    wxString releaseAsin() const override { return m_asin; }
    wxString releaseId() const override { return m_releaseId; }
    // The target of the release's last "amazon asin" relation.
    wxString commercialUrl() const override { return m_commercialUrl; }
    // The target of the release's last "discogs" relation.
    wxString audioFileUrl() const override { return m_audioFileUrl; }
    // The label names, joined by " / ".
    wxString publisher() const override { return m_publisher; }
    wxString uniqueId(int i) const override { return m_uniqueIds.at(std::size_t(i)); }
    wxString trackPuid(int i) const override { return m_puids.at(std::size_t(i)); }
    Cover cover(int i) const override { return m_covers.at(std::size_t(i)); }
    int coverCount() const override { return int(m_covers.size()); }

    // Replaces the pictures.
    void setCovers(const std::vector<Cover>& covers) { m_covers = covers; }

    // The names of the credited artists joined by ", " (join phrases and
    // credited names left out); "" without a credit.
    static wxString ArtistCreditText(const MusicBrainz5::CArtistCredit* credit);
    // The first four characters of a date ("2001-05-14" gives "2001").
    static wxString YearOf(const std::string& date);
    // "mm:ss" of a length in milliseconds; "" for a negative one.
    static wxString DurationText(int milliseconds);

private:
    void readRelations(const MusicBrainz5::CRelease& release);
    void readLabels(const MusicBrainz5::CRelease& release);
    bool extractAlbumInfo(const MusicBrainz5::CMedium& medium, const MusicBrainz5::CRelease& release);

    std::string m_discId;
    int m_tocTrackCount = 0;
    wxString m_asin;
    wxString m_releaseId;
    wxString m_commercialUrl;
    wxString m_audioFileUrl;
    wxString m_publisher;
    std::vector<int> m_numbers;
    std::vector<wxString> m_uniqueIds;
    std::vector<wxString> m_puids;
    std::vector<Cover> m_covers;
};
