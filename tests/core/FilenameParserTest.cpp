/*
 * Tests how file names are split into tag values. ParseFilename turns either a percent-placeholder
 * pattern or a rule of the form "codes =~ /expression/" into a regular expression and matches it
 * against a name. It appends one field code per placeholder and, on a match, the captured values.
 * The tests also cover FilenamePatternToRegExp, which builds the expression, and
 * PickTagAssignments, which turns codes and values into field assignments. Which keywords count as
 * placeholders depends on a process-wide table chosen by SwitchPatternKeywords, so the fixture
 * resets that table around each test.
 */
#include "core/FilenameParser.h"

#include "core/Patterns.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

// Gives a wxString's UTF-8 bytes as a std::string, so the results can be compared with the byte
// literals of the case tables and printed readably on failure.
std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Names a RegExpResult so a failed EXPECT_STREQ prints words rather than enum values. The "?"
// covers any value outside the three named ones.
const char* resultName(RegExpResult result)
{
    switch (result) {
    case RegExpResult::Found:
        return "Found";
    case RegExpResult::NotFound:
        return "NotFound";
    case RegExpResult::Invalid:
        return "Invalid";
    }
    return "?";
}

// One table row: the pattern, the file name, the expected result, and the codes and UTF-8 values
// ParseFilename should append.
struct ParseCase {
    const char* pattern;
    const char* name;
    RegExpResult result;
    std::vector<int> codes;
    std::vector<std::string> values;
};

void checkParses(const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\" on \"" << c.name << "\"");
        // Both outputs start empty, so whatever ParseFilename appends is exactly what gets
        // compared. The codes are filled even when the result is NotFound or Invalid.
        wxArrayString values;
        std::vector<int> codes;
        const RegExpResult result = ParseFilename(wxString::FromUTF8(c.pattern), wxString::FromUTF8(c.name), values, codes);
        EXPECT_STREQ(resultName(result), resultName(c.result));
        EXPECT_EQ(codes, c.codes);
        std::vector<std::string> got;
        for (const wxString& v : values)
            got.push_back(utf8(v));
        EXPECT_EQ(got, c.values);
    }
}

// Keyword placeholders are looked up in the table of a tag mode; each test
// says which and leaves the full table current.
class FilenameParserTest : public ::testing::Test {
protected:
    FilenameParserTest() { SwitchPatternKeywords(GeneralTag); }
    ~FilenameParserTest() override { SwitchPatternKeywords(GeneralTag); }
};

constexpr auto Found = RegExpResult::Found;
constexpr auto NotFound = RegExpResult::NotFound;
constexpr auto Invalid = RegExpResult::Invalid;

TEST_F(FilenameParserTest, PatternsSplitNames)
{
    // Codes follow placeholder order, one per placeholder. Letter and keyword forms map to the
    // same fields, and %_ captures text without tying it to a field, so its code is Code::None.
    checkParses({
        {"%A - %T", "Abba - Waterloo", Found, {Code::Artist, Code::Title}, {"Abba", "Waterloo"}},
        {"%R. %T", "03. Intro", Found, {Code::Track, Code::Title}, {"03", "Intro"}},
        // The digit group may be empty and the match need not start at the beginning.
        {"%R. %T", "Intro. 03", Found, {Code::Track, Code::Title}, {"", "03"}},
        {"%_ - %T", "Live - Song", Found, {Code::None, Code::Title}, {"Live", "Song"}},
        {"%year% %album%", "1999 Best", Found, {Code::Year, Code::Album}, {"1999", "Best"}},
        {"%bpm% %orig_year% %T", "120 1975 x", Found, {Code::Bpm, Code::OriginalYear, Code::Title},
         {"120", "1975", "x"}},
        {"%A (%Y)", "Abba (1976)", Found, {Code::Artist, Code::Year}, {"Abba", "1976"}},
        // "." and "*" stand for themselves.
        {"%A.%T", "AxB.C", Found, {Code::Artist, Code::Title}, {"AxB", "C"}},
        {"%A.%T", "AB", NotFound, {Code::Artist, Code::Title}, {}},
        {"%A*%T", "a*b", Found, {Code::Artist, Code::Title}, {"a", "b"}},
        // No placeholder: unknown letters and keywords, the counter, "%%" and
        // an unfinished placeholder are literal text (or nothing).
        {"%Z-%T", "%Z-Song", Found, {Code::Title}, {"Song"}},
        {"%nokey% %T", "%nokey% Song", Found, {Code::Title}, {"Song"}},
        {"%# %T", "01 Song", Found, {Code::Title}, {"Song"}},
        {"100%% %T", "100% x", Found, {Code::Title}, {"x"}},
        {"%T%", "Song%", Found, {Code::Title}, {"Song"}},
        {"%T %tit", "a %tit", Found, {Code::Title}, {"a"}},
        {"%T %tit", "a b", NotFound, {Code::Title}, {}},
        // Anchors are the user's to write.
        {"^%R %T$", "x 01 Song", NotFound, {Code::Track, Code::Title}, {}},
        {"^%R %T$", "01 Song", Found, {Code::Track, Code::Title}, {"01", "Song"}},
        // A bracket keeps its meaning: unclosed, the expression does not compile.
        {"%A [%T", "Abba [Live", Invalid, {Code::Artist, Code::Title}, {}},
        {"%A [-] %T", "Abba - Live", Found, {Code::Artist, Code::Title}, {"Abba", "Live"}},
    });
}

TEST_F(FilenameParserTest, RulesPairPlaceholdersWithAnExpression)
{
    // Each parenthesised group fills the code at its position. In "%A %A" the repeated Artist
    // keeps one code, so only the first group's "x" is taken.
    checkParses({
        {"%T =~ /^(.*) \\[.*\\]$/", "Song [Live]", Found, {Code::Title}, {"Song"}},
        {"  %T=~/^(.*) \\[.*\\]$/  ", "Song [Live]", Found, {Code::Title}, {"Song"}},
        // =~ ignores case, =~~ respects it.
        {"%T =~ /^(song) \\[/", "Song [Live]", Found, {Code::Title}, {"Song"}},
        {"%T =~~ /^(song) \\[/", "Song [Live]", NotFound, {Code::Title}, {}},
        {"%T =~~ /^(Song) \\[/", "Song [Live]", Found, {Code::Title}, {"Song"}},
        // More codes than groups: the rest are empty; a field listed twice counts once.
        {"%A %T =~ /^([^-]*)$/", "Abba", Found, {Code::Artist, Code::Title}, {"Abba", ""}},
        {"%A %A =~ /(.*)-(.*)/", "x-y", Found, {Code::Artist}, {"x"}},
        {"%A %title% =~ /(\\d+) (.*)/", "12 Song", Found, {Code::Artist, Code::Title}, {"12", "Song"}},
        // The last slash closes the expression.
        {"%T =~ /a/(.*)/", "a/b", Found, {Code::Title}, {"b"}},
        // Letter classes take in every script.
        {"%A %T =~ /^([[:alpha:]]+)\\W+(\\w+)$/", "Bj\xC3\xB6rk - J\xC3\xB3ga", Found, {Code::Artist, Code::Title},
         {"Bj\xC3\xB6rk", "J\xC3\xB3ga"}},
        {"%T =~ /(/", "Song", Invalid, {Code::Title}, {}},
        // Not a rule: one tilde only, or no slashes; then a pattern.
        {"%T =~ x", "Song =~ x", Found, {Code::Title}, {"Song"}},
    });
}

TEST_F(FilenameParserTest, KeywordsFollowTheTagModesTable)
{
    // Under the GeneralTag table "%band%" is a Band placeholder. Under the Id3v1Tag table it is
    // literal text in a pattern and gives no code in a rule, so there group 1 ("B") goes to Title.
    checkParses({{"%band% - %T", "Band - Song", Found, {Code::Band, Code::Title}, {"Band", "Song"}}});
    SwitchPatternKeywords(Id3v1Tag);
    checkParses({
        {"%band% - %T", "%band% - Song", Found, {Code::Title}, {"Song"}},
        {"%band% %T =~ /(.*) (.*)/", "B S", Found, {Code::Title}, {"B"}},
    });
}

// A wxLog target that only counts the records sent to it, installed so the test can show that
// ParseFilename logs nothing for broken expressions.
class LogCounter : public wxLog {
public:
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

TEST_F(FilenameParserTest, ResultsAreAppendedAndFaultsStaySilent)
{
    auto* counter = new LogCounter;
    // The previous target is restored before the count is read. The counter is deleted only after
    // it has stopped being the active target.
    wxLog* previous = wxLog::SetActiveTarget(counter);
    wxArrayString values;
    values.Add("kept");
    // Both outputs start non-empty to show that results are appended after what is already there,
    // never written over it.
    std::vector<int> codes = {Code::Comment};

    EXPECT_EQ(ParseFilename("%A [%T", "Abba [x", values, codes), Invalid);
    EXPECT_EQ(ParseFilename("%T =~ /[/", "x", values, codes), Invalid);
    EXPECT_EQ(ParseFilename("%A - %T", "Abba - Waterloo", values, codes), Found);

    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(counter->count, 0);
    delete counter;
    // The first (Invalid) call appends Artist and Title, the second (Invalid) call appends Title,
    // and the last call appends Artist and Title. Codes are appended even on Invalid, while values
    // are added only by the Found call.
    EXPECT_EQ(codes, (std::vector<int>{Code::Comment, Code::Artist, Code::Title, Code::Title, Code::Artist,
                                      Code::Title}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], "kept");
    EXPECT_EQ(values[1], "Abba");
    EXPECT_EQ(values[2], "Waterloo");
}

// The expressions are POSIX basic syntax: groups are written \( \), %Y and %R become digit
// classes, and "." and "*" are escaped. Unknown %Z, a %7, "%%" as one "%", and a trailing "%" stay
// literal.
TEST_F(FilenameParserTest, PatternsBecomeBasicExpressions)
{
    const struct {
        const char* pattern;
        const char* expr;
    } cases[] = {
        {"%A - %T", "\\(.*\\) - \\(.*\\)"},
        {"%Y.%R*", "\\([[:digit:]]*\\)\\.\\([[:digit:]]*\\)\\*"},
        {"%Z%%%_", "%Z%\\(.*\\)"},
        {"%T %7", "\\(.*\\) %7"},
        {"%T %", "\\(.*\\) %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<int> codes;
        EXPECT_EQ(utf8(FilenamePatternToRegExp(c.pattern, codes)), c.expr);
    }
}

// PickTagAssignments pairs codes with values by position, up to the shorter list. It skips
// Code::None, Directory and file properties, and keeps only a field's first value, but it does
// keep empty values.
TEST(PickTagAssignmentsTest, EachTagFieldTakesItsFirstValue)
{
    const struct {
        std::vector<int> codes;
        std::vector<const char*> values;
        std::vector<std::pair<int, const char*>> expected;
    } cases[] = {
        {{Code::Artist, Code::Artist, Code::None, Code::Directory, Code::Title},
         {"A", "B", "C", "D", "E"},
         {{Code::Artist, "A"}, {Code::Title, "E"}}},
        // Only as far as the shorter list goes.
        {{Code::Title, Code::Artist}, {"x"}, {{Code::Title, "x"}}},
        {{Code::Title}, {"x", "y"}, {{Code::Title, "x"}}},
        // File properties are never taken from a name; empty values are.
        {{Code::Filename, Code::Duration, Code::FileSize, Code::Year}, {"f", "1", "2", ""}, {{Code::Year, ""}}},
        {{Code::PaymentWebPage, Code::Wxxx}, {"p", "w"}, {{Code::PaymentWebPage, "p"}, {Code::Wxxx, "w"}}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        wxArrayString values;
        for (const char* v : c.values)
            values.Add(v);
        // The existing entry must stay first, with the new assignments appended after it.
        TagAssignments items = {{MP3FieldCode(Code::Comment), "before"}};
        PickTagAssignments(c.codes, values, items);
        ASSERT_EQ(items.size(), c.expected.size() + 1);
        EXPECT_EQ(items[0].second, "before");
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // The code is compared as an int because the table stores its expected codes as ints.
            EXPECT_EQ(int(items[i + 1].first), c.expected[i].first);
            EXPECT_EQ(items[i + 1].second, c.expected[i].second);
        }
    }
}

} // namespace
