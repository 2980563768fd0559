// What a look at records of crashed saves set aside reaches the user as: one
// list of files, however many.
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

TEST(SetAsideNoticesTest, OneLookIsOneListOfFiles)
{
    FakeShell shell;
    for (const std::size_t count : {std::size_t(1), std::size_t(10), std::size_t(11), std::size_t(250)}) {
        SCOPED_TRACE(count);
        testutil::LogCapture log;
        SetAsideNotices::Report(notices(count));
        wxLog::FlushActive();
        // The shell's list box: one warning holding a summary of the list.
        ASSERT_EQ(log.warnings.size(), 1u);
        const wxString& box = log.warnings[0];
        EXPECT_TRUE(box.StartsWith(count == 1 ? wxString("A save of a file was cut short")
                                              : wxString::Format("Saves of %zu files were cut short", count)))
            << box;
        EXPECT_NE(box.Find("'/media/stick/00.mp3' : another file at that path was left as it is"), wxNOT_FOUND) << box;
        if (count > 10) {
            EXPECT_NE(box.Find(wxString::Format("\n... and %zu more.", count - 10)), wxNOT_FOUND) << box;
        } else {
            EXPECT_EQ(box.Find("... and"), wxNOT_FOUND) << box;
        }
    }
}
