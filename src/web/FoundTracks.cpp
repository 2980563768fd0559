/*
 * Turns a release answer into a table with one row per track, whose cells are ordered like
 * FoundAlbumColumns, and maps those rows onto files through a FieldsMapper. newValues() builds the
 * field changes for the mapped files, and fnums() lists which files are mapped.
 */
#include "web/FoundTracks.h"

#include "core/FileState.h"
#include "web/FieldsMapper.h"
#include "web/ReadResponse.h"

#include <algorithm>

// The cells must stay in the order of FoundAlbumColumns, because value() and newValues() find a
// cell by its column index. A track without its own artist takes the release artist.
FoundTracks::FoundTracks(const ReadResponse& response) : m_albumId(response.releaseId())
{
    const int count = response.trackCount();
    // A negative track count gives an empty table rather than a huge reservation.
    m_rows.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const wxString trackArtist = response.trackArtist(i);
        m_rows.push_back({
            response.trackTitle(i),
            wxString::Format("%d", response.trackNumber(i)),
            response.duration(i),
            trackArtist.empty() ? response.artist() : trackArtist,
            response.album(),
            response.year(),
            response.genre(),
            response.audioFileUrl(),
            response.commercialUrl(),
            response.publisher(),
            response.uniqueId(i),
        });
    }
}

// An out-of-range track or a code not among the columns gives an empty string.
wxString FoundTracks::value(int track, int code) const
{
    if (track < 0 || track >= count())
        return wxString();
    for (std::size_t j = 0; j < FoundAlbumColumnCount; ++j)
        if (FoundAlbumColumns[j].code == code)
            return m_rows[std::size_t(track)][j];
    return wxString();
}

FcState FoundTracks::newValues(const FieldsMapper& mapper, TagMode mode) const
{
    FcState state;
    for (int track = 0; track < count(); ++track) {
        const int fnum = mapper.fnum(track);
        if (fnum == -1)
            continue;
        FileState file(fnum, FoundAlbumColumnCount);
        for (std::size_t j = 0; j < FoundAlbumColumnCount; ++j) {
            const int code = FoundAlbumColumns[j].code;
            // ID3v1 tags hold no fields from OriginalFilename on, so those codes are skipped.
            if (mode == Id3v1Tag && code >= MP3FieldCode::OriginalFilename)
                continue;
            if (mapper.readonly(track, code))
                continue;
            const wxString& value = m_rows[std::size_t(track)][j];
            // What the service did not give leaves the file's value alone.
            if (value.empty())
                continue;
            file.saveField(false, MP3FieldCode(code), value);
        }
        // A file left with no changed field is not added, and does not get the album id either.
        if (file.fieldsCount() == 0)
            continue;
        file.setAlbumId(m_albumId);
        state.add(file);
    }
    return state;
}

std::vector<int> FoundTracks::fnums(const FieldsMapper& mapper) const
{
    std::vector<int> result;
    for (int track = 0; track < count(); ++track) {
        const int fnum = mapper.fnum(track);
        if (fnum != -1)
            result.push_back(fnum);
    }
    return result;
}
