/*
 * Checks the shared text helpers: case changes that hold for letters outside ASCII under any
 * locale, space and underscore swaps, file name cutting, plain and regular-expression search and
 * replace, size, duration and date texts, the legacy-charset conversion and the keys made for
 * matching names. Cases are written as UTF-8 literals and go through u8 and utf8 on the way in and
 * out, so the expected texts compare as plain strings. LogCounter and AssertCapture check that
 * faulty input shows up as a result or a captured assert rather than as a log message.
 */
#include "core/Utilities.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup: results print by name in failures.
void PrintTo(RegExpResult result, std::ostream* os)
{
    // The names are indexed by the enum's value, so they must stay in its order.
    const char* names[] = {"NotFound", "Found", "Invalid"};
    *os << names[int(result)];
}

namespace {

wxString u8(const char* text)
{
    return wxString::FromUTF8(text);
}

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

struct TextCase {
    const char* input;
    const char* expected;
};

// Each case's input goes through func and the UTF-8 result is compared with expected; SCOPED_TRACE
// names the input when a case fails.
void checkTextCases(wxString (*func)(const wxString&), const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(utf8(func(u8(c.input))), c.expected);
    }
}

// Runs a test under another LC_CTYPE and puts the previous one back.
class ScopedCtype {
public:
    // The text setlocale returns can be overwritten by the next call, so it is copied into a
    // std::string before the locale is changed.
    explicit ScopedCtype(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        std::setlocale(LC_CTYPE, name);
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, m_previous.c_str()); }

private:
    std::string m_previous;
};

// Counts what reaches the framework's log while it lives.
class LogCounter : public wxLog {
public:
    // SetActiveTarget returns the target it replaces; the destructor puts it back, so logging
    // after the test goes where it went before.
    LogCounter() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogCounter() override { wxLog::SetActiveTarget(m_previous); }
    int count() const { return m_count; }

protected:
    // Every record counts, whatever its level or text.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_count; }

private:
    wxLog* m_previous;
    int m_count = 0;
};

TEST(UtilitiesTest, CapitalizeWordsStartsEveryWordAfterASeparator)
{
    // Words start after spaces, hyphens, parentheses, brackets, braces, quotes and underscores,
    // but not after an apostrophe, so "rock'n'roll" gets one capital; a word that starts with a
    // digit keeps its letters lowercase, as "1st".
    checkTextCases(CapitalizeWords, {
        {"hello WORLD", "Hello World"},
        {"rock'n'roll", "Rock'n'roll"},
        {"o'neil mc-donald (live)", "O'neil Mc-Donald (Live)"},
        {"[remix]{edit}\"quote\"", "[Remix]{Edit}\"Quote\""},
        {"under_score", "Under_Score"},
        {"two  spaces", "Two  Spaces"},
        {"1st place", "1st Place"},
        {"élan VITAL", "Élan Vital"},
        {"ÉCOLE_NORMALE", "École_Normale"},
        {"привет МИР", "Привет Мир"},
        {"ΚΑΛΗ ΜΕΡΑ", "Καλη Μερα"},
        // No single character is the upper case of "ß": it stays.
        {"straße STRASSE", "Straße Strasse"},
        {"", ""},
    });
}

TEST(UtilitiesTest, CapitalizeFirstKeepsLeadingSeparators)
{
    // Leading underscores, spaces and hyphens are passed over to reach the first letter, which is
    // raised while the rest is lowered; a leading "(" is not passed over, so "(live) VERSION" gets
    // no capital at all.
    checkTextCases(CapitalizeFirst, {
        {"__hello WORLD", "__Hello world"},
        {" - éTÉ MEURTRIER", " - Été meurtrier"},
        {"ПРИВЕТ Мир", "Привет мир"},
        {"(live) VERSION", "(live) version"},
        {"   ", "   "},
        {"", ""},
    });
}

TEST(UtilitiesTest, ChangeCaseByKind)
{
    const struct {
        int kind;
        const char* expected;
    } cases[] = {
        {CaseUpper, "ÉLAN VITAL ЁЖ"},
        {CaseLower, "élan vital ёж"},
        {CaseWords, "Élan Vital Ёж"},
        {CaseFirst, "Élan vital ёж"},
        {CaseUnchanged, "élan Vital ЁЖ"},
        {5, "élan Vital ЁЖ"},
        {-1, "élan Vital ЁЖ"},
    };
    // Kinds other than the five named ones, such as 5 or -1, leave the text as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(utf8(ChangeCase(u8("élan Vital ЁЖ"), c.kind)), c.expected);
    }
    EXPECT_EQ(utf8(ChangeCase(u8("GROẞ"), CaseLower)), "groß");
}

// The mappings must not depend on the locale the program was started under.
TEST(UtilitiesTest, CaseChangesWorkUnderTheCLocale)
{
    // Under the C locale the results for é, ё and ü must be the same as under any other locale.
    ScopedCtype c("C");
    EXPECT_EQ(utf8(ToUpperText(u8("été ёж"))), "ÉTÉ ЁЖ");
    EXPECT_EQ(utf8(ToLowerText(u8("ÉTÉ ЁЖ"))), "été ёж");
    EXPECT_EQ(utf8(CapitalizeWords(u8("über alles"))), "Über Alles");
    wxString value = u8("Éclair ÉCLAIR");
    // Matching without case finds both "Éclair" and "ÉCLAIR" for "éclair", and the call returns
    // true because it replaced something.
    EXPECT_TRUE(ReplaceValue(u8("éclair"), "x", value, true, false));
    EXPECT_EQ(value, "x x");
}

TEST(UtilitiesTest, SpacesAndUnderscores)
{
    // Whitespace here includes tabs, carriage returns and newlines, and a text of spaces only
    // becomes empty.
    checkTextCases(RemoveLeftSpaces, {{"  a b ", "a b "}, {"\t\n x", "x"}, {"", ""}, {"   ", ""}});
    checkTextCases(RemoveRightSpaces, {{"  a b ", "  a b"}, {"x \r\n", "x"}, {"é ", "é"}});
    // Each space becomes one underscore and back, so two spaces give two underscores: "a  b c"
    // becomes "a__b_c".
    checkTextCases(ReplaceSpaces, {{"a  b c", "a__b_c"}, {" ü ", "_ü_"}, {"a_b", "a_b"}});
    checkTextCases(ReplaceUnderscores, {{"a__b_c", "a  b c"}, {"_ü_", " ü "}});
    // Each space is its own underscore, so the round trip keeps the spacing.
    const wxString spaced = u8(" два  пробела ");
    EXPECT_EQ(ReplaceUnderscores(ReplaceSpaces(spaced)), spaced);
}

TEST(UtilitiesTest, FileNameHelpers)
{
    // Only a final ".mp3" in any letter case is taken off, and a name that is just ".mp3" becomes
    // empty.
    checkTextCases(StripMp3Extension, {
        {"Song.MP3", "Song"},
        {"Song.mp3", "Song"},
        {"Песня.Mp3", "Песня"},
        {"Song.mp3.txt", "Song.mp3.txt"},
        {".mp3", ""},
        {"mp3", "mp3"},
        {"Song.mp", "Song.mp"},
    });

    const struct {
        const char* name;
        int n;
        const char* expected;
    } cases[] = {
        {"Long Name.MP3", 8, "Long.mp3"},
        {"Long Name.MP3", 3, ".mp3"},
        {"Long Name.MP3", -5, ".mp3"},
        {"Short.MP3", 20, "Short.mp3"},
        {"Ünïcödé.mp3", 7, "Ünï.mp3"},
        {"no extension", 2, "no"},
        {"no extension", 0, ""},
        {"no extension", -1, ""},
        {"fits", 4, "fits"},
    };
    // The whole name, ".mp3" included, is cut to n characters: "Long Name.MP3" with 8 keeps the
    // 4-character stem "Long" and writes the extension in lowercase, also when nothing is cut, as
    // for "Short.MP3". With 3 or less the stem is gone but ".mp3" stays, although it is longer
    // than n. A name without the extension is cut to n, and to nothing for 0 or less.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.n);
        EXPECT_EQ(utf8(TruncateFilename(u8(c.name), c.n)), c.expected);
    }
}

TEST(UtilitiesTest, IsWordLooksAtTheNeighbours)
{
    const struct {
        const char* str;
        size_t start;
        const char* value;
        bool word;
    } cases[] = {
        {"5", 6, "track-5", true},
        {"5", 5, "track5", false},
        {"cat", 0, "cat", true},
        {"cat", 1, "(cat)", true},
        {"cat", 4, "the cat's", true},
        {"cat", 0, "cats", false},
        {"caf", 0, "café", false},
        {"кот", 0, "кот,пёс", true},
        {"кот", 1, "котик", false},
        {"é", 2, "a é.", true},
        {"x", 1, "+x=", true},
        {"x", 1, "/x/", false},
    };
    // A match counts as a word when its neighbours are no letters or digits or the text ends
    // there; "-", "(", "'", ",", ".", "+" and "=" end a word in these cases, a "/" on both sides
    // does not, and "é" after "caf" is a letter, so "caf" in "café" is no word.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.str << " in " << c.value);
        EXPECT_EQ(IsWord(u8(c.str), c.start, u8(c.value)), c.word);
    }
}

TEST(UtilitiesTest, ReplaceValueLeftToRightWithoutOverlap)
{
    const struct {
        const char* str;
        const char* replacement;
        const char* value;
        bool wholeWord;
        bool matchCase;
        const char* expected;
    } cases[] = {
        {"cat", "dog", "Cat catalog cat", true, false, "dog catalog dog"},
        {"cat", "dog", "Cat catalog cat", false, false, "dog dogalog dog"},
        {"cat", "dog", "Cat catalog cat", true, true, "Cat catalog dog"},
        {"cat", "dog", "Cat catalog cat", false, true, "Cat dogalog dog"},
        {"É", "e", "élan ÉLAN", false, false, "elan eLAN"},
        {"é", "e", "élan ÉLAN", false, true, "elan ÉLAN"},
        {"мир", "world", "Мир, миру мир", true, false, "world, миру world"},
        {"straße", "road", "STRAßE straße", false, false, "road road"},
        {"aa", "b", "aaaa", false, true, "bb"},
        {"aa", "b", "aaa", false, true, "ba"},
        {"a", "aa", "a a", false, true, "aa aa"},
        {"ab", "", "ab-ab ab", true, true, "- "},
        // The first candidate is no word; the search goes on after it.
        {"ab", "X", "abc ab", true, true, "abc X"},
    };
    // Replacing goes left to right and goes on after each replaced part, so "aa" in "aaaa" gives
    // "bb" and in "aaa" gives "ba", and "a" turned into "aa" is not replaced again in its own
    // output.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.str << " in " << c.value << " word " << c.wholeWord << " case "
                                        << c.matchCase);
        wxString value = u8(c.value);
        EXPECT_TRUE(ReplaceValue(u8(c.str), u8(c.replacement), value, c.wholeWord, c.matchCase));
        EXPECT_EQ(utf8(value), c.expected);
    }

    const struct {
        const char* str;
        const char* value;
        bool wholeWord;
        bool matchCase;
    } misses[] = {
        {"x", "abc", false, false},
        {"aa", "aaa", true, false},
        {"caf", "café", true, false},
        {"CAT", "cat", false, true},
    };
    // A miss returns false and leaves the value untouched.
    for (const auto& m : misses) {
        SCOPED_TRACE(testing::Message() << m.str << " in " << m.value);
        wxString value = u8(m.value);
        EXPECT_FALSE(ReplaceValue(u8(m.str), "y", value, m.wholeWord, m.matchCase));
        EXPECT_EQ(utf8(value), m.value);
    }
}

TEST(UtilitiesTest, CmpValueIsCaseSensitive)
{
    const struct {
        const char* str;
        const char* value;
        bool wholeWord;
        bool found;
    } cases[] = {
        {"cat", "Cat catalog", false, true},
        {"cat", "Cat catalog", true, false},
        {"Cat", "Cat catalog", true, true},
        {"cat", "catalog, the cat.", true, true},
        {"caf", "café", false, true},
        {"caf", "café", true, false},
        {"мир", "Мир", false, false},
        {"мир", "(мир)", true, true},
        {"x", "", false, false},
    };
    // CmpValue takes no case flag: "cat" in "Cat catalog" is found only at the start of "catalog",
    // so a whole-word search there finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.str << " in " << c.value);
        EXPECT_EQ(CmpValue(u8(c.str), u8(c.value), c.wholeWord), c.found);
    }
}

TEST(UtilitiesTest, RegularExpressionsKnowUnicodeLetters)
{
    const struct {
        const char* expr;
        const char* replacement;
        const char* value;
        bool matchCase;
        RegExpResult result;
        const char* expected;
    } cases[] = {
        {"(\\w+) (\\w+)", "\\2 \\1", "Élan Vital", true, RegExpResult::Found, "Vital Élan"},
        {"\\bé", "E", "é aé", true, RegExpResult::Found, "E aé"},
        {"\\bcafé\\b", "X", "café cafés", true, RegExpResult::Found, "X cafés"},
        {"\\bмир\\b", "world", "мир мирный", true, RegExpResult::Found, "world мирный"},
        {"[[:alpha:]]+", "w", "Straße über", true, RegExpResult::Found, "w w"},
        {"ÉLAN", "x", "élan", false, RegExpResult::Found, "x"},
        {"ÉLAN", "x", "élan", true, RegExpResult::NotFound, "élan"},
        {"Я+", "я", "ЯЯ", true, RegExpResult::Found, "я"},
        {"o", "0", "foo boo", true, RegExpResult::Found, "f00 b00"},
        {"[0-9]+", "<&>", "track 7", true, RegExpResult::Found, "track <7>"},
        // Expressions written for the old engine's word boundaries still work.
        {"\\mthe\\M", "", "the other", true, RegExpResult::Found, " other"},
        {"(a)(b)?(c)", "\\3\\2\\1[&]\\&\\\\\\9", "xac", true, RegExpResult::Found, "xca[ac]&\\"},
        // Matches of no characters: once at every position, never twice.
        {"x*", "-", "ab", true, RegExpResult::Found, "-a-b-"},
        {"b*", "-", "ab", true, RegExpResult::Found, "-a--"},
        {"$", "!", "ab", true, RegExpResult::Found, "ab!"},
        {"^", "> ", "ab", true, RegExpResult::Found, "> ab"},
        {"é*", "-", "éé", true, RegExpResult::Found, "--"},
        {"z", "y", "abc", true, RegExpResult::NotFound, "abc"},
        {"(a", "y", "(a", true, RegExpResult::Invalid, "(a"},
        {"[", "y", "[", false, RegExpResult::Invalid, "["},
        {"a**", "y", "aa", true, RegExpResult::Invalid, "aa"},
    };
    LogCounter log;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expr << " on " << c.value << " case " << c.matchCase);
        // For "b*" on "ab", the empty match before "a", the match of "b" and one more empty match
        // at the end give "-a--".
        wxString value = u8(c.value);
        EXPECT_EQ(ReplaceRegExpValue(u8(c.expr), u8(c.replacement), value, c.matchCase), c.result);
        EXPECT_EQ(utf8(value), c.expected);
        const RegExpResult found = CmpRegExpValue(u8(c.expr), u8(c.value), c.matchCase);
        // Searching must give the same result as replacing for each case, Invalid included.
        EXPECT_EQ(found, c.result);
    }
    // A faulty expression is reported through the result, not as a message.
    EXPECT_EQ(log.count(), 0);
}

TEST(UtilitiesTest, EmptySearchTextsAreReported)
{
    AssertCapture asserts;
    // Each empty search text fails its assert and returns false or Invalid without touching value;
    // IsWord with start size_t(-1) fails its assert in the same way.
    wxString value = "abc";
    EXPECT_FALSE(ReplaceValue("", "x", value, false, false));
    EXPECT_FALSE(CmpValue("", value, false));
    EXPECT_EQ(ReplaceRegExpValue("", "x", value, false), RegExpResult::Invalid);
    EXPECT_EQ(CmpRegExpValue("", value, false), RegExpResult::Invalid);
    EXPECT_FALSE(IsWord("b", size_t(-1), value));
    EXPECT_EQ(value, "abc");
    EXPECT_EQ(asserts.messages(),
              (std::vector<wxString>{"str.size()", "str.size()", "expr.size()", "expr.size()", "start != (-1)"}));
}

TEST(UtilitiesTest, FileSizesAndDurations)
{
    const struct {
        std::int64_t kilobytes;
        const char* expected;
    } sizes[] = {
        {0, "0 Kb"},
        {10, "10 Kb"},
        {11, "0.01 Mb"},
        {1000 * 1024, "1000.00 Mb"},
        {1000 * 1024 + 11, "0.98 Gb"},
        {2097152, "2.00 Gb"},
        // Totals of big folders do not wrap.
        {5000000000LL, "4768.37 Gb"},
    };
    // Sizes up to 10 Kb show in Kb; 11 Kb is 11/1024 = 0.0107, shown as "0.01 Mb"; past 1000 Mb
    // they switch to Gb, 1024011/1048576 = 0.98, and 5000000000 Kb / 1048576 = 4768.37 Gb fits
    // only in a 64-bit count.
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.kilobytes);
        EXPECT_EQ(FormatFileSize(s.kilobytes), s.expected);
    }

    const struct {
        long value;
        const char* seconds;
        const char* milliseconds;
    } times[] = {
        {0, "00:00", "00:00"},
        {59, "00:59", "00:00"},
        {3725, "02:05", "00:03"},
        {3600, "00:00", "00:03"},
        {183000, "50:00", "03:03"},
        {3725999, "59:59", "02:05"},
    };
    // Only minutes and seconds are shown, the minutes modulo 60: 3725 seconds is 62 min 5 s, shown
    // as "02:05", and 3600 shows "00:00"; the millisecond form divides by 1000 first, so 3725999
    // ms is 3725 s, again "02:05".
    for (const auto& t : times) {
        SCOPED_TRACE(t.value);
        EXPECT_EQ(FormatDurationSec(t.value), t.seconds);
        EXPECT_EQ(FormatDurationMs(t.value), t.milliseconds);
    }
}

TEST(UtilitiesTest, DateAndTimeTextsAreLocal)
{
    // The time is built in local time, so the texts carry the same numbers in any time zone.
    const wxDateTime time(1, wxDateTime::Mar, 2024, 13, 5, 9);
    EXPECT_EQ(DateText(time), "2024-03-01");
    EXPECT_EQ(TimeText(time), "13:05:09");
    EXPECT_EQ(DateTimeText(time, 'T'), "2024-03-01T13:05:09");
    EXPECT_EQ(DateTimeText(time, ' '), "2024-03-01 13:05:09");
}

TEST(UtilitiesTest, ToStdStringWritesTheLegacyCharset)
{
    // A character the charset cannot hold, as "Я", becomes "?"; each of the others becomes one
    // byte.
    EXPECT_EQ(ToStdString(u8("café €")), "caf\xE9 \x80");
    EXPECT_EQ(ToStdString(u8("Я")), "?");
    EXPECT_EQ(ToStdString(""), "");
}

TEST(UtilitiesTest, NormalizeForMatching)
{
    // Keys are lowercased, lose "the", "a", "and", "feat." and "ft" as whole words, and keep only
    // letters and digits; "a-ha" loses its first "a" because the hyphen ends that word, while
    // "and_the_a" is one word and stays.
    checkTextCases(NormalizeForMatching, {
        {"The Beatles feat. Someone", "beatlessomeone"},
        {"a-ha", "ha"},
        {"AC/DC and The Band", "acdcband"},
        {"Theory of a Deadman", "theoryofdeadman"},
        {"Guns N' Roses ft Slash", "gunsnrosesslash"},
        {"Blink-182", "blink182"},
        {"Beyoncé", "beyoncé"},
        // "a" inside a word of another script is no word of its own.
        {"Ça a été", "çaété"},
        {"Thé dansant", "thédansant"},
        {"Мумий Тролль", "мумийтролль"},
        {"Sigur Rós – Ágætis byrjun", "sigurróságætisbyrjun"},
        {"ΆΛΦΑ and Ωmega", "άλφαωmega"},
        {"The", ""},
        {"", ""},
        {"snake_case and_the_a", "snakecaseandthea"},
        {"1000 Maniacs", "1000maniacs"},
    });
}

TEST(UtilitiesTest, NamesLongerThanAnyRealNameAreNotMatched)
{
    // Words that are dropped, as many as a hostile answer likes: the key of a
    // name at the bound is still made, a longer one gives no key at all.
    wxString name;
    // Each "a the " adds six characters that the key drops; the loop stops before the next one
    // would pass MaxMatchingLength.
    while (name.length() + 6 <= MaxMatchingLength)
        name += "a the ";
    // x's fill the rest up to exactly the bound, so the key is just those x's, while one character
    // more gives an empty key.
    const wxString atBound = name + wxString(MaxMatchingLength - name.length(), 'x');
    ASSERT_EQ(atBound.length(), MaxMatchingLength);
    EXPECT_EQ(NormalizeForMatching(atBound), wxString(MaxMatchingLength - name.length(), 'x'));
    EXPECT_EQ(NormalizeForMatching(atBound + "x"), "");
}

} // namespace
