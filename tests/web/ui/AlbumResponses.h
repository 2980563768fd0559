#pragma once

// Query and read answers of the tests' own, for the album grids and dialog,
// and a present-files stand-in that the found tracks are lined up with.

#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"
#include "web/FieldsMapper.h"
#include "web/QueryResponse.h"
#include "web/ReadResponse.h"

#include <algorithm>
#include <vector>

class Matches : public QueryResponse {
public:
    // id, artist, album, genre, year
    std::vector<std::vector<wxString>> rows;
    int count() const override { return int(rows.size()); }
    wxString discId(int i) const override { return rows[std::size_t(i)][0]; }
    wxString artist(int i) const override { return rows[std::size_t(i)][1]; }
    wxString album(int i) const override { return rows[std::size_t(i)][2]; }
    wxString genre(int i) const override { return rows[std::size_t(i)][3]; }
    wxString year(int i) const override { return rows[std::size_t(i)][4]; }
};

class Album : public ReadResponse {
public:
    struct Track {
        wxString title, artist, duration, uniqueId;
    };
    std::vector<Track> tracks;
    wxString albumArtist = "Album Artist", albumTitle = "The Album", albumYear = "1999", albumGenre = "Rock";
    wxString url, commercial, label, release;
    // Empty pictures counted; or the pictures themselves.
    int covers = 0;
    std::vector<Cover> pictures;

    wxString trackArtist(int i) const override { return tracks[std::size_t(i)].artist; }
    wxString artist() const override { return albumArtist; }
    wxString album() const override { return albumTitle; }
    wxString year() const override { return albumYear; }
    wxString genre() const override { return albumGenre; }
    wxString trackTitle(int i) const override { return tracks[std::size_t(i)].title; }
    wxString duration(int i) const override { return tracks[std::size_t(i)].duration; }
    int trackNumber(int i) const override { return i + 1; }
    int trackCount() const override { return int(tracks.size()); }
    bool isError() const override { return false; }
    wxString releaseId() const override { return release; }
    wxString audioFileUrl() const override { return url; }
    wxString commercialUrl() const override { return commercial; }
    wxString publisher() const override { return label; }
    wxString uniqueId(int i) const override { return tracks[std::size_t(i)].uniqueId; }
    int coverCount() const override { return pictures.empty() ? covers : int(pictures.size()); }
    Cover cover(int i) const override { return i < int(pictures.size()) ? pictures[std::size_t(i)] : Cover(); }
};

// An album of n tracks "Song 1"... of 3:00 by the album artist.
inline Album albumOf(int n)
{
    Album album;
    for (int i = 0; i < n; ++i)
        album.tracks.push_back({wxString::Format("Song %d", i + 1), "", "03:00", ""});
    return album;
}

// Rows 0..n-1 go to the files listed; the codes listed are read-only, as the
// present tracks keep the duration.
class Mapper : public FieldsMapper {
public:
    std::vector<int> files;
    std::vector<int> readOnly{MP3FieldCode::Duration};
    int fnum(int row) const override { return row < int(files.size()) ? files[std::size_t(row)] : -1; }
    bool readonly(int, int code) const override
    {
        return std::find(readOnly.begin(), readOnly.end(), code) != readOnly.end();
    }
};
