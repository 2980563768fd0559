/*
 * Turns a list of set-aside notices into one warning shown through the current ShellServices. The
 * warning has a heading in the singular or plural, then one line per file naming where its
 * overwritten bytes are kept. A line also notes when another file already stood at the original
 * path.
 */
#include "core/SetAsideNotices.h"

#include "core/FileListMessage.h"
#include "core/ShellServices.h"

void SetAsideNotices::Report(const std::vector<SaveJournalListing::Notice>& notices)
{
    // An empty list shows nothing at all.
    if (notices.empty())
        return;
    FileListMessage list(
        notices.size() == 1 ? wxString("A save of a file was cut short, and the file has not been found for 30 days "
                                       "since; the bytes the save had overwritten were set aside:")
                            : wxString::Format("Saves of %zu files were cut short, and the files have not been found "
                                               "for 30 days since; the bytes the saves had overwritten were set aside:",
                                               notices.size()));
    for (const SaveJournalListing::Notice& notice : notices)
        list.add(notice.file,
                 notice.another
                     ? "another file at that path was left as it is; the bytes are kept in '" + notice.aside + "'."
                     : "the bytes are kept in '" + notice.aside + "'.");
    ShellServices::Instance()->showFileListWarning(list);
}
