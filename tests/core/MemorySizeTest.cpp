/*
 * Checks the memory estimates for string arrays and string maps by fixed expected byte counts,
 * including totals that must not wrap at 32 bits.
 */
#include "core/MemorySize.h"

#include <gtest/gtest.h>

#include <wx/hashmap.h>

#include <map>

TEST(MemorySize, ArrayStringMemSize)
{
    wxArrayString none;
    EXPECT_EQ(ArrayStringMemSize(none), 0);

    wxArrayString empties;
    empties.Add(wxString(), 3);
    // Three empty strings give 108, so each entry costs 36 with no characters; "abc" then gives 36
    // + 3 * 8 = 60.
    EXPECT_EQ(ArrayStringMemSize(empties), 108);

    wxArrayString abc;
    abc.Add("abc");
    EXPECT_EQ(ArrayStringMemSize(abc), 60);

    abc.Add(wxString::FromUTF8("\xC3\xA9t\xC3\xA9")); // characters, not bytes
    // The three characters of "été" count 8 each, though they take five UTF-8 bytes.
    EXPECT_EQ(ArrayStringMemSize(abc), 60 + 36 + 24);
}

TEST(MemorySize, StringMapMemSize)
{
    std::map<wxString, wxString> map;
    EXPECT_EQ(StringMapMemSize(map), 0);
    map["ab"] = "xyz";
    // These values fit 4 per key character and 8 per value character: 2 * 4 + 3 * 8 = 32.
    EXPECT_EQ(StringMapMemSize(map), 32);
    map[""] = "";
    EXPECT_EQ(StringMapMemSize(map), 32);
    map["k"] = "";
    EXPECT_EQ(StringMapMemSize(map), 36);

    wxStringToStringHashMap hash;
    hash["ab"] = "xyz";
    hash["c"] = "de";
    EXPECT_EQ(StringMapMemSize(hash), 32 + 4 + 16);
}

TEST(MemorySize, SumsDoNotWrapAt32Bits)
{
    // A long text in a few thousand estimates passes 2^31 long before memory runs out.
    wxArrayString big;
    big.Add(wxString('x', 1000000));
    const MemSize one = ArrayStringMemSize(big);
    EXPECT_EQ(one, 36 + 8000000);
    MemSize total = 0;
    for (int i = 0; i < 5000; ++i)
        total += one;
    EXPECT_EQ(total, MemSize(5000) * (36 + 8000000));
    // 5000 * 8000036 is about 4 * 10^10, so MemSize must hold more than a 32-bit int.
    EXPECT_GT(total, MemSize(INT32_MAX));
}
