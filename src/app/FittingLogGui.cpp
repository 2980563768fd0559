#include "app/FittingLogGui.h"

#include "core/BreakableText.h"

void FittingLogGui::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    // Only what a box shows: the debug log keeps the text as it is.
    wxLogGui::DoLogRecord(level, level <= wxLOG_Message ? BreakableText::Of(message) : message, info);
}
