#include "tags/LegacyConv.h"

#include <gtest/gtest.h>

#include <string>

TEST(LegacyConv, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char byte = char(b);
        wxString text = LegacyConv::decode(&byte, 1);
        ASSERT_EQ(text.length(), 1u);
        EXPECT_EQ(LegacyConv::encode(text), std::string(1, byte));
    }

    // The whole printable range as one text, through the wxMBConv interface as well.
    std::string all;
    for (int b = 0x20; b <= 0xFF; ++b)
        all += char(b);
    wxString text = LegacyConv::decode(all.data(), all.size());
    EXPECT_EQ(text.length(), all.size());
    EXPECT_EQ(LegacyConv::encode(text), all);
    wxString viaConv(all.data(), LegacyConv::Get(), all.size());
    EXPECT_EQ(viaConv, text);
    wxCharBuffer back = text.mb_str(LegacyConv::Get());
    EXPECT_EQ(std::string(back.data(), back.length()), all);
}

TEST(LegacyConv, DecodesWindows1252)
{
    const struct {
        unsigned char byte;
        wchar_t ch;
    } rows[] = {
        {0x41, L'A'},     {0x80, 0x20AC}, {0x8A, 0x0160}, {0x99, 0x2122}, {0x9F, 0x0178},
        {0xA0, 0x00A0},   {0xE9, 0x00E9}, {0xFF, 0x00FF},
        // Undefined in windows-1252: kept as the C1 control of the same value.
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.byte));
        EXPECT_EQ(LegacyConv::toUnicode(row.byte), row.ch);
        EXPECT_EQ(LegacyConv::fromUnicode(row.ch), char(row.byte));
    }
}

TEST(LegacyConv, CharacterWithoutByteEncodesAsQuestionMark)
{
    // U+0080 and U+0098 are C1 controls that windows-1252 has no byte for: the
    // bytes 0x80 and 0x98 are the euro sign and the small tilde.
    const wchar_t rows[] = {0x0100, 0x0416, 0x20AD, 0x4E2D, 0x0080, 0x0098, 0x1F600};
    for (wchar_t ch : rows) {
        SCOPED_TRACE(int(ch));
        EXPECT_EQ(LegacyConv::fromUnicode(ch), '?');
    }
    wxString mixed = wxString::FromUTF8("a\xD0\x96" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80");
    EXPECT_EQ(LegacyConv::encode(mixed), "a?b\x80" "c?");
}

TEST(LegacyConv, DecodeFieldStopsAtTheFirstZero)
{
    EXPECT_EQ(LegacyConv::decodeField("ab\0cd", 5), "ab");
    EXPECT_EQ(LegacyConv::decodeField("abcd", 4), "abcd");
    EXPECT_EQ(LegacyConv::decodeField("\0abc", 4), "");
    EXPECT_EQ(LegacyConv::decodeField("abcdef", 3), "abc") << "never reads past len";
    EXPECT_EQ(LegacyConv::decodeField("  a  \0", 6), "  a  ") << "spaces are part of the value";
}
