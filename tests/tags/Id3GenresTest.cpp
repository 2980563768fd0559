/*
 * Checks the genre tables: number to name, the sorted name list and how it maps back to numbers,
 * exact name to number lookup, parsing of "(n)refinement" text, and the conversions between stored
 * and shown names. utf16Less sorts independently, so GenresSorted is compared against a fresh sort
 * of the names instead of against itself. AssertCapture collects assertion messages. Failed name
 * lookups must raise none, while splitting empty text must raise exactly one.
 */
#include "tags/Id3Genres.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Sorting by UTF-16 code units, written out independently of wxString.
bool utf16Less(const wxString& a, const wxString& b)
{
    // Each wide character is narrowed to one char16_t, and the u16string comparison then orders by
    // code unit. Uppercase letters (0x41–0x5A) therefore come before '_' (0x5F), which comes
    // before lowercase letters.
    wxWCharBuffer wa = a.wc_str(), wb = b.wc_str();
    std::u16string ua, ub;
    for (const wchar_t* p = wa.data(); *p; ++p)
        ua += char16_t(*p);
    for (const wchar_t* p = wb.data(); *p; ++p)
        ub += char16_t(*p);
    return ua < ub;
}

} // namespace

TEST(Id3Genres, NamesByNumber)
{
    EXPECT_EQ(Id3Genres::Name(0), "Blues");
    EXPECT_EQ(Id3Genres::Name(17), "Rock");
    EXPECT_EQ(Id3Genres::Name(67), "Psychadelic");
    EXPECT_EQ(Id3Genres::Name(71), "Lo_Fi");
    EXPECT_EQ(Id3Genres::Name(125), "DanceHall");
    // Numbers past the last table entry and negative numbers give an empty string instead of
    // failing.
    EXPECT_EQ(Id3Genres::Name(126), "");
    EXPECT_EQ(Id3Genres::Name(255), "");
    EXPECT_EQ(Id3Genres::Name(-1), "");

    // The set proves that no two numbers share a name and that no name is empty. The round trip
    // through Num below depends on this.
    std::set<wxString> distinct;
    for (int n = 0; n < Id3Genres::Count; ++n)
        distinct.insert(Id3Genres::Name(n));
    EXPECT_EQ(distinct.size(), size_t(Id3Genres::Count));
    EXPECT_EQ(distinct.count(""), 0u);
}

TEST(Id3Genres, SortedListIsTheSortOfTheNames)
{
    std::vector<wxString> names;
    for (int n = 0; n < Id3Genres::Count; ++n)
        names.push_back(Id3Genres::Name(n));
    std::sort(names.begin(), names.end(), utf16Less);

    // nums maps each sorted position back to a genre number. For example, position 67 holds
    // "Lo_Fi", so nums[67] must be 71.
    const auto& sorted = Id3Genres::GenresSorted();
    const auto& nums = Id3Genres::Nums();
    for (int pos = 0; pos < Id3Genres::Count; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(sorted[pos], names[pos]);
        EXPECT_EQ(Id3Genres::SortedName(pos), names[pos]);
        EXPECT_EQ(Id3Genres::Name(nums[pos]), sorted[pos]);
    }
    EXPECT_EQ(Id3Genres::SortedName(0), "Acapella");
    EXPECT_EQ(Id3Genres::SortedName(1), "Acid");
    EXPECT_EQ(Id3Genres::SortedName(2), "Acid_Jazz");
    EXPECT_EQ(Id3Genres::SortedName(67), "Lo_Fi");
    EXPECT_EQ(Id3Genres::SortedName(125), "Vocal");
    EXPECT_EQ(Id3Genres::SortedName(126), "");
    EXPECT_EQ(Id3Genres::SortedName(-1), "");
}

TEST(Id3Genres, EveryNumberRoundTripsThroughNum)
{
    for (int n = 0; n < Id3Genres::Count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Id3Genres::Num(Id3Genres::Name(n)), n);
    }
}

TEST(Id3Genres, NumNeedsTheExactName)
{
    const struct {
        const char* name;
        int num;
    } rows[] = {
        {"Rock", 17}, {"Lo_Fi", 71}, {"Acapella", 123}, {"Vocal", 28},
        {"rock", -1},  // lower case sorts after every name
        {"ROCK", -1}, {"Rock ", -1}, {"Roc", -1}, {"", -1}, {"A", -1}, {"zzz", -1}, {"17", -1},
    };
    // Lookups that miss return -1 without raising an assertion, and the empty message list at the
    // end confirms this.
    AssertCapture asserts;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Id3Genres::Num(row.name), row.num);
    }
    EXPECT_TRUE(asserts.messages().empty());
}

TEST(Id3Genres, SplitToNumAndRefinement)
{
    const struct {
        const char* text;
        int num;
        const char* refinement;
    } rows[] = {
        {"(17)", 17, ""},
        {"(17)Rock", 17, "Rock"},
        {"(4)Eurodisco", 4, "Eurodisco"},
        {"(200)", 200, ""},
        {"(017)x", 17, "x"},
        {"(17)(18)", 17, "(18)"},
        {"(x)", -1, "(x)"},
        {"()", -1, "()"},
        {"(17", -1, "(17"},
        {"(1a)", -1, "(1a)"},
        {"(RX)", -1, "(RX)"},
        {" (17)", -1, " (17)"},
        {"Rock", -1, "Rock"},
        {"(", -1, "("},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        int num = 99;
        wxString refinement = "old";
        // num and refinement are preset to 99 and "old" to show that both are always overwritten.
        // For example, "(x)" leaves num at -1 and the whole text as the refinement. Leading zeros
        // as in "(017)" are accepted, only the first group of "(17)(18)" is parsed, and a leading
        // space means no number.
        SplitToNumAndRefinement(row.text, num, refinement);
        EXPECT_EQ(num, row.num);
        EXPECT_EQ(refinement, row.refinement);
    }

    AssertCapture asserts;
    int num = 99;
    wxString refinement = "old";
    // Empty text still yields -1 and "", but it breaks the precondition and raises exactly one
    // assertion carrying that condition's text.
    SplitToNumAndRefinement("", num, refinement);
    EXPECT_EQ(num, -1);
    EXPECT_EQ(refinement, "");
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "!field.IsEmpty()");
}

TEST(Id3Genres, DisplayName)
{
    const struct {
        const char* value;
        const char* shown;
    } rows[] = {
        {"", ""},
        {"17", "Rock"},
        {"0", "Blues"},
        {"125", "DanceHall"},
        {"126", "126"},
        {"255", "255"},
        {"99999999999999999999", "99999999999999999999"},
        {"(12)", "Other"},
        {"(17)Rock", "Rock"},
        {"(17)Hard", "(17)Hard"},   // a free refinement is the user's text
        {"(17)rock", "(17)rock"},
        {"(200)", "(200)"},
        {"(200)Rock", "(200)Rock"},
        {"(x)", "(x)"},
        {"Rock", "Rock"},
        {"Something else", "Something else"},
        {"-1", "-1"},
        {" 17", " 17"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // A bare in-range number shows its name, and "(n)" alone shows Name(n). "(n)refinement"
        // collapses to the refinement only when the refinement equals Name(n) exactly.
        // Out-of-range, signed or spaced numbers are shown verbatim.
        EXPECT_EQ(Id3Genres::DisplayName(row.value), row.shown);
    }
}

TEST(Id3Genres, NumberedNameRoundTripsThroughDisplayName)
{
    EXPECT_EQ(Id3Genres::NumberedName("Ska"), "(21)Ska");
    EXPECT_EQ(Id3Genres::NumberedName("Rock"), "(17)Rock");
    EXPECT_EQ(Id3Genres::NumberedName("Not a genre"), "Not a genre");
    EXPECT_EQ(Id3Genres::NumberedName("ska"), "ska");
    EXPECT_EQ(Id3Genres::NumberedName(""), "");
    for (int n = 0; n < Id3Genres::Count; ++n) {
        SCOPED_TRACE(n);
        // For every genre, NumberedName adds the "(n)" prefix and DisplayName strips it again, for
        // example "Ska" becomes "(21)Ska" and then "Ska".
        EXPECT_EQ(Id3Genres::DisplayName(Id3Genres::NumberedName(Id3Genres::Name(n))), Id3Genres::Name(n));
    }
}
