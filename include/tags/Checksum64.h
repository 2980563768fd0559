#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit checksum of a stream of bytes, fed in pieces of any size: XXH64
// (seed 0), which reads eight bytes at a time in four independent lanes. A
// side file of a save holds a few hundred kilobytes; a byte-at-a-time sum of
// them cost more than writing them.
class Checksum64 {
public:
    void add(const void* data, std::size_t n);
    // The sum of everything added so far; more may be added after.
    std::uint64_t value() const;

    static std::uint64_t Of(const void* data, std::size_t n)
    {
        Checksum64 sum;
        sum.add(data, n);
        return sum.value();
    }

private:
    std::uint64_t m_lanes[4] = {0x60EA27EEADC0B5D6ULL, 0xC2B2AE3D27D4EB4FULL, 0, 0x61C8864E7A143579ULL};
    unsigned char m_pending[32] = {};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_total = 0;
};
