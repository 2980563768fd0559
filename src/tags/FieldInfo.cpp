/*
 * Holds one constant row per MP3 field code. Each row gives a name, an optional caption and short
 * caption, four pattern-key slots, a column width, an alignment and a read-only flag. The rows
 * must sit in code order so that a code can index the array directly, and a compile-time check
 * enforces this. fieldInfo does the lookup: it asserts on a code outside the table and, when the
 * assertion does not stop the program, answers with the Wxxx row instead of reading past the
 * array.
 */
#include "tags/FieldInfo.h"

#include <wx/debug.h>

namespace {

using Code = MP3FieldCode;
// These one-letter aliases for the two alignments keep each table row narrow enough to read as a
// column; L and R stand for nothing beyond these two values.
constexpr FieldInfo::Align L = FieldInfo::Left;
constexpr FieldInfo::Align R = FieldInfo::Right;
// These are the values for the read-only column: a row marked ReadOnly holds true there and one
// marked Editable holds false, so Editable just means not read-only and is not a separate flag.
constexpr bool ReadOnly = true;
constexpr bool Editable = false;

} // namespace

// clang-format off
constexpr FieldInfo FieldInfos[FieldInfoCount] = {
    // code                        name                        caption   short caption   pattern keys                                width  align  read-only
    {Code::Filename,              "Filename",                 nullptr, nullptr,           {L'F', nullptr, L"filename", nullptr},      210, L, Editable},
    {Code::Directory,             "Directory",                nullptr, nullptr,           {L'D', nullptr, L"dir", nullptr},           210, L, ReadOnly},
    {Code::Duration,              "Duration",                 nullptr, nullptr,           {0, L"dr", L"duration", nullptr},           45, R, ReadOnly},
    {Code::Bitrate,               "Bitrate",                  nullptr, nullptr,           {0, L"br", L"bitrate", nullptr},            50, R, ReadOnly},
    {Code::Mode,                  "Mode",                     nullptr, nullptr,           {0, nullptr, L"mode", nullptr},             49, L, ReadOnly},
    {Code::Frequency,             "Frequency",                nullptr, nullptr,           {0, L"freq", L"frequency", nullptr},        55, R, ReadOnly},
    {Code::FileSize,              "File size",                nullptr, nullptr,           {0, L"fs", L"filesize", nullptr},           49, R, ReadOnly},
    {Code::Title,                 "Title",                    nullptr, nullptr,           {L'T', nullptr, L"title", nullptr},         210, L, Editable},
    {Code::Artist,                "Artist",                   nullptr, nullptr,           {L'A', nullptr, L"artist", nullptr},        140, L, Editable},
    {Code::Album,                 "Album",                    nullptr, nullptr,           {L'L', nullptr, L"album", nullptr},         140, L, Editable},
    {Code::Year,                  "Year",                     nullptr, nullptr,           {L'Y', nullptr, L"year", nullptr},          35, R, Editable},
    {Code::Genre,                 "Genre",                    nullptr, nullptr,           {L'G', nullptr, L"genre", nullptr},         56, L, Editable},
    {Code::Track,                 "Track",                    nullptr, nullptr,           {L'R', nullptr, L"track", nullptr},         35, R, Editable},
    {Code::Comment,               "Comment",                  nullptr, nullptr,           {L'C', nullptr, L"comment", nullptr},       175, L, Editable},
    {Code::Writer,                "Writer",                   nullptr, nullptr,           {0, nullptr, L"writer", nullptr},           140, L, Editable},
    {Code::Lyrics,                "Lyrics",                   nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             20, L, ReadOnly},
    {Code::Art,                   "Art",                      nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             20, L, ReadOnly},
    {Code::OriginalFilename,      "Original filename",        nullptr, nullptr,           {0, L"of", L"orig_filename", nullptr},      210, L, Editable},
    {Code::AudioLength,           "Audio length",             nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             0, L, Editable},
    // The name has always been shown this way; everything else says "BPM".
    {Code::Bpm,                   "BMP",                      "BPM",   nullptr,           {0, nullptr, L"bpm", nullptr},              25, R, Editable},
    {Code::PlayCounter,           "Play counter",             nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             65, R, Editable},
    {Code::Rating,                "Rating",                   nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             60, L, Editable},
    {Code::ContentGroup,          "Content group",            nullptr, nullptr,           {0, L"cg", L"content_group", nullptr},      140, L, Editable},
    {Code::Subtitle,              "Subtitle",                 nullptr, nullptr,           {0, L"st", L"subtitle", nullptr},           140, L, Editable},
    {Code::Band,                  "Band",                     nullptr, nullptr,           {0, nullptr, L"band", nullptr},             140, L, Editable},
    {Code::Conductor,             "Conductor",                nullptr, nullptr,           {0, nullptr, L"conductor", nullptr},        140, L, Editable},
    {Code::RemixedBy,             "Remixed by",               nullptr, nullptr,           {0, L"rb", L"remixed_by", nullptr},         140, L, Editable},
    {Code::OriginalArtist,        "Original artist",          nullptr, nullptr,           {0, L"oa", L"orig_artist", nullptr},        140, L, Editable},
    {Code::Composer,              "Composer",                 nullptr, nullptr,           {0, L"co", L"composer", nullptr},           140, L, Editable},
    {Code::OriginalAlbum,         "Original album",           nullptr, nullptr,           {0, L"ol", L"orig_album", L"oalb"},         140, L, Editable},
    {Code::OriginalYear,          "Original year",            nullptr, nullptr,           {0, L"oy", L"orig_year", nullptr},          140, R, Editable},
    {Code::OriginalWriter,        "Original writer",          nullptr, nullptr,           {0, L"ow", L"orig_writer", nullptr},        140, L, Editable},
    {Code::EncodedBy,             "Encoded by",               nullptr, nullptr,           {0, L"eb", L"encoded_by", nullptr},         140, L, Editable},
    {Code::Publisher,             "Publisher",                nullptr, nullptr,           {0, nullptr, L"publisher", nullptr},        140, L, Editable},
    {Code::Copyright,             "Copyright",                nullptr, nullptr,           {0, nullptr, L"copyright", nullptr},        140, L, Editable},
    {Code::FileOwner,             "File owner",               nullptr, nullptr,           {0, nullptr, L"file_owner", nullptr},       140, L, Editable},
    {Code::AudioFileWebPage,      "Audio file web page",      nullptr, "Audio file",      {0, nullptr, L"web_file", nullptr},         140, L, Editable},
    {Code::ArtistWebPage,         "Artist web page",          nullptr, "Artist",          {0, nullptr, L"web_artist", nullptr},       140, L, Editable},
    {Code::AudioSourceWebPage,    "Audio source web page",    nullptr, "Audio source",    {0, nullptr, L"web_source", nullptr},       140, L, Editable},
    {Code::CommercialInfoWebPage, "Commercial info web page", nullptr, "Commercial info", {0, nullptr, L"web_com", nullptr},          140, L, Editable},
    {Code::CopyrightInfoWebPage,  "Copyright info web page",  nullptr, "Copyright info",  {0, nullptr, L"web_copyright", nullptr},    140, L, Editable},
    {Code::PublisherWebPage,      "Publisher web page",       nullptr, "Publisher",       {0, nullptr, L"web_publisher", nullptr},    140, L, Editable},
    {Code::PaymentWebPage,        "Payment web page",         nullptr, "Payment",         {0, nullptr, L"web_payment", nullptr},      140, L, Editable},
    // The extra frames live beside the field array; only the unique file
    // identifier is ever shown (in the album look-up).
    {Code::Wxxx,                  "",                         nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             0, L, Editable},
    {Code::Txxx,                  "",                         nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             0, L, Editable},
    {Code::Ufid,                  "",                         "Unique id", nullptr,       {0, nullptr, nullptr, nullptr},             0, L, Editable},
    {Code::Mcdi,                  "",                         nullptr, nullptr,           {0, nullptr, nullptr, nullptr},             0, L, Editable},
};
// clang-format on

namespace {

// Walks every row and returns false at the first one whose code differs from its index. Because it
// is constexpr, it runs at compile time through the static_assert below, so a row that is
// inserted, removed or swapped stops the build instead of shifting every later lookup.
constexpr bool inCodeOrder()
{
    // Example: if the Title row were moved ahead of Duration, index 2 would hold Title's code 7,
    // the comparison would fail there and the assertion would fire.
    for (int i = 0; i < FieldInfoCount; ++i)
        if (FieldInfos[i].code != i)
            return false;
    // Reached only when each of the FieldInfoCount rows carries its own index as its code.
    return true;
}

// The tables are indexed by code.
static_assert(inCodeOrder(), "FieldInfos must hold one row per code, in code order");

} // namespace

// Returns a reference into the static table, so the row lives as long as the program; valid codes
// run from 0 up to FieldInfoCount minus one.
const FieldInfo& fieldInfo(int code)
{
    // Debug builds report the bad code here. The check below repeats the same bounds so that the
    // function still returns a row from the table when assertions are compiled out or ignored.
    wxASSERT_MSG(code >= 0 && code < FieldInfoCount, "code >= 0 && code < FieldInfoCount");
    // Both fieldInfo(-1) and fieldInfo(FieldInfoCount) take this fallback. The Wxxx row has an
    // empty name, no caption, no pattern keys and width 0, so whatever is read from it is empty or
    // zero rather than memory outside the array.
    if (code < 0 || code >= FieldInfoCount)
        return FieldInfos[MP3FieldCode::Wxxx];
    // Direct indexing is correct only because of the code-order assertion above.
    return FieldInfos[code];
}
