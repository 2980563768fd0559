/*
 * Tests MP3FieldCode, an integer wrapper whose predicates sort each code into a group. Going by
 * the boundary rows, codes 0 to 6 are file fields, 7 to 16 are tag fields present in both ID3v1
 * and ID3v2, and 17 to 42 are ID3v2-only tag fields. Codes 43 to 46 are extra ID3v2 frames, and
 * -1, 47 and 48 fall in no group. Names come from the 44-entry MP3FieldCodeName array, where an
 * out-of-range code asserts and yields an empty name. Codes compare and order as their integer.
 */
#include "tags/MP3FieldCode.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

// One row per group boundary: the predicates must agree with the numbering
// the tables of the whole program are indexed by.
struct PredicateRow {
    int code;
    bool file, tag, v1, v2, v2ex;
};

// Rows sit on both sides of each edge (-1/0, 6/7, 16/17, 42/43, 46/47), and 48 checks that codes
// past the last group match nothing.
const PredicateRow PredicateRows[] = {
    {-1, false, false, false, false, false},
    {0, true, false, false, false, false},
    {6, true, false, false, false, false},
    {7, false, true, true, true, false},
    {13, false, true, true, true, false},
    {16, false, true, true, true, false}, // picture marker, through Lyrics3
    {17, false, true, false, true, false},
    {42, false, true, false, true, false},
    {43, false, false, false, false, true},
    {46, false, false, false, false, true},
    {47, false, false, false, false, false},
    {48, false, false, false, false, false},
};

} // namespace

TEST(MP3FieldCode, PredicatesFollowTheGroups)
{
    for (const PredicateRow& row : PredicateRows) {
        SCOPED_TRACE(row.code);
        MP3FieldCode code(row.code);
        EXPECT_EQ(code.isFileCode(), row.file);
        EXPECT_EQ(code.isTagCode(), row.tag);
        EXPECT_EQ(code.isId3v1Code(), row.v1);
        EXPECT_EQ(code.isId3v2Code(), row.v2);
        EXPECT_EQ(code.isId3v2ExCode(), row.v2ex);
    }
    // Operations on ID3v2 frames accept the field array and the extra frames.
    MP3FieldCode wxxx(43);
    // Code 43 is not an ID3v2 field-array code, so such operations must test both predicates.
    EXPECT_TRUE(wxxx.isId3v2Code() || wxxx.isId3v2ExCode());
}

TEST(MP3FieldCode, EveryCodeIsInExactlyOneGroup)
{
    for (int c = 0; c < MP3FieldCode::None; ++c) {
        SCOPED_TRACE(c);
        MP3FieldCode code(c);
        // For each code below None, exactly one of the three group predicates holds; the check
        // below then requires every ID3v1 code to be an ID3v2 code as well.
        EXPECT_EQ(int(code.isFileCode()) + int(code.isTagCode()) + int(code.isId3v2ExCode()), 1);
        if (code.isId3v1Code()) {
            EXPECT_TRUE(code.isId3v2Code()) << "every ID3v1-side field exists in ID3v2 too";
        }
    }
}

TEST(MP3FieldCode, Names)
{
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {0, "Filename"}, {6, "File size"}, {7, "Title"}, {12, "Track"}, {16, "Art"},
        {17, "Original filename"}, {19, "BMP"}, {21, "Rating"}, {35, "File owner"},
        {42, "Payment web page"}, {43, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(MP3FieldCode(row.code).name(), row.name);
    }
    // The array has 44 entries: codes 0 to 42 have names, and 43 has an empty one.
    EXPECT_EQ(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0]), 44u);
    // Every code of a shown field has a name of its own.
    for (int c = 0; c <= 42; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(MP3FieldCode(c).name().empty());
        // Each name is compared with every lower code's name, so each pair among the 43 named
        // codes is checked once.
        for (int d = 0; d < c; ++d)
            EXPECT_NE(MP3FieldCode(c).name(), MP3FieldCode(d).name());
    }
}

TEST(MP3FieldCode, NameOfACodeWithoutNameAssertsAndGivesEmpty)
{
    AssertCapture asserts;
    EXPECT_EQ(MP3FieldCode(44).name(), "");
    EXPECT_EQ(MP3FieldCode(-1).name(), "");
    // Each out-of-range call fires the assertion once, and the captured message is the text of the
    // checked condition.
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "m_code >=0 && m_code < (sizeof(MP3FieldCodeName)/sizeof(MP3FieldCodeName[0]))");
}

TEST(MP3FieldCode, ComparesAndOrdersAsItsInteger)
{
    MP3FieldCode title(MP3FieldCode::Title), artist(MP3FieldCode::Artist);
    EXPECT_LT(title, artist);
    EXPECT_EQ(title, MP3FieldCode(7));
    EXPECT_EQ(int(artist), 8);
    // The default constructor sets m_code to 47, which belongs to no group.
    EXPECT_EQ(MP3FieldCode().m_code, 47) << "a default code means no field";
    EXPECT_EQ(Id3v1Tag, 1);
}
