#pragma once

#include "core/FcState.h"
#include "tags/MP3FieldCode.h"
#include "web/AlbumColumn.h"

#include <wx/string.h>

#include <array>
#include <vector>

class FieldsMapper;
class ReadResponse;

// The tracks of one album answer as the values of the found-tracks columns,
// and the new values they give the files they are lined up with: found track
// i goes to the file of present row i.
class FoundTracks {
public:
    FoundTracks() = default;
    explicit FoundTracks(const ReadResponse& response);

    int count() const { return int(m_rows.size()); }
    // The text of a track for the field of code; "" when the answer gave none
    // or the field is not one of the found-tracks columns.
    wxString value(int track, int code) const;
    // The release the answer came from; "" for none (freedb).
    const wxString& albumId() const { return m_albumId; }

    // The new values of the files the tracks go to, each file's state naming
    // the release. Only what the answer gave is written: an empty value leaves
    // the file's field as it is, and so does a field the mapper keeps
    // read-only or the tag mode cannot hold (ID3v1 has no field from the
    // original file name on).
    FcState newValues(const FieldsMapper& mapper, TagMode mode) const;
    // The files the tracks go to, in track order.
    std::vector<int> fnums(const FieldsMapper& mapper) const;

private:
    // A track's values in the order of the found-tracks columns.
    using Values = std::array<wxString, FoundAlbumColumnCount>;

    std::vector<Values> m_rows;
    wxString m_albumId;
};
