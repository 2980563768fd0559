#pragma once

#include "core/MemorySize.h"

#include <cstdint>
#include <vector>

// The table of contents of the CD a file was ripped from (MCDI frame): the
// start of each track and the lead-out, in CD frames (1/75 s) counted from the
// disc's start plus the 150 frames of the first pause, as disc identifiers use
// them. Empty when the file has none or its frame could not be decoded.
class Mcdi : public MemorySize {
public:
    // An MCDI body holds at most 99 tracks and the lead-out: 4 + 100 x 8 bytes.
    static constexpr std::uint32_t MaxBodySize = 804;

    Mcdi() = default;
    // Decodes an MCDI frame body: the text form ("t+start1+...+leadout", hex,
    // UTF-16LE), else the binary table of contents. Nothing is decoded from
    // absent bytes, an empty body or one above MaxBodySize.
    Mcdi(std::uint32_t n, const std::uint8_t* bytes);

    const std::vector<std::uint32_t>& values() const { return m_values; }
    bool empty() const { return m_values.empty(); }
    void clear() { m_values.clear(); }

    bool operator==(const Mcdi& other) const { return m_values == other.m_values; }
    bool operator!=(const Mcdi& other) const { return !(*this == other); }

    MemSize memSize() const override;

private:
    bool parseText(std::uint32_t n, const std::uint8_t* bytes);
    bool parseBinary(std::uint32_t n, const std::uint8_t* bytes);

    std::vector<std::uint32_t> m_values;
};
