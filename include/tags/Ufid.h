#pragma once

#include "core/MemorySize.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The identifier bytes of a unique file identifier (UFID frame); the owner that
// issued it is the key under which the tag view keeps it.
class Ufid : public MemorySize {
public:
    Ufid() = default;
    // One byte per character: its code below 128, else '_'.
    explicit Ufid(const wxString& text);
    Ufid(const std::uint8_t* bytes, std::size_t count);

    const std::uint8_t* data() const { return m_data.empty() ? nullptr : m_data.data(); }
    int count() const { return int(m_data.size()); }
    const std::vector<std::uint8_t>& bytes() const { return m_data; }

    bool operator==(const Ufid& other) const { return m_data == other.m_data; }
    bool operator!=(const Ufid& other) const { return !(*this == other); }

    MemSize memSize() const override;

private:
    std::vector<std::uint8_t> m_data;
};
