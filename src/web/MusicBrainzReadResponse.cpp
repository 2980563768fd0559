/*
 * Reads one release from a MusicBrainz metadata answer into album details and per-track rows. The
 * constructor first collects relation URLs and label names. Unless only covers are wanted, it then
 * picks the medium whose track count matches the table of contents, preferring media that match
 * the disc id, and extractAlbumInfo fills the rows. The static helpers that format artist credits,
 * years and durations are shared with the query and CD stub responses. A failure sets m_error
 * rather than throwing.
 */
#include "web/MusicBrainzReadResponse.h"

#include "core/Utilities.h"

#include <musicbrainz5/Artist.h>
#include <musicbrainz5/ArtistCredit.h>
#include <musicbrainz5/Label.h>
#include <musicbrainz5/LabelInfo.h>
#include <musicbrainz5/LabelInfoList.h>
#include <musicbrainz5/Medium.h>
#include <musicbrainz5/MediumList.h>
#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/NameCredit.h>
#include <musicbrainz5/NameCreditList.h>
#include <musicbrainz5/PUID.h>
#include <musicbrainz5/PUIDList.h>
#include <musicbrainz5/Recording.h>
#include <musicbrainz5/Relation.h>
#include <musicbrainz5/RelationList.h>
#include <musicbrainz5/RelationListList.h>
#include <musicbrainz5/Release.h>
#include <musicbrainz5/Track.h>
#include <musicbrainz5/TrackList.h>

namespace {

// Passing the length keeps the conversion to the string's own bytes, embedded null bytes included.
wxString Utf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// The first non-empty PUID of a recording; "" when it has none.
wxString FirstPuid(const MusicBrainz5::CRecording& recording)
{
    const MusicBrainz5::CPUIDList* puids = recording.PUIDList();
    for (int i = 0; puids && i < puids->NumItems(); ++i) {
        const MusicBrainz5::CPUID* puid = puids->Item(i);
        if (puid && !puid->ID().empty())
            return Utf8(puid->ID());
    }
    return wxString();
}

// The first medium of media with a track list of count tracks; null when none
// has one.
const MusicBrainz5::CMedium* MediumOfTracks(const MusicBrainz5::CMediumList* media, int count)
{
    for (int i = 0; media && i < media->NumItems(); ++i) {
        const MusicBrainz5::CMedium* medium = media->Item(i);
        if (medium && medium->TrackList() && medium->TrackList()->NumItems() == count)
            return medium;
    }
    return nullptr;
}

} // namespace

// Joins the credited artist names with ", ", skipping missing or nameless entries: credits to A,
// an unnamed artist and B give "A, B", and a null credit or list gives an empty string.
wxString MusicBrainzReadResponse::ArtistCreditText(const MusicBrainz5::CArtistCredit* credit)
{
    const MusicBrainz5::CNameCreditList* names = credit ? credit->NameCreditList() : nullptr;
    wxString text;
    for (int i = 0; names && i < names->NumItems(); ++i) {
        const MusicBrainz5::CNameCredit* name = names->Item(i);
        const MusicBrainz5::CArtist* artist = name ? name->Artist() : nullptr;
        if (!artist || artist->Name().empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += Utf8(artist->Name());
    }
    return text;
}

// Keeps the first four characters: "1994-05-12" gives "1994", and an empty date gives an empty
// string.
wxString MusicBrainzReadResponse::YearOf(const std::string& date)
{
    return Utf8(date).Left(4);
}

// A negative length gives an empty text instead of a formatted duration.
wxString MusicBrainzReadResponse::DurationText(int milliseconds)
{
    return milliseconds < 0 ? wxString() : FormatDurationMs(milliseconds);
}

MusicBrainzReadResponse::MusicBrainzReadResponse(const MusicBrainz5::CMetadata& metadata, const std::string& discId,
                                                 int tocTrackCount, bool covers)
    : m_discId(discId), m_tocTrackCount(tocTrackCount)
{
    const MusicBrainz5::CRelease* release = metadata.Release();
    if (!release) {
        m_error = true;
        return;
    }
    readRelations(*release);
    readLabels(*release);
    // A covers read keeps the URLs and publisher and returns before any medium is checked, so a
    // missing medium does not flag an error here.
    if (covers)
        return;

    // The media that carry the looked-up disc, else all of them. The matching
    // list is a copy: it must outlive the medium taken from it.
    const MusicBrainz5::CMediumList matching = release->MediaMatchingDiscID(m_discId);
    const MusicBrainz5::CMediumList* media = matching.NumItems() > 0 ? &matching : release->MediumList();
    // With two media of 10 and 12 tracks and a table of contents of 12, the second medium is
    // taken; no match at all flags the error.
    const MusicBrainz5::CMedium* medium = MediumOfTracks(media, m_tocTrackCount);
    if (!medium || !extractAlbumInfo(*medium, *release))
        m_error = true;
}

void MusicBrainzReadResponse::readRelations(const MusicBrainz5::CRelease& release)
{
    const MusicBrainz5::CRelationListList* lists = release.RelationListList();
    for (int l = 0; lists && l < lists->NumItems(); ++l) {
        const MusicBrainz5::CRelationList* relations = lists->Item(l);
        for (int i = 0; relations && i < relations->NumItems(); ++i) {
            const MusicBrainz5::CRelation* relation = relations->Item(i);
            if (!relation)
                continue;
            // A later relation of the same type overwrites an earlier one's target.
            if (relation->Type() == "amazon asin")
                m_commercialUrl = Utf8(relation->Target());
            else if (relation->Type() == "discogs")
                m_audioFileUrl = Utf8(relation->Target());
        }
    }
}

// Appends each label name to the publisher, separated by " / "; entries without a label are
// skipped.
void MusicBrainzReadResponse::readLabels(const MusicBrainz5::CRelease& release)
{
    const MusicBrainz5::CLabelInfoList* labels = release.LabelInfoList();
    for (int i = 0; labels && i < labels->NumItems(); ++i) {
        const MusicBrainz5::CLabelInfo* info = labels->Item(i);
        if (!info || !info->Label())
            continue;
        if (!m_publisher.empty())
            m_publisher += " / ";
        m_publisher += Utf8(info->Label()->Name());
    }
}

bool MusicBrainzReadResponse::extractAlbumInfo(const MusicBrainz5::CMedium& medium,
                                               const MusicBrainz5::CRelease& release)
{
    const MusicBrainz5::CTrackList* tracks = medium.TrackList();
    // Returns false when the medium has no track list; from the constructor this cannot happen, as
    // MediumOfTracks picks only media that have one.
    wxCHECK_MSG(tracks, false, "trackList");
    m_album = Utf8(medium.Title());
    for (int i = 0; i < tracks->NumItems(); ++i) {
        const MusicBrainz5::CTrack* track = tracks->Item(i);
        if (!track)
            continue;
        // A track's recording, when present, supplies the title, artist, length, id and PUID;
        // otherwise the track's own fields are used and the id and PUID stay empty. Either way one
        // entry goes to each per-track list, which keeps them index-aligned.
        if (const MusicBrainz5::CRecording* recording = track->Recording()) {
            addTrack(Utf8(recording->Title()), ArtistCreditText(recording->ArtistCredit()),
                     DurationText(recording->Length()));
            m_uniqueIds.push_back(Utf8(recording->ID()));
            m_puids.push_back(FirstPuid(*recording));
        } else {
            addTrack(Utf8(track->Title()), ArtistCreditText(track->ArtistCredit()), DurationText(track->Length()));
            m_uniqueIds.push_back(wxString());
            m_puids.push_back(wxString());
        }
        m_numbers.push_back(track->Position());
    }
    m_asin = Utf8(release.ASIN());
    m_releaseId = Utf8(release.ID());
    m_artist = ArtistCreditText(release.ArtistCredit());
    m_year = YearOf(release.Date());
    // The medium's own title wins; the release title fills in when the medium has none.
    if (m_album.empty())
        m_album = Utf8(release.Title());
    return !m_titles.empty();
}
