#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

// The keys that stand for a field in a pattern: a capital letter ("%T"), a
// short keyword ("%dr%"), the keyword ("%duration%") and one older alias.
// Absent keys are 0 or null.
struct FieldKeys {
    wchar_t letter;
    const wchar_t* shortKeyword;
    const wchar_t* keyword;
    const wchar_t* alias;
};

// One field of the vocabulary: what every table that lists fields (the file
// table's columns, the property grids' rows, the pattern prompt, the album
// grids) takes from it. Rows are constant data, so tables built at start-up
// may read them from any source file.
struct FieldInfo {
    enum Align { Left = 0, Right = 0x200 }; // 0x200 is wxALIGN_RIGHT

    int code;
    // The display name (MP3FieldCodeName); empty for the codes without one.
    const char* name;
    // What the columns, the property grids and the prompt call the field when
    // that is not its name (the beats-per-minute field shows "BPM"); null:
    // the name.
    const char* caption;
    // A web page's caption under a "Web pages" heading ("Audio file"); null:
    // the caption.
    const char* shortCaption;
    FieldKeys keys;
    // The file table column's width in pixels; 0 for a field without a column.
    int defaultWidth;
    Align align;
    // Measured from the file or made from the tag's pictures or lyrics: shown,
    // never typed.
    bool readOnly;

    const char* captionText() const { return caption ? caption : name; }
    const char* shortCaptionText() const { return shortCaption ? shortCaption : captionText(); }
    // The ID3v1 side (with Lyrics3) holds the field as well as ID3v2.
    bool id3v1() const { return MP3FieldCode(code).isId3v1Code(); }
};

// One row per code from Filename to Mcdi, in code order.
constexpr int FieldInfoCount = MP3FieldCode::None;
extern const FieldInfo FieldInfos[FieldInfoCount];

// The row of a code; code must be below MP3FieldCode::None.
const FieldInfo& fieldInfo(int code);
