/*
 * Tests the configuration helper that keeps sizes, integer lists and text lists in the global
 * wxConfigBase store. The fixture puts a settings file in a temporary folder behind
 * ScopedGlobalConfig and creates the helper singleton, destroying it after each test. Table-driven
 * cases fix the stored list format: integers, each followed by ';', are read either signed,
 * keeping what came before the first error, or unsigned, all or nothing. A text list is stored as
 * joined texts plus comma-separated character lengths, and its last piece is the current text. A
 * final test runs with no store and expects every read and write to fail.
 */
#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Copies the wx array into a std::vector so that EXPECT_EQ can compare and print it.
std::vector<int> toVector(const wxArrayInt& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// Builds a wxArrayString from UTF-8 literals.
wxArrayString strings(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.Add(wxString::FromUTF8(item));
    return out;
}

class ConfigExTest : public ::testing::Test {
protected:
    // m_dir is declared before m_config, so the temporary folder exists before its path is used
    // here; members are built in declaration order.
    ConfigExTest()
        : m_config(new SettingsConfig(m_dir.path("Mivolt.conf")))
    {
        ConfigEx::Create();
    }
    ~ConfigExTest() override { ConfigEx::Destroy(); }

    wxConfigBase* config() const { return m_config.get(); }

    fixture::TempDir m_dir;
    ScopedGlobalConfig m_config;
};

TEST_F(ConfigExTest, SizeRoundTripsAndNeedsBothHalves)
{
    // The size is kept as x and y entries under the key, and a negative height round-trips
    // unchanged; a null target only checks that both can be read.
    ASSERT_TRUE(ConfigEx::Get()->writeSize("/Dlg/size", wxSize(640, -3)));
    wxSize size;
    ASSERT_TRUE(ConfigEx::Get()->readSize("/Dlg/size", &size));
    EXPECT_EQ(size, wxSize(640, -3));
    long x = 0;
    EXPECT_TRUE(config()->Read("/Dlg/size/x", &x));
    EXPECT_EQ(x, 640);
    EXPECT_TRUE(ConfigEx::Get()->readSize("/Dlg/size", nullptr));

    // With only x present the read fails and leaves the target as it was.
    config()->Write("/Half/size/x", 10L);
    size = wxSize(1, 2);
    EXPECT_FALSE(ConfigEx::Get()->readSize("/Half/size", &size));
    EXPECT_EQ(size, wxSize(1, 2));
    EXPECT_FALSE(ConfigEx::Get()->readSize("/Missing/size", nullptr));

    // A y that is not a number fails in the same way.
    config()->Write("/Bad/size/x", 10L);
    config()->Write("/Bad/size/y", "tall");
    EXPECT_FALSE(ConfigEx::Get()->readSize("/Bad/size", &size));
    EXPECT_EQ(size, wxSize(1, 2));
}

TEST_F(ConfigExTest, ReadsIntegerListsAndAppendsOnlyWhatPrecedesAnError)
{
    struct Case {
        const char* name;
        const char* stored;
        size_t maxCount;
        bool ok;
        std::vector<int> list; // after 99 that the list held before
    };
    // A signed read appends numbers in turn and stops with false at the first bad token: "5;x;"
    // appends 5 and then fails on x, leaving {99, 5}. A list longer than maxCount fails before
    // anything is appended; with maxCount 0 every length shown is accepted.
    const Case cases[] = {
        {"two numbers", "5;7;", 0, true, {99, 5, 7}},
        {"empty text", "", 0, true, {99}},
        {"no trailing separator", "5;7", 0, true, {99, 5, 7}},
        {"negative", "-4;0;", 0, true, {99, -4, 0}},
        {"32-bit limits", "-2147483648;2147483647;", 0, true, {99, INT_MIN, INT_MAX}},
        {"empty token", "5;;7;", 0, false, {99, 5}},
        {"not a number", "5;x;", 0, false, {99, 5}},
        {"trailing garbage", "5;7z;", 0, false, {99, 5}},
        {"lone separator", ";", 0, false, {99}},
        {"beyond 32 bits", "1;2147483648;", 0, false, {99, 1}},
        {"more than the maximum", "1;2;3;", 2, false, {99}},
        {"exactly the maximum", "1;2;", 2, true, {99, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config()->Write("/Cols/list", wxString(c.stored));
        wxArrayInt list;
        list.Add(99);
        EXPECT_EQ(ConfigEx::Get()->readIntList("/Cols/list", &list, c.maxCount), c.ok);
        EXPECT_EQ(toVector(list), c.list);
        // Reading into a null list must give the same verdict.
        EXPECT_EQ(ConfigEx::Get()->readIntList("/Cols/list", nullptr, c.maxCount), c.ok);
    }

    wxArrayInt list;
    // A missing key fails and appends nothing.
    EXPECT_FALSE(ConfigEx::Get()->readIntList("/Cols/missing", &list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ConfigExTest, ReadsUnsignedListsAllOrNothing)
{
    struct Case {
        const char* name;
        const char* stored;
        size_t maxCount;
        bool ok;
        std::vector<int> list; // after 99 that the list held before
    };
    // An unsigned read appends nothing unless every token is plain digits within 31 bits, so a
    // sign, a space, an empty token or 2147483648 fails the whole list.
    const Case cases[] = {
        {"two numbers", "5;7;", 0, true, {99, 5, 7}},
        {"empty text", "", 0, true, {99}},
        {"no trailing separator", "0;7", 0, true, {99, 0, 7}},
        {"largest", "2147483647;", 0, true, {99, INT_MAX}},
        {"exactly the maximum", "1;2;", 2, true, {99, 1, 2}},
        {"negative number", "5;-1;", 0, false, {99}},
        {"minus zero", "-0;", 0, false, {99}},
        {"plus sign", "+5;", 0, false, {99}},
        {"empty token", "5;;7;", 0, false, {99}},
        {"space", "5; 7;", 0, false, {99}},
        {"not a number", "5;x;", 0, false, {99}},
        {"beyond 31 bits", "2147483648;", 0, false, {99}},
        {"more than the maximum", "1;2;3;", 2, false, {99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config()->Write("/Cols/ulist", wxString(c.stored));
        wxArrayInt list;
        list.Add(99);
        EXPECT_EQ(ConfigEx::Get()->readUIntList("/Cols/ulist", &list, c.maxCount), c.ok);
        EXPECT_EQ(toVector(list), c.list);
    }

    wxArrayInt list;
    EXPECT_FALSE(ConfigEx::Get()->readUIntList("/Cols/absent", &list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ConfigExTest, WritesIntegerListsInTheStoredFormat)
{
    wxArrayInt list;
    for (int v : {3, 0, -12, INT_MIN})
        list.Add(v);
    // Every value, the last included, is followed by ';', and INT_MIN is written in full.
    ASSERT_TRUE(ConfigEx::Get()->writeIntList("/Cols/widths", list));
    wxString text;
    ASSERT_TRUE(config()->Read("/Cols/widths", &text));
    EXPECT_EQ(text, "3;0;-12;-2147483648;");
    wxArrayInt back;
    ASSERT_TRUE(ConfigEx::Get()->readIntList("/Cols/widths", &back));
    EXPECT_EQ(toVector(back), toVector(list));

    // An empty list is stored as empty text and reads back as an empty list.
    ASSERT_TRUE(ConfigEx::Get()->writeIntList("/Cols/empty", wxArrayInt()));
    ASSERT_TRUE(config()->Read("/Cols/empty", &text));
    EXPECT_EQ(text, "");
    back.Clear();
    EXPECT_TRUE(ConfigEx::Get()->readIntList("/Cols/empty", &back));
    EXPECT_TRUE(back.empty());
}

TEST(ConfigExTextList, DecodesAllOrNothing)
{
    struct Case {
        const char* name;
        const char* texts;
        const char* lengths;
        bool ok;
        std::vector<const char*> entries;
        const char* current;
    };
    // Lengths count characters, not bytes. Each length cuts the next piece from the texts, and the
    // last piece becomes the current text. Only the first 16 lengths are read: with twenty 1s over
    // "a" to "t", pieces "a" to "o" are entries, "p" is current, and tokens past the 16th are
    // ignored even if bad. A bad token, or lengths summing past the texts, fails.
    const Case cases[] = {
        {"entry and empty current text", "abc", "3,0", true, {"abc"}, ""},
        {"only a current text", "abc", "3", true, {}, "abc"},
        {"characters after the last piece are ignored", "abcdef", "2,1", true, {"ab"}, "c"},
        {"first 16 of 20 lengths", "abcdefghijklmnopqrst", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1", true,
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}, "p"},
        {"bad tokens past the 16th are ignored", "abcdefghijklmnop",
         "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,x,99", true,
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}, "p"},
        {"lengths in characters", "\xC3\x84rger\xE6\x97\xA5\xE6\x9C\xAC", "5,2", true, {"\xC3\x84rger"},
         "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"lengths beyond the texts", "abc", "2,2", false, {}, ""},
        {"one length beyond the texts", "abc", "4", false, {}, ""},
        {"not a number", "abc", "1,x", false, {}, ""},
        {"negative length", "abc", "-1", false, {}, ""},
        {"empty token", "abc", "1,,1", false, {}, ""},
        {"no lengths", "abc", "", false, {}, ""},
        {"huge length", "abc", "18446744073709551615,1", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxArrayString entries = strings({"kept"});
        wxString current = "kept too";
        ASSERT_EQ(ConfigEx::decodeTextList(wxString::FromUTF8(c.texts), c.lengths, &entries, &current), c.ok);
        if (c.ok) {
            wxArrayString expected;
            for (const char* e : c.entries)
                expected.Add(wxString::FromUTF8(e));
            EXPECT_EQ(entries, expected);
            EXPECT_EQ(current, wxString::FromUTF8(c.current));
        } else {
            // On failure both outputs keep what they held before the call.
            EXPECT_EQ(entries, strings({"kept"}));
            EXPECT_EQ(current, "kept too");
        }
    }
}

TEST(ConfigExTextList, EncodesTextsAndLengthsWithTheCurrentTextLast)
{
    wxString texts, lengths;
    // Entries and current text are joined without separators; the lengths 6, 0, 4, 0 include a
    // final 0 for the empty current text, and the third entry counts as 4 characters.
    ConfigEx::encodeTextList(strings({"/music", "", "/a \xC3\xA9"}), "", &texts, &lengths);
    EXPECT_EQ(texts, wxString::FromUTF8("/music/a \xC3\xA9"));
    EXPECT_EQ(lengths, "6,0,4,0");

    // With no entries, only the current text's length is written.
    ConfigEx::encodeTextList(wxArrayString(), "x", &texts, &lengths);
    EXPECT_EQ(texts, "x");
    EXPECT_EQ(lengths, "1");
}

TEST_F(ConfigExTest, TextListSurvivesTheStoreFile)
{
    // Texts that a line-based file could bend: spaces at both ends, quotes,
    // backslashes, comment and assignment characters, a tab, non-ASCII text.
    const wxArrayString entries =
        strings({" /lead", "/trail ", "\"quoted\"", "C:\\dir", "#x=y;z", "a\tb", "\xE6\x97\xA5\xE6\x9C\xAC"});
    const wxString current = " $HOME ";
    ASSERT_TRUE(ConfigEx::Get()->writeTextList("/Folders/history/dirs", "/Folders/history/lens", entries, current));
    // Flushing and reopening the same file through a new store shows that spaces, quotes,
    // backslashes, tabs and the rest come back unchanged.
    ASSERT_TRUE(config()->Flush());

    // The swap replaces the global store for the rest of this test.
    ScopedGlobalConfig swap(new SettingsConfig(m_dir.path("Mivolt.conf")));
    wxArrayString readEntries;
    wxString readCurrent;
    ASSERT_TRUE(ConfigEx::Get()->readTextList("/Folders/history/dirs", "/Folders/history/lens", &readEntries,
                                              &readCurrent));
    EXPECT_EQ(readEntries, entries);
    EXPECT_EQ(readCurrent, current);
}

TEST_F(ConfigExTest, TextListNeedsBothValues)
{
    config()->Write("/H/dirs", "abc");
    wxArrayString entries = strings({"kept"});
    wxString current = "kept";
    // Without the lengths key the read fails and the entries stay as they were.
    EXPECT_FALSE(ConfigEx::Get()->readTextList("/H/dirs", "/H/lens", &entries, &current));
    EXPECT_EQ(entries, strings({"kept"}));
}

TEST_F(ConfigExTest, RegistryStringsAreAlwaysEmpty)
{
    // For any key this read returns an empty string.
    EXPECT_EQ(ConfigEx::Get()->readRegString(ConfigEx::ClassesRoot, "http\\shell\\open\\command", ""), "");
}

TEST(ConfigExWithoutStore, ReadsAndWritesFail)
{
    ConfigEx::Create();
    // The global store is cleared, so every helper call must fail.
    ScopedGlobalConfig none(nullptr);
    wxSize size(1, 2);
    wxArrayInt list;
    wxArrayString entries;
    wxString current;
    EXPECT_FALSE(ConfigEx::Get()->writeSize("/a", wxSize(3, 4)));
    EXPECT_FALSE(ConfigEx::Get()->readSize("/a", &size));
    EXPECT_FALSE(ConfigEx::Get()->writeIntList("/b", list));
    EXPECT_FALSE(ConfigEx::Get()->readIntList("/b", &list));
    EXPECT_FALSE(ConfigEx::Get()->writeTextList("/c", "/d", entries, current));
    EXPECT_FALSE(ConfigEx::Get()->readTextList("/c", "/d", &entries, &current));
    // The failed calls must not leave a store created as a side effect.
    EXPECT_EQ(wxConfigBase::Get(false), nullptr) << "no store is created on demand";
    ConfigEx::Destroy();
}

} // namespace
