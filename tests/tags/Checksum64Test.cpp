#include "tags/Checksum64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> pattern(std::size_t n, unsigned mul, unsigned add)
{
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * mul + add) & 0xFF);
    return bytes;
}

// Values printed by `xxhsum -H1` for the same bytes: the side files of a save
// must be read by any later build, so the sum must not drift.
TEST(Checksum64Test, AgreesWithXxh64WhateverPiecesTheBytesComeIn)
{
    struct Case {
        std::vector<unsigned char> bytes;
        std::uint64_t sum;
    };
    const std::vector<Case> cases = {
        {{}, 0xef46db3751d8e999ULL},
        {{'a', 'b', 'c'}, 0x44bc2cf5ad770999ULL},
        {pattern(100, 7, 3), 0xa61f8d4c170fe531ULL},
        {pattern(4099, 31, 11), 0x6f6c20440a838386ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Checksum64::Of(c.bytes.data(), c.bytes.size()), c.sum) << c.bytes.size() << " bytes at once";
        for (const std::size_t piece : {1u, 5u, 31u, 32u, 33u, 1000u}) {
            Checksum64 sum;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                sum.add(c.bytes.data() + at, std::min(piece, c.bytes.size() - at));
            EXPECT_EQ(sum.value(), c.sum) << c.bytes.size() << " bytes in pieces of " << piece;
        }
    }
}

} // namespace
