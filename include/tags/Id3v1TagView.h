#pragma once

#include "core/MemorySize.h"
#include "tags/MP3FieldCode.h"
#include "tags/WrittenFields.h"

#include <wx/string.h>

#include <array>

// The ten values of a file's ID3v1 side (codes 7-16) in memory: title, artist,
// album, year, genre, track and comment live in the ID3v1 block, writer and the
// lyrics and picture markers in the Lyrics3 block. Values are stored text (the
// legacy charset), not display text.
class Id3v1TagView : public MemorySize {
public:
    static const int FieldCount = 10;
    using Fields = std::array<wxString, FieldCount>; // index = code - 7

    Id3v1TagView() = default;
    // Copies take the values only: what was written is the copy's own.
    Id3v1TagView(const Id3v1TagView& other) : MemorySize(other), m_fields(other.m_fields) {}
    Id3v1TagView& operator=(const Id3v1TagView& other);

    wxString getField(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& value);
    // The same taking the value over (a wxString is copied when moved).
    void setField(MP3FieldCode code, wxString&& value);
    void clear();
    bool isEmpty() const;
    const Fields& fields() const { return m_fields; }

    // The values as they are in the file, for a save to find out whether
    // anything changed (see WrittenFields). From now on the values are those
    // in the file.
    void markFieldsWritten() { m_written.markAll(); }
    // No value is known to be in the file any more (a load fills the view anew).
    void forgetWritten() { m_written.forget(); }
    // Every field holds the value it had at the last markFieldsWritten.
    // Meaningful only after a mark.
    bool fieldsAsWritten() const;

    MemSize memSize() const override;

private:
    void noteChange(std::size_t index) { m_written.noteChange(index, m_fields[index]); }

    // In the object rather than in an array of its own: one allocation less
    // for each of a folder's files.
    Fields m_fields;
    WrittenFields m_written;
};
