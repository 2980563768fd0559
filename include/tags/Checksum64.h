#pragma once

// The state's layout, so that a sum lives in the object and costs no
// allocation: a side file sums many small sectors.
#ifndef XXH_STATIC_LINKING_ONLY
#define XXH_STATIC_LINKING_ONLY
#endif
#include <xxhash.h>

#include <cstddef>
#include <cstdint>

// A 64-bit checksum of a stream of bytes, fed in pieces of any size: XXH64
// (seed 0), the reference implementation. A side file of a save holds a few
// hundred kilobytes; a byte-at-a-time sum of them cost more than writing them.
// The function is fixed: side files written by any earlier build are checked
// with it.
class Checksum64 {
public:
    Checksum64();
    void add(const void* data, std::size_t n);
    // The sum of everything added so far; more may be added after.
    std::uint64_t value() const;

    static std::uint64_t Of(const void* data, std::size_t n);

private:
    XXH64_state_t m_state;
};
