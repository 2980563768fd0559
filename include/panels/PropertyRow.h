#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

// One row of a property grid's field list: the caption (also the property's
// name, so captions are unique within a list), the field code and whether the
// value can be edited. A row whose code is CategoryCode starts a group.
struct PropertyRow {
    // The "no field" code: the rows that only start a group.
    static constexpr int CategoryCode = MP3FieldCode::None;

    wxString caption;
    int code;
    bool readOnly;
};

// The groups of fields that the Editor page and the tag views show alike.
inline constexpr int TagFields[] = {
    MP3FieldCode::Title, MP3FieldCode::Artist, MP3FieldCode::Album,   MP3FieldCode::Year,
    MP3FieldCode::Genre, MP3FieldCode::Track,  MP3FieldCode::Comment,
};
inline constexpr int FileParameterFields[] = {
    MP3FieldCode::Duration, MP3FieldCode::Bitrate, MP3FieldCode::Mode, MP3FieldCode::Frequency, MP3FieldCode::FileSize,
};
inline constexpr int AdditionalFields[] = {
    MP3FieldCode::OriginalFilename, MP3FieldCode::Bpm,            MP3FieldCode::PlayCounter,
    MP3FieldCode::Rating,           MP3FieldCode::ContentGroup,   MP3FieldCode::Subtitle,
    MP3FieldCode::Band,             MP3FieldCode::Conductor,      MP3FieldCode::RemixedBy,
    MP3FieldCode::OriginalArtist,   MP3FieldCode::Composer,       MP3FieldCode::OriginalAlbum,
    MP3FieldCode::OriginalYear,     MP3FieldCode::Writer,         MP3FieldCode::OriginalWriter,
    MP3FieldCode::EncodedBy,        MP3FieldCode::Publisher,      MP3FieldCode::Copyright,
    MP3FieldCode::FileOwner,
};
inline constexpr int WebPageFields[] = {
    MP3FieldCode::AudioFileWebPage,      MP3FieldCode::ArtistWebPage,        MP3FieldCode::AudioSourceWebPage,
    MP3FieldCode::CommercialInfoWebPage, MP3FieldCode::CopyrightInfoWebPage, MP3FieldCode::PublisherWebPage,
    MP3FieldCode::PaymentWebPage,
};

// A piece of a field list: a group's heading, one field or a run of fields.
class FieldListItem {
public:
    FieldListItem(const char* heading) : m_heading(heading) {}
    template <std::size_t Size> FieldListItem(const int (&codes)[Size]) : m_codes(codes, codes + Size) {}
    static FieldListItem field(int code) { return FieldListItem(std::vector<int>{code}); }

    // Appends the item's rows to rows.
    void appendTo(std::vector<PropertyRow>& rows) const;

private:
    explicit FieldListItem(std::vector<int> codes) : m_codes(std::move(codes)) {}

    const char* m_heading = nullptr;
    std::vector<int> m_codes;
};

// The rows of a field list: a category row for each heading (read-only), and
// for each field its caption (a web page's short one) and its read-only flag
// from the field table. A caption met a second time gets a trailing space
// ("Artist " for the artist's web page): the property names stay unique, and
// the settings name the row so.
std::vector<PropertyRow> fieldRows(std::initializer_list<FieldListItem> items);

// A field list of a fixed length, as an array of rows; the list must have
// Size rows.
template <std::size_t Size> struct PropertyRows {
    PropertyRow rows[Size];
};

template <std::size_t Size> PropertyRows<Size> fixedFieldRows(std::initializer_list<FieldListItem> items)
{
    const std::vector<PropertyRow> rows = fieldRows(items);
    wxASSERT_MSG(rows.size() == Size, "rows.size() == Size");
    PropertyRows<Size> fixed{};
    for (std::size_t i = 0; i < Size && i < rows.size(); ++i)
        fixed.rows[i] = rows[i];
    return fixed;
}
