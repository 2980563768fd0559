/*
 * Checks the field sort: each field code maps to one of four sort kinds (Text, Digits, Number,
 * Track), the per-code less functions in LessFunc order sample pairs by their kind's rule, and
 * SortFnumsByField orders file numbers whose values come from a FieldValueSource. VectorSource
 * serves values by file number and counts reads, so a large sort can be shown to read each value
 * once. Property tests draw short random values from an alphabet chosen to hit the rules' edges,
 * then check strict weak ordering, agreement with a literal restatement of the number rules, and
 * stability in both directions. The last tests use GetLessFieldFunc as a comparator over file
 * numbers and pass codes outside the table, which must raise one assertion per call.
 */
#include "core/FieldSort.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

// Values by file number, counting every read.
class VectorSource : public FieldValueSource {
public:
    explicit VectorSource(std::vector<wxString> values) : m_values(std::move(values)) {}
    // The file number is the vector index and the field code is ignored; at() throws
    // std::out_of_range for a number outside the values, and every call bumps the read count,
    // which is why m_reads is mutable.
    wxString sortValue(int fnum, MP3FieldCode) const override
    {
        ++m_reads;
        return m_values.at(std::size_t(fnum));
    }
    // Reads without counting, so a test can map sorted file numbers back to text without changing
    // reads().
    const wxString& value(int fnum) const { return m_values.at(std::size_t(fnum)); }
    std::size_t reads() const { return m_reads; }

private:
    std::vector<wxString> m_values;
    mutable std::size_t m_reads = 0;
};

// Gives the file numbers in input order, for example {0, 1, 2} for n = 3.
std::vector<int> identity(std::size_t n)
{
    std::vector<int> fnums(n);
    for (std::size_t i = 0; i < n; ++i)
        fnums[i] = int(i);
    return fnums;
}

// Sorts file numbers, then maps them back to UTF-8 text, so expectations are plain strings and
// ties show up in their input order.
std::vector<std::string> sortedValues(const std::vector<wxString>& values, int code, bool ascending)
{
    VectorSource source(values);
    std::vector<int> fnums = identity(values.size());
    SortFnumsByField(fnums, source, code, ascending);
    std::vector<std::string> out;
    for (int fnum : fnums)
        out.push_back(std::string(source.value(fnum).utf8_str()));
    return out;
}

// Decodes each literal as UTF-8, so samples given as escaped bytes arrive as wide characters, not
// as single bytes.
std::vector<wxString> wx(const std::vector<std::string>& values)
{
    std::vector<wxString> out;
    for (const auto& v : values)
        out.push_back(wxString::FromUTF8(v.c_str()));
    return out;
}

// The test's own table of code to kind; any code not listed here must sort as Text for the first
// test to pass.
FieldSortKind expectedKind(int code)
{
    switch (code) {
    case Code::Duration:
    case Code::Bitrate:
    case Code::Frequency:
    case Code::FileSize:
        return FieldSortKind::Digits;
    case Code::Year:
    case Code::AudioLength:
    case Code::Bpm:
    case Code::PlayCounter:
    case Code::Rating:
        return FieldSortKind::Number;
    case Code::Track:
        return FieldSortKind::Track;
    default:
        return FieldSortKind::Text;
    }
}

// For each kind, values in ascending order with no two equal, so that the
// descending order is exactly the reverse.
std::vector<std::string> ascendingSample(FieldSortKind kind)
{
    // Each list is ordered by its kind's rule, not by plain text: under Digits "9000" precedes
    // "10000", and under Track "2/9" precedes "2/10".
    switch (kind) {
    case FieldSortKind::Text:
        return {"", " lead", "10000", "9000", "Alpha", "Beta", "alpha", "beta", "\xC3\xA9t\xC3\xA9"};
    case FieldSortKind::Digits:
        return {"", "96", "999", "abc", "9000", "10000", "44100", "48000", "128000", "1048576"};
    case FieldSortKind::Number:
        return {"", " 1999", "(1999)", "5", "999", "2005", "2005a", "2005b", "12345678901234567890", "abc"};
    case FieldSortKind::Track:
        return {"", "/3", "0/3", "2", "2/9", "2/10", "2a", "3/12", "10/12", "Intro"};
    }
    // Reached only if kind holds a value outside the four enumerators.
    return {};
}

TEST(FieldSortTest, EveryCodeSortsAscendingAndDescending)
{
    // Covers every code in the table: first its kind, then an ascending and a descending sort of
    // its kind's sample.
    for (int code = 0; code < int(LessFuncSize); ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        ASSERT_EQ(SortKindOf(code), expectedKind(code));
        const std::vector<std::string> ascending = ascendingSample(expectedKind(code));
        std::vector<std::string> shuffled = ascending;
        // Seeding with the code makes each shuffle different yet repeatable from run to run.
        std::mt19937 rng{unsigned(code)};
        std::shuffle(shuffled.begin(), shuffled.end(), rng);

        EXPECT_EQ(sortedValues(wx(shuffled), code, true), ascending);
        // Exact reversal holds only because the sample has no equal pair; ties would keep their
        // input order instead.
        std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
        EXPECT_EQ(sortedValues(wx(shuffled), code, false), descending);
    }
}

struct PairCase {
    int code;
    const char* a;
    const char* b;
    int expected; // -1 a first, 0 equal, 1 b first
};

TEST(FieldSortTest, PairsCompareByTheirFieldsRule)
{
    const PairCase cases[] = {
        // durations, bitrates, sizes: by number, whatever the text length
        {Code::Duration, "9000", "10000", -1},
        {Code::Duration, "0", "", 0},
        {Code::FileSize, "0010", "9", 1},
        {Code::Bitrate, "128000", "128000", 0},
        // years and other numbers: the digit run, then the rest as text
        {Code::Year, "999", "2005", -1},
        {Code::Year, "2005", "2005a", -1},
        {Code::Year, "2005", "abc", -1},
        {Code::Year, "007", "7", 0},
        {Code::Rating, "", "0", 0},
        {Code::Rating, "", "000", 0},
        {Code::Bpm, "99999", "123456789012345678901234567890", -1},
        {Code::PlayCounter, "0abc", "1", -1},
        // tracks: by number, then by total
        {Code::Track, "2/9", "2/10", -1},
        {Code::Track, "2/10", "10/12", -1},
        {Code::Track, "2", "2/9", -1},
        {Code::Track, "2/09", "2/9", 0},
        {Code::Track, "02/9", "2/9", 0},
        {Code::Track, "2/9", "2a", -1},
        {Code::Track, "2/", "2", 1},
        // text: character codes, case-sensitive
        {Code::Title, "Alpha", "beta", -1},
        {Code::Title, "Beta", "alpha", -1},
        {Code::Title, "", "a", -1},
        {Code::Comment, "10", "9", -1},
        {Code::OriginalYear, "10", "9", -1},
        // a text that sorts below the digits stays after the values worth nothing
        {Code::Year, "", " 1999", -1},
        {Code::Year, "0", " 1999", -1},
        {Code::Year, " 1999", "1", -1},
        {Code::Track, "2/0", "2/ 5", -1},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ": \"" << c.a << "\" vs \"" << c.b << "\"");
        const wxString a = wxString::FromUTF8(c.a);
        const wxString b = wxString::FromUTF8(c.b);
        const LessFieldFunc less = LessFunc[c.code];
        // Both directions are checked, so an expected 0 needs neither value to be less than the
        // other.
        EXPECT_EQ(less(a, b), c.expected < 0);
        EXPECT_EQ(less(b, a), c.expected > 0);
    }
}

TEST(FieldSortTest, EmptyZeroAndLeadingSpaceSortWithoutFault)
{
    // "" and "0" are equal and keep their order; " 1999" comes after both.
    EXPECT_EQ(sortedValues(wx({"", " 1999", "0"}), Code::Year, true), (std::vector<std::string>{"", "0", " 1999"}));
    // Equal values keep their input order: swapping "" and "0" in the input swaps them in the
    // result.
    EXPECT_EQ(sortedValues(wx({"0", " 1999", ""}), Code::Year, true), (std::vector<std::string>{"0", "", " 1999"}));
    // Descending still keeps "" before "0" as they were given, so a descending sort is not an
    // ascending sort reversed.
    EXPECT_EQ(sortedValues(wx({"", " 1999", "0"}), Code::Year, false), (std::vector<std::string>{" 1999", "", "0"}));
    EXPECT_EQ(sortedValues(wx({"", " 1", "0", "5"}), Code::Track, true),
              (std::vector<std::string>{"", "0", " 1", "5"}));
}

// ---------------------------------------------------------------- properties

// Short values from the characters that make the rules meet: digits (zeros
// most), spaces, letters of both cases, "/" and a character below "0".
std::vector<wxString> randomValues(std::mt19937& rng, std::size_t count)
{
    // Zeros repeat to weigh them; the space, "/", "(" and "-" all sort below "0".
    const wxString alphabet = "0000123456789  //aAbZ(-";
    std::uniform_int_distribution<int> length(0, 5);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.length() - 1);
    std::vector<wxString> values;
    // The empty value is always present, whatever the random draws give.
    values.push_back(wxString());
    while (values.size() < count) {
        wxString value;
        // A drawn length of 0 adds further empty values.
        for (int n = length(rng); n > 0; --n)
            value += alphabet[pick(rng)];
        values.push_back(value);
    }
    return values;
}

const int CodesOfEveryKind[] = {Code::Title, Code::Duration, Code::Year, Code::Track};

TEST(FieldSortTest, EveryComparisonIsAStrictWeakOrdering)
{
    // Fixed seed, so a failure reproduces with the same values.
    std::mt19937 rng(20240314);
    const std::vector<wxString> values = randomValues(rng, 70);
    for (int code : CodesOfEveryKind) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        const LessFieldFunc less = LessFunc[code];
        const std::size_t n = values.size();
        // Precomputing every pair keeps the cubic checks to n*n calls of less: 70 values give 4900
        // calls rather than one per triple.
        std::vector<std::vector<bool>> lt(n, std::vector<bool>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                lt[i][j] = less(values[i], values[j]);

        int failures = 0;
        // Reports up to five failures; once the count reaches five it returns false and the caller
        // ends the test.
        auto fail = [&](const char* rule, std::size_t i, std::size_t j, std::size_t k) {
            ADD_FAILURE() << rule << ": \"" << values[i] << "\", \"" << values[j] << "\", \"" << values[k] << "\"";
            return ++failures < 5;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (lt[i][i] && !fail("irreflexive", i, i, i))
                return;
            for (std::size_t j = 0; j < n; ++j) {
                if (lt[i][j] && lt[j][i] && !fail("asymmetric", i, j, j))
                    return;
                for (std::size_t k = 0; k < n; ++k) {
                    if (lt[i][j] && lt[j][k] && !lt[i][k] && !fail("transitive", i, j, k))
                        return;
                    // Incomparability must also be transitive, or std::sort and the stable sort
                    // may misorder ties.
                    const bool ijEqual = !lt[i][j] && !lt[j][i];
                    const bool jkEqual = !lt[j][k] && !lt[k][j];
                    const bool ikEqual = !lt[i][k] && !lt[k][i];
                    if (ijEqual && jkEqual && !ikEqual && !fail("equivalence transitive", i, j, k))
                        return;
                }
            }
        }
    }
}

// The rules as first stated, pair by pair: they hold wherever no value (or
// total after a slash) starts with a character below "0", the one place where
// the consistent order departs from them.
bool literalNumberLess(const wxString& a, const wxString& b, bool track)
{
    // Mirrors the stated rules; a value starting with a non-digit makes the pair compare as plain
    // text.
    auto isDigit = [](wxUniChar ch) { return ch >= '0' && ch <= '9'; };
    if ((!a.empty() && !isDigit(a[0])) || (!b.empty() && !isDigit(b[0])))
        return a.compare(b) < 0;
    auto split = [&](const wxString& v, wxString& run, wxString& rest) {
        std::size_t p = 0;
        // Leading zeros are skipped, so "007" and "7" give the same digit run.
        while (p < v.length() && v[p] == '0')
            ++p;
        std::size_t e = p;
        while (e < v.length() && isDigit(v[e]))
            ++e;
        run = v.substr(p, e - p);
        rest = v.substr(e);
    };
    wxString runA, restA, runB, restB;
    split(a, runA, restA);
    split(b, runB, restB);
    // A longer run is the larger number, so digit runs of any length compare without parsing or
    // overflow.
    if (runA.length() != runB.length())
        return runA.length() < runB.length();
    if (runA != runB)
        return runA.compare(runB) < 0;
    // For tracks with equal numbers, totals after the slash compare by the same rule, without a
    // further slash step.
    if (track && restA.StartsWith("/") && restB.StartsWith("/"))
        return literalNumberLess(restA.substr(1), restB.substr(1), false);
    // Otherwise the rest compares as text: "2005" precedes "2005a" because an empty rest is less.
    return restA.compare(restB) < 0;
}

// True when the value, or the text right after its first slash, begins below "0"; the slash itself
// counts, so "/3" and "2//" both qualify.
bool startsBelowZero(const wxString& v)
{
    if (!v.empty() && v[0] < '0')
        return true;
    const int slash = v.Find('/');
    return slash != wxNOT_FOUND && std::size_t(slash) + 1 < v.length() && v[slash + 1] < '0';
}

TEST(FieldSortTest, NumbersAndTracksFollowTheirRulesPairByPair)
{
    std::mt19937 rng(7);
    const std::vector<wxString> values = randomValues(rng, 150);
    for (const int code : {int(Code::Year), int(Code::Track)}) {
        const bool track = code == Code::Track;
        int checked = 0;
        for (const wxString& a : values)
            for (const wxString& b : values) {
                // Pairs holding such a value are where the consistent order departs from the
                // literal rules, so they are skipped.
                if (startsBelowZero(a) || startsBelowZero(b))
                    continue;
                ++checked;
                ASSERT_EQ(LessFunc[code](a, b), literalNumberLess(a, b, track))
                    << "code " << code << ": \"" << a << "\" vs \"" << b << "\"";
            }
        // Guards against the filter skipping nearly everything; 150 values give 22500 pairs before
        // it.
        EXPECT_GT(checked, 5000);
    }
}

TEST(FieldSortTest, SortIsStableInBothDirections)
{
    std::mt19937 rng(99);
    // Few distinct values, so that most rows tie with others.
    const std::vector<wxString> pool = randomValues(rng, 12);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::vector<wxString> values;
    for (int i = 0; i < 400; ++i)
        values.push_back(pool[pick(rng)]);
    // One source serves every code; the read count is not checked here.
    VectorSource source(values);

    for (int code : CodesOfEveryKind)
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "code " << code << (ascending ? " ascending" : " descending"));
            std::vector<int> fnums = identity(values.size());
            SortFnumsByField(fnums, source, code, ascending);
            const LessFieldFunc less = LessFunc[code];
            for (std::size_t i = 1; i < fnums.size(); ++i) {
                const wxString& prev = values[std::size_t(fnums[i - 1])];
                const wxString& next = values[std::size_t(fnums[i])];
                // Descending is in order when the next value is never less than the previous one.
                ASSERT_FALSE(ascending ? less(next, prev) : less(prev, next)) << "out of order at row " << i;
                if (!less(prev, next) && !less(next, prev)) {
                    // Rows start in file-number order, so equal values must keep rising file
                    // numbers in both directions.
                    ASSERT_LT(fnums[i - 1], fnums[i]) << "equal values swapped at row " << i;
                }
            }
        }
}

TEST(FieldSortTest, ManyRowsReadEveryValueOnce)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> number(0, 30);
    std::vector<wxString> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back(wxString::Format("%d/%d", number(rng), number(rng)));
    VectorSource source(values);
    std::vector<int> fnums = identity(values.size());
    // Reversed input makes the sort move nearly every row.
    std::reverse(fnums.begin(), fnums.end());

    SortFnumsByField(fnums, source, Code::Track, true);

    // One read per row means values are read once and kept, not read again for each comparison.
    EXPECT_EQ(source.reads(), values.size());
    ASSERT_EQ(fnums.size(), values.size());
    EXPECT_TRUE(std::is_sorted(fnums.begin(), fnums.end(), [&](int a, int b) {
        return LessFunc[Code::Track](values[std::size_t(a)], values[std::size_t(b)]);
    }));
    std::vector<int> all = fnums;
    std::sort(all.begin(), all.end());
    // The result must be a permutation: no file number lost or repeated.
    EXPECT_EQ(all, identity(values.size()));
}

TEST(FieldSortTest, ComparatorOverFileNumbersPlacesOneFile)
{
    // File numbers hold: 0 "10/12", 1 "2/9", 2 "2/10", 3 "", 4 "2/10"; so rows {3, 1, 2, 0} are
    // already in track order.
    VectorSource source(wx({"10/12", "2/9", "2/10", "", "2/10"}));
    std::vector<int> rows = {3, 1, 2, 0};
    const FieldLess less = GetLessFieldFunc(source, Code::Track);
    ASSERT_TRUE(std::is_sorted(rows.begin(), rows.end(), less));
    // A file equal to one already there goes after it, as a stable sort would put it.
    rows.insert(std::upper_bound(rows.begin(), rows.end(), 4, less), 4);
    EXPECT_EQ(rows, (std::vector<int>{3, 1, 2, 4, 0}));
    EXPECT_FALSE(less(2, 4));
    EXPECT_FALSE(less(4, 2));
}

TEST(FieldSortTest, CodeOutsideTheTableIsAPreconditionViolation)
{
    VectorSource source(wx({"b", "a"}));
    // The test treats Code::None as outside the table along with -1 and LessFuncSize.
    for (int code : {-1, int(LessFuncSize), int(Code::None)}) {
        SCOPED_TRACE(code);
        AssertCapture asserts;
        GetLessFieldFunc(source, code);
        std::vector<int> fnums = {0, 1};
        SortFnumsByField(fnums, source, code, true);
        // An out-of-table code leaves the file numbers as given.
        EXPECT_EQ(fnums, (std::vector<int>{0, 1}));
        // One assertion from GetLessFieldFunc and one from SortFnumsByField; the first message is
        // the checked condition's text.
        ASSERT_EQ(asserts.messages().size(), 2u);
        EXPECT_EQ(asserts.messages()[0], "code >= 0 && code < (sizeof(LessFunc)/sizeof(LessFunc[0]))");
    }
}

} // namespace
