#pragma once

#include <wx/log.h>

// The window's log: its boxes wrap a word wider than the screen (a path in a
// message) instead of growing past the screen's edges.
class FittingLogGui : public wxLogGui {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};
