#pragma once

#include "core/MemorySize.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A list of texts in one byte string, for snapshots that are kept for every
// loaded file and only compared: a vector of wxString costs some fifty bytes a
// text before its characters, and four bytes a character. Each text is its
// length and its characters, every number as a variable-length integer (seven
// bits a byte), so that ASCII takes one byte a character and any wchar_t value
// comes back as it was. Two lists are equal exactly when their bytes are.
class PackedStrings {
public:
    void clear();
    void append(const wxString& text);
    std::size_t size() const { return m_count; }
    wxString at(std::size_t i) const;
    // Replaces text i (i < size()).
    void set(std::size_t i, const wxString& text);

    // What ArrayStringMemSize gives for the same texts in a vector.
    MemSize memSize() const;

    bool operator==(const PackedStrings& other) const { return m_count == other.m_count && m_bytes == other.m_bytes; }
    bool operator!=(const PackedStrings& other) const { return !(*this == other); }

private:
    // Where text i begins in the bytes.
    std::size_t offsetOf(std::size_t i) const;

    std::string m_bytes;
    std::size_t m_count = 0;
};
