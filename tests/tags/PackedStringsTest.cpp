// The packed snapshot of a tag's fields: every text comes back as it was, and
// two lists compare equal exactly when their texts do.
#include "tags/PackedStrings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each call returns a fresh copy, so tests can change one list without affecting the next.
std::vector<wxString> texts()
{
    return {
        wxString(),
        "ASCII title",
        wxString::FromUTF8("Żółć — 東京"),
        wxString(std::wstring(L"a\0b", 3)),                   // a zero inside
        wxString(std::wstring{wchar_t(0x1F3B5), L'x'}),        // beyond the BMP
        wxString(std::wstring{wchar_t(0xD800), wchar_t(0x7FFFFFFF), wchar_t(-1)}), // no characters at all
        wxString(300, 'z'),                                    // a length of two bytes
    };
}

PackedStrings pack(const std::vector<wxString>& list)
{
    PackedStrings packed;
    for (const wxString& text : list)
        packed.append(text);
    return packed;
}

} // namespace

TEST(PackedStringsTest, EveryTextComesBackAndCostsWhatTheListWould)
{
    const std::vector<wxString> list = texts();
    const PackedStrings packed = pack(list);
    ASSERT_EQ(packed.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packed.at(i), list[i]);
    }
    // The packed form must report the same memory figure as the plain list of the same texts.
    EXPECT_EQ(packed.memSize(), ArrayStringMemSize(list));
}

TEST(PackedStringsTest, ReplacingATextKeepsTheOthers)
{
    // Every position is replaced with every sample text, including its own, and the result is
    // compared against a list packed from scratch with that one change.
    for (std::size_t i = 0; i < texts().size(); ++i) {
        for (const wxString& replacement : texts()) {
            std::vector<wxString> list = texts();
            PackedStrings packed = pack(list);
            packed.set(i, replacement);
            list[i] = replacement;
            EXPECT_TRUE(packed == pack(list)) << i;
            for (std::size_t j = 0; j < list.size(); ++j)
                EXPECT_EQ(packed.at(j), list[j]) << i << " " << j;
        }
    }
}

TEST(PackedStringsTest, EqualExactlyWhenTheTextsAre)
{
    struct Case {
        const char* name;
        std::vector<wxString> a, b;
        bool equal;
    };
    // "ab","c" and "a","bc" hold the same characters in total, so they are unequal only because
    // the boundary between texts moved. Likewise an extra empty text must count as a difference
    // even though it adds no characters.
    const Case cases[] = {
        {"same texts", {"a", "bc"}, {"a", "bc"}, true},
        {"text moved across the border", {"ab", "c"}, {"a", "bc"}, false},
        {"one more empty text", {"a"}, {"a", ""}, false},
        {"both empty", {}, {}, true},
        {"case", {"Title"}, {"title"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pack(c.a) == pack(c.b), c.equal);
        EXPECT_EQ(pack(c.a) != pack(c.b), !c.equal);
    }
}
