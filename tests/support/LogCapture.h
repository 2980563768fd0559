#pragma once

// Collects the error messages a test provokes.

#include <wx/log.h>

#include <vector>

namespace testutil {

// Collects the messages logged at error level, and apart from them those at
// warning level, while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() : m_old(wxLog::SetActiveTarget(this)), m_oldLevel(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~LogCapture() override
    {
        wxLog::SetActiveTarget(m_old);
        wxLog::SetLogLevel(m_oldLevel);
    }

    std::vector<wxString> errors;
    std::vector<wxString> warnings;

    bool has(const wxString& text) const
    {
        for (const wxString& e : errors)
            if (e == text)
                return true;
        return false;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(msg);
        else if (level == wxLOG_Warning)
            warnings.push_back(msg);
    }

private:
    wxLog* m_old;
    wxLogLevel m_oldLevel;
};

} // namespace testutil
