#include "core/SetAsideNotices.h"

#include "core/FileListMessage.h"
#include "core/ShellServices.h"

#include <wx/log.h>

void SetAsideNotices::Report(const std::vector<SaveJournalListing::Notice>& notices)
{
    if (notices.size() <= FileListMessage::MaxNamed) {
        for (const SaveJournalListing::Notice& notice : notices)
            wxLogWarning("%s", notice.message);
        return;
    }
    FileListMessage list(wxString::Format("Saves of %zu files were cut short, and the files have not been found for "
                                          "30 days since; the bytes the saves had overwritten were set aside:",
                                          notices.size()));
    for (const SaveJournalListing::Notice& notice : notices)
        list.add(notice.file, notice.another ? "another file at that path was left as it is; the bytes are kept in '" +
                                      notice.aside + "'."
                                             : "the bytes are kept in '" + notice.aside + "'.");
    ShellServices::Instance()->showFileListWarning(list);
}
