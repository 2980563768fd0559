#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// Estimates are fixed formulas, not heap measurements. They are 64-bit: the undo
// history adds up the estimates of thousands of files and must not wrap.
using MemSize = std::int64_t;

// Reported by every object the undo history may keep alive (commands, file
// states, files, tags, pictures, lyrics, task records).
class MemorySize {
public:
    virtual ~MemorySize() = default;
    virtual MemSize memSize() const = 0;
};

// 36 per string plus 8 per character.
// One text of length characters in a list of texts.
inline MemSize ListedStringMemSize(std::size_t length)
{
    return 36 + MemSize(length) * 8;
}
MemSize ArrayStringMemSize(const wxArrayString& arr);
MemSize ArrayStringMemSize(const std::vector<wxString>& arr);

// Per entry: 4 per key character plus 8 per value character. Any map of
// wxString to wxString (std::map, wxStringToStringHashMap, ...).
template <class Map>
MemSize StringMapMemSize(const Map& map)
{
    MemSize size = 0;
    for (const auto& entry : map)
        size += MemSize(entry.first.length()) * 4 + MemSize(entry.second.length()) * 8;
    return size;
}
