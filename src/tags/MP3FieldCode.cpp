/*
 * Builds the 44 field names once from FieldInfos. name() maps a field code to its name and gives
 * an empty string for a code outside that range.
 */
#include "tags/MP3FieldCode.h"

#include "tags/FieldInfo.h"

#include <wx/debug.h>

#include <utility>

namespace {

template <std::size_t... Code> std::array<wxString, sizeof...(Code)> namesOf(std::index_sequence<Code...>)
{
    // The pack expands to one wxString for each of FieldInfos[0] through FieldInfos[43].
    return {wxString(FieldInfos[Code].name)...};
}

} // namespace

const std::array<wxString, 44> MP3FieldCodeName = namesOf(std::make_index_sequence<44>());

wxString MP3FieldCode::name() const
{
    wxASSERT_MSG(m_code >= 0 && m_code < int(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])),
                 "m_code >=0 && m_code < (sizeof(MP3FieldCodeName)/sizeof(MP3FieldCodeName[0]))");
    if (m_code < 0 || m_code >= int(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])))
        return wxString();
    return MP3FieldCodeName[m_code];
}
