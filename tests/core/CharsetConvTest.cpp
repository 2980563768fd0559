/*
 * Exercises CharsetConv, a wxMBConv used both through its own decode and encode and through
 * wxString's converting constructors. Decoding is lenient: each undecodable byte or cut-off
 * sequence becomes U+FFFD, and the rest of the text is still read. Encoding is strict: if the
 * charset cannot hold the text, encode returns false and leaves the output untouched, and
 * FromWChar reports wxCONV_FAILED. A converter built without a name maps every non-zero byte to
 * one character and back, writing "?" when encoding; an unknown name gives a converter that is not
 * OK.
 */
#include "core/CharsetConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

wxString W(const wchar_t* text)
{
    return wxString(text);
}

// charset is the name passed to the constructor; bytes may hold embedded NULs, as the UTF-16LE
// case does.
struct DecodeCase {
    const char* name;
    const char* charset;
    std::string bytes;
    wxString expected;
};

TEST(CharsetConv, DecodesBrokenInputLenientlyInsteadOfLosingTheValue)
{
    // The cases cover sequences cut at the end of the input, bad bytes in mid-text followed by
    // good ones, a byte the charset leaves undefined, and ISO-2022-JP, whose shift state must
    // survive the bad byte.
    const DecodeCase cases[] = {
        {"valid UTF-8", "UTF-8", "Caf\xC3\xA9", W(L"Caf\u00E9")},
        {"UTF-8 cut after the lead byte", "UTF-8", "Caf\xC3", W(L"Caf\uFFFD")},
        {"UTF-8 cut inside a 3-byte sequence", "UTF-8", "x\xE6\x97", W(L"x\uFFFD\uFFFD")},
        {"invalid UTF-8 byte in the middle", "UTF-8", "a\xFF" "b\xC3\xA9", W(L"a\uFFFDb\u00E9")},
        {"only invalid bytes", "UTF-8", "\xFF\xFE", W(L"\uFFFD\uFFFD")},
        {"Shift_JIS cut after a lead byte", "SHIFT_JIS", "\x82\xA0\x82", W(L"\u3042\uFFFD")},
        {"Windows-932 cut after a lead byte", "WINDOWS-932", "AB\x93\xFA\x96", W(L"AB\u65E5\uFFFD")},
        {"Windows-949 cut after a lead byte", "WINDOWS-949", "\xB0\xA1\xB0", W(L"\uAC00\uFFFD")},
        {"EUC-JP cut", "EUC-JP", "\xA4\xA2\xA4", W(L"\u3042\uFFFD")},
        {"ISO-2022-JP cut inside a character", "ISO-2022-JP", "\x1B$B\x24\x22\x24", W(L"\u3042\uFFFD")},
        {"ISO-2022-JP keeps its shift state across a bad byte", "ISO-2022-JP",
         "\x1B$B\x24\x22\xFF\x24\x24\x1B(Bz", W(L"\u3042\uFFFD\u3044z")},
        {"Big5 cut", "BIG5", "\xA4\xA4\xA4", W(L"\u4E2D\uFFFD")},
        {"GB2312 bad trail byte, text goes on", "GB2312", "\xD6\x30" "ab", W(L"\uFFFD0ab")},
        {"byte undefined in Windows-1252", "WINDOWS-1252", "a\x81\x80", W(L"a\uFFFD\u20AC")},
        {"UTF-16LE cut in a code unit", "UTF-16LE", std::string("a\0b", 3), W(L"a\uFFFD")},
        {"single-byte charset", "KOI8-R", "\xC1\xC2", W(L"\u0430\u0431")},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetConv conv(c.charset);
        // Asserted so that a charset which cannot be opened stops the case, instead of comparing
        // the output of a failed decode.
        ASSERT_TRUE(conv.IsOk());
        EXPECT_EQ(conv.decode(c.bytes), c.expected);
        // Callers that convert through wxString itself get the same text, not "".
        EXPECT_EQ(wxString(c.bytes.data(), conv, c.bytes.size()), c.expected);
    }
}

TEST(CharsetConv, NulTerminatedInputIsDecodedUpToTheTerminator)
{
    CharsetConv conv("UTF-8");
    // Without a length, wxString reads up to the first NUL; the trailing cut lead byte still
    // becomes one U+FFFD.
    EXPECT_EQ(wxString("ok\xC3", conv), W(L"ok\uFFFD"));
    EXPECT_EQ(wxString("\xC3\xA9t\xC3\xA9", conv), W(L"\u00E9t\u00E9"));
}

TEST(CharsetConv, EncodingRefusesTextTheCharsetCannotHold)
{
    struct Case {
        const char* name;
        const char* charset;
        wxString text;
        bool encodable;
        std::string bytes;
    };
    const Case cases[] = {
        {"Latin-1 text in Latin-1", "ISO-8859-1", W(L"Caf\u00E9"), true, "Caf\xE9"},
        {"Japanese in Latin-1", "ISO-8859-1", W(L"\u65E5\u672C"), false, ""},
        {"Cyrillic in Windows-1251", "WINDOWS-1251", W(L"\u041F\u0440"), true, "\xCF\xF0"},
        {"Japanese in Windows-1251", "WINDOWS-1251", W(L"a\u65E5"), false, ""},
        {"Japanese in Shift_JIS", "SHIFT_JIS", W(L"\u65E5\u672C"), true, "\x93\xFA\x96\x7B"},
        {"replacement character in KOI8-R", "KOI8-R", W(L"a\uFFFD"), false, ""},
        {"empty text", "KOI8-R", wxString(), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetConv conv(c.charset);
        ASSERT_TRUE(conv.IsOk());
        // Preset so the test can see that a refused encode leaves the output alone.
        std::string bytes = "untouched";
        ASSERT_EQ(conv.encode(c.text, &bytes), c.encodable);
        EXPECT_EQ(bytes, c.encodable ? c.bytes : std::string("untouched"));
        if (!c.encodable) {
            // A null destination asks wxMBConv only for the needed length; that query must fail
            // too, so encoding through wxString also sees the refusal.
            EXPECT_EQ(conv.FromWChar(nullptr, 0, c.text.wc_str(), c.text.length()), wxCONV_FAILED);
        }
    }
}

TEST(CharsetConv, EmptyNameIsTheByteTransparentLegacyCharset)
{
    CharsetConv conv;
    ASSERT_TRUE(conv.IsOk());
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    const wxString text = conv.decode(all);
    // Each byte decodes to exactly one character, and encoding must restore the exact bytes.
    ASSERT_EQ(text.length(), all.size());
    std::string back;
    ASSERT_TRUE(conv.encode(text, &back));
    EXPECT_EQ(back, all);

    // The legacy charset never refuses: what it has no byte for becomes "?".
    ASSERT_TRUE(conv.encode(W(L"a\u65E5"), &back));
    // back was overwritten, not appended to, so encode replaces the whole output.
    EXPECT_EQ(back, "a?");
}

TEST(CharsetConv, UnknownNameIsNotOk)
{
    CharsetConv conv("NO-SUCH-CHARSET-42");
    EXPECT_FALSE(conv.IsOk());
    std::string bytes;
    // A converter that is not OK also refuses to encode.
    EXPECT_FALSE(conv.encode("a", &bytes));
}

TEST(CharsetConv, CloneConvertsLikeTheOriginal)
{
    CharsetConv conv("SHIFT_JIS");
    // Clone returns a new converter that the caller owns; unique_ptr frees it.
    std::unique_ptr<wxMBConv> clone(conv.Clone());
    EXPECT_EQ(wxString("\x82\xA0\x82", *clone, 3), W(L"\u3042\uFFFD"));
}

} // namespace
