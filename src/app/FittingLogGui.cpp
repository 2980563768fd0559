#include "app/FittingLogGui.h"

#include "core/BreakableText.h"

void FittingLogGui::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    wxLogGui::DoLogRecord(level, BreakableText::Of(message), info);
}
