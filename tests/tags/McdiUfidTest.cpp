/*
 * Tests Mcdi, which turns either a UTF-16LE text form or a binary table of contents into a list of
 * track offsets, and Ufid, which holds an identifier as bytes. The helpers build both Mcdi body
 * forms in memory. The tests check that equal offsets compare equal whichever form they came from,
 * that malformed or oversized bodies give an empty Mcdi, and what memSize reports.
 */
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Mcdi.h"
#include "tags/Ufid.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

using namespace id3test;

namespace {

// Encodes the text as UTF-16LE bytes, the text form of an Mcdi body.
Bytes utf16(const wxString& text)
{
    const std::string s = Id3TagDataOutputStream::encodeUtf16LE(text);
    return Bytes(s.begin(), s.end());
}

Mcdi mcdiOf(const Bytes& body)
{
    return Mcdi(std::uint32_t(body.size()), body.data());
}

// A drive's table of contents: header, one descriptor per track, lead-out.
Bytes toc(unsigned first, const std::vector<std::uint32_t>& lbas, std::uint32_t leadOut, bool withLeadOut = true)
{
    // The header holds a length placeholder, then the first and last track numbers. For first 1
    // and two LBAs, last is 2.
    const unsigned last = first + unsigned(lbas.size()) - 1;
    Bytes out = {0, 0, std::uint8_t(first), std::uint8_t(last)};
    auto descriptor = [&out](unsigned track, std::uint32_t lba) {
        // Each descriptor takes 8 bytes: 4 bytes of flags and track number, then the LBA
        // big-endian.
        out.insert(out.end(), {0, 0x14, std::uint8_t(track), 0});
        const Bytes addr = fixture::be32(lba);
        out.insert(out.end(), addr.begin(), addr.end());
    };
    for (std::size_t i = 0; i < lbas.size(); ++i)
        descriptor(first + unsigned(i), lbas[i]);
    if (withLeadOut)
        descriptor(0xAA, leadOut);
    // The length field counts everything after the first two bytes. Two tracks plus a lead-out
    // give 4 + 3 * 8 = 28 bytes, so out[1] is 26.
    out[1] = std::uint8_t(out.size() - 2);
    return out;
}

TEST(Mcdi, TextForm)
{
    struct Row {
        const char* name;
        wxString text;
        std::vector<std::uint32_t> values; // empty: refused
    };
    // Parts are the hex track count followed by count + 1 hex offsets. "2+96+3A5F+7A12" has 2 + 2
    // = 4 parts and gives 0x96 = 150, 0x3A5F = 14943 and 0x7A12 = 31250. A count of 3 with only
    // four parts is therefore refused.
    const Row rows[] = {
        {"two tracks", "2+96+3A5F+7A12", {150, 14943, 31250}},
        {"lower-case hex", "1+96+7a12", {150, 31250}},
        {"terminated", wxString("1+96+7A12") + wxUniChar(0), {150, 31250}},
        {"track count needs five parts", "3+96+3A5F+7A12", {}},
        {"two parts are not enough", "0+96", {}},
        {"not hex", "2+96+3G5F+7A12", {}},
        {"empty part", "2+96++7A12", {}},
        {"escaped plus does not split", "2+96\\+3A5F+7A12", {}},
        {"count not hex", "x+96+7A12", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mcdiOf(utf16(row.text)).values(), row.values);
    }
}

TEST(Mcdi, BinaryTableOfContents)
{
    // Binary LBAs come out with 150 added. LBAs 0 and 14793 with lead-out 31100 give 150, 14943
    // and 31250, the same values as the text row.
    EXPECT_EQ(mcdiOf(toc(1, {0, 14793}, 31100)).values(), (std::vector<std::uint32_t>{150, 14943, 31250}));
    EXPECT_EQ(mcdiOf(toc(3, {0}, 100)).values(), (std::vector<std::uint32_t>{150, 250}));

    struct Row {
        const char* name;
        Bytes body;
    };
    Bytes wrongTrack = toc(1, {0, 100}, 200);
    // Offset 4 + 8 + 2 is the track byte of the second descriptor, which is changed from 2 to 5.
    wrongTrack[4 + 8 + 2] = 5;
    // 0xFFFFFFF0 plus the 150 added to every address no longer fits in 32 bits.
    Bytes huge = toc(1, {0}, 0xFFFFFFF0);
    const Row refused[] = {
        {"no lead-out", toc(1, {0, 100}, 0, false)},
        {"track numbers out of order", wrongTrack},
        {"address overflows", huge},
        {"shorter than one track and the lead-out", Bytes(19, 0)},
        {"first track 0", toc(0, {0}, 100)},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(mcdiOf(row.body).empty());
    }
}

TEST(Mcdi, LimitsEqualityAndMemory)
{
    Bytes body = toc(1, {0}, 100);
    // The body is one byte past MaxBodySize; the extra zero bytes do not matter, because size
    // alone is enough to refuse it.
    body.resize(Mcdi::MaxBodySize + 1);
    EXPECT_TRUE(mcdiOf(body).empty());
    EXPECT_TRUE(Mcdi(0, body.data()).empty());
    EXPECT_TRUE(Mcdi(10, nullptr).empty());

    // 99 tracks fill the largest body.
    std::vector<std::uint32_t> lbas;
    for (std::uint32_t i = 0; i < 99; ++i)
        lbas.push_back(i * 1000);
    // 99 tracks plus the lead-out give 4 + 100 * 8 = 804 bytes, which the ASSERT ties to
    // MaxBodySize. The 100 values are one per descriptor.
    const Bytes full = toc(1, lbas, 99000);
    ASSERT_EQ(full.size(), Mcdi::MaxBodySize);
    EXPECT_EQ(mcdiOf(full).values().size(), 100u);

    EXPECT_EQ(mcdiOf(utf16("2+96+3A5F+7A12")), mcdiOf(toc(1, {0, 14793}, 31100)));
    EXPECT_NE(mcdiOf(utf16("1+96+7A12")), mcdiOf(toc(1, {0, 14793}, 31100)));

    std::vector<std::uint32_t> twelve(12, 0);
    // With twelve tracks the offsets occupy 80 bytes, and after clear() the figure drops to 28.
    EXPECT_EQ(mcdiOf(toc(1, twelve, 100)).memSize(), 80);
    Mcdi m = mcdiOf(toc(1, twelve, 100));
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.memSize(), 28);
}

TEST(Ufid, TextBytesEqualityAndMemory)
{
    // The character é cannot be kept as one byte and comes out as '_', so the four characters give
    // the four bytes "ab_c".
    const Ufid fromText(wxString(L"ab\u00E9c"));
    EXPECT_EQ(fromText.count(), 4);
    EXPECT_EQ(fromText.bytes(), B("ab_c"));
    EXPECT_EQ(fromText.memSize(), 16);

    const Bytes raw = B("\0\x01\xFF");
    const Ufid fromBytes(raw.data(), raw.size());
    EXPECT_EQ(fromBytes.count(), 3);
    EXPECT_EQ(fromBytes.bytes(), raw);
    EXPECT_EQ(fromBytes, Ufid(raw.data(), raw.size()));
    EXPECT_NE(fromBytes, fromText);

    const Ufid empty{wxString()};
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    // A null pointer with a non-zero length yields the same empty Ufid as an empty text.
    EXPECT_EQ(empty, Ufid(nullptr, 5));
    EXPECT_EQ(empty.memSize(), 12);
}

} // namespace
