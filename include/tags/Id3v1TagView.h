#pragma once

#include "core/MemorySize.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>

// The ten values of a file's ID3v1 side (codes 7-16) in memory: title, artist,
// album, year, genre, track and comment live in the ID3v1 block, writer and the
// lyrics and picture markers in the Lyrics3 block. Values are stored text (the
// legacy charset), not display text.
class Id3v1TagView : public MemorySize {
public:
    static const int FieldCount = 10;

    Id3v1TagView();
    Id3v1TagView(const Id3v1TagView& other) = default;
    Id3v1TagView& operator=(const Id3v1TagView& tag);

    wxString getField(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& value);
    void clear();
    bool isEmpty() const;

    MemSize memSize() const override;

    wxArrayString m_fields; // index = code - 7
};
