// What a look at records of crashed saves set aside reaches the user as: a
// few warnings each whole, or one list of many files.
#include "core/SetAsideNotices.h"

#include "FakeFileTable.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

std::vector<SaveJournalListing::Notice> notices(std::size_t count)
{
    std::vector<SaveJournalListing::Notice> out;
    for (std::size_t i = 0; i < count; ++i) {
        const wxString file = wxString::Format("/media/stick/%02zu.mp3", i);
        const wxString aside = wxString::Format("/home/u/.local/state/Mivolt/saves/1-%zu.undo.set-aside", i);
        out.push_back({file, aside, i == 0, "a save of '" + file + "' was cut short ... '" + aside + "'."});
    }
    return out;
}

} // namespace

TEST(SetAsideNoticesTest, ManyFilesAreOneListAFewAreWarningsEachWhole)
{
    FakeShell shell;
    for (const std::size_t count : {std::size_t(1), std::size_t(10), std::size_t(11), std::size_t(250)}) {
        SCOPED_TRACE(count);
        testutil::LogCapture log;
        SetAsideNotices::Report(notices(count));
        wxLog::FlushActive();
        if (count <= 10) {
            ASSERT_EQ(log.warnings.size(), count);
            EXPECT_EQ(log.warnings[0], notices(count)[0].message);
            continue;
        }
        // The shell's list box: one warning holding a summary of the list.
        ASSERT_EQ(log.warnings.size(), 1u);
        const wxString& box = log.warnings[0];
        EXPECT_TRUE(box.StartsWith(wxString::Format("Saves of %zu files were cut short", count))) << box;
        EXPECT_NE(box.Find("'/media/stick/00.mp3' : another file at that path was left as it is"), wxNOT_FOUND) << box;
        EXPECT_NE(box.Find(wxString::Format("... and %zu more.", count - 10)), wxNOT_FOUND) << box;
    }
}
