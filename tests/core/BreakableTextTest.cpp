// Words a box may wrap: only those longer than a box's line may be are given
// break opportunities, and the text reads as before.
#include "core/BreakableText.h"

#include <gtest/gtest.h>

// zw is U+200B, a zero-width space; the rows show that Of adds it only inside words longer than 40
// characters, so a word of exactly 40 stays whole.
TEST(BreakableText, OnlyAWordTooLongForALineGetsBreaks)
{
    const wxString zw(wxUniChar(0x200B));
    // At 56 characters this word gets a break after each '/' and '.', and its run of 45 letters is
    // cut after the 40th.
    const wxString longPath = "/srv/" + wxString('a', 45) + "/b.mp3";
    const wxString longName = wxString('x', 100);
    struct Row {
        const char* name;
        wxString text;
        wxString expected;
    };
    const Row rows[] = {
        {"short words", "'/tmp/mivolt-test-abcdef/song.mp3' : the file cannot be read.",
         "'/tmp/mivolt-test-abcdef/song.mp3' : the file cannot be read."},
        {"a word of 40 characters", wxString('y', 40) + " end", wxString('y', 40) + " end"},
        {"a long path: after each separator and every 40 characters",
         "at " + longPath + "\nnext",
         "at /" + zw + "srv/" + zw + wxString('a', 40) + zw + wxString('a', 5) + "/" + zw + "b." + zw + "mp3\nnext"},
        {"no separator: every 40 characters", longName,
         wxString('x', 40) + zw + wxString('x', 40) + zw + wxString('x', 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const wxString made = BreakableText::Of(row.text);
        EXPECT_EQ(made, row.expected);
        // Removing every zero-width space must give back the input, which shows Of inserts nothing
        // else.
        wxString read = made;
        read.Replace(zw, wxString());
        EXPECT_EQ(read, row.text);
    }
}
