/*
 * Turns an APIC picture type code into its display name by indexing a fixed table, and the
 * static_assert keeps that table at exactly PictureType::Count entries.
 */
#include "tags/PictureType.h"

#include <wx/debug.h>

namespace {

// "Lable" is the program's established spelling; settings and users' habits
// rely on the names as they are.
const char* const codeTypeStrs[] = {
    "Other",
    "File Icon",
    "Other File Icon",
    "Cover Front",
    "Cover Back",
    "Leaflet Page",
    "Lable Side of CD",
    "Lead Artist",
    "Artist",
    "Conductor",
    "Band",
    "Composer",
    "Lyricist",
    "Recording Location",
    "During Recording",
    "During Performance",
    "Video Screen Capture",
    "Coloured Fish",
    "Illustration",
    "Band Logo",
    "Publisher Logo",
};

static_assert(sizeof(codeTypeStrs) / sizeof(codeTypeStrs[0]) == PictureType::Count,
              "one name per APIC picture type");

} // namespace

wxString PictureType::CodeTypeToString(unsigned code)
{
    // A code at or past the table's end, such as 21, gets a wx check failure and an empty string
    // rather than a read past the array.
    wxCHECK_MSG(code < (sizeof(codeTypeStrs) / sizeof(codeTypeStrs[0])), wxString(),
                "code < (sizeof(codeTypeStrs)/sizeof(codeTypeStrs[0]))");
    return wxString::FromAscii(codeTypeStrs[code]);
}
