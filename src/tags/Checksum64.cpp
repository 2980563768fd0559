#include "tags/Checksum64.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint64_t P1 = 0x9E3779B185EBCA87ULL;
const std::uint64_t P2 = 0xC2B2AE3D27D4EB4FULL;
const std::uint64_t P3 = 0x165667B19E3779F9ULL;
const std::uint64_t P4 = 0x85EBCA77C2B2AE63ULL;
const std::uint64_t P5 = 0x27D4EB2F165667C5ULL;

std::uint64_t rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// Little endian whatever the machine.
std::uint64_t read64(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
#else
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
#endif
}

std::uint32_t read32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t input)
{
    return rotl(lane + input * P2, 31) * P1;
}

std::uint64_t merge(std::uint64_t h, std::uint64_t lane)
{
    return (h ^ round(0, lane)) * P1 + P4;
}

void stripe(std::uint64_t (&lanes)[4], const unsigned char* p)
{
    lanes[0] = round(lanes[0], read64(p));
    lanes[1] = round(lanes[1], read64(p + 8));
    lanes[2] = round(lanes[2], read64(p + 16));
    lanes[3] = round(lanes[3], read64(p + 24));
}

} // namespace

void Checksum64::add(const void* data, std::size_t n)
{
    if (n == 0)
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    m_total += n;
    if (m_pendingSize > 0) {
        const std::size_t take = std::min(n, sizeof m_pending - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, p, take);
        m_pendingSize += take;
        p += take;
        n -= take;
        if (m_pendingSize < sizeof m_pending)
            return;
        stripe(m_lanes, m_pending);
        m_pendingSize = 0;
    }
    // The lanes in registers while the bulk goes through.
    std::uint64_t lanes[4] = {m_lanes[0], m_lanes[1], m_lanes[2], m_lanes[3]};
    for (; n >= 32; p += 32, n -= 32)
        stripe(lanes, p);
    std::copy(lanes, lanes + 4, m_lanes);
    std::memcpy(m_pending, p, n);
    m_pendingSize = n;
}

std::uint64_t Checksum64::value() const
{
    std::uint64_t h;
    if (m_total >= 32) {
        h = rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            h = merge(h, lane);
    } else {
        h = P5;
    }
    h += m_total;
    const unsigned char* p = m_pending;
    std::size_t n = m_pendingSize;
    for (; n >= 8; p += 8, n -= 8)
        h = rotl(h ^ round(0, read64(p)), 27) * P1 + P4;
    if (n >= 4) {
        h = rotl(h ^ (std::uint64_t(read32(p)) * P1), 23) * P2 + P3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n)
        h = rotl(h ^ (*p * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}
