#pragma once

#include "core/MemorySize.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <array>

// The ten values of a file's ID3v1 side (codes 7-16) in memory: title, artist,
// album, year, genre, track and comment live in the ID3v1 block, writer and the
// lyrics and picture markers in the Lyrics3 block. Values are stored text (the
// legacy charset), not display text.
class Id3v1TagView : public MemorySize {
public:
    static const int FieldCount = 10;

    Id3v1TagView() = default;

    wxString getField(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& value);
    // The same taking the value over (a wxString is copied when moved).
    void setField(MP3FieldCode code, wxString&& value);
    void clear();
    bool isEmpty() const;

    MemSize memSize() const override;

    // In the object rather than in an array of its own: one allocation less
    // for each of a folder's files.
    std::array<wxString, FieldCount> m_fields; // index = code - 7
};
