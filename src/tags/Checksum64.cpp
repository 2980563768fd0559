/*
 * Wraps 64-bit xxHash with seed 0: an incremental state that add() feeds and value() reads at any
 * point, plus Of() for a single buffer.
 */
#include "tags/Checksum64.h"

Checksum64::Checksum64()
{
    XXH64_reset(&m_state, 0);
}

void Checksum64::add(const void* data, std::size_t n)
{
    if (n > 0)
        XXH64_update(&m_state, data, n);
}

std::uint64_t Checksum64::value() const
{
    return XXH64_digest(&m_state);
}

std::uint64_t Checksum64::Of(const void* data, std::size_t n)
{
    return XXH64(data, n, 0);
}
