#include "core/SaveFailures.h"

#include "core/ShellServices.h"

#include <wx/log.h>

namespace {

// Keeps the errors and warnings logged while it is the active target, and
// passes every message on to the target it replaced.
class CauseRecorder : public wxLog {
public:
    CauseRecorder() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CauseRecorder() override { wxLog::SetActiveTarget(m_previous); }
    CauseRecorder(const CauseRecorder&) = delete;
    CauseRecorder& operator=(const CauseRecorder&) = delete;

    std::vector<wxString> causes;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Warning)
            causes.push_back(msg);
        // The user reads every cause once, in the summary at the end: the log
        // keeps them at debug level. A window's log shows a box for
        // information too (at its next flush, which the next file's recorder
        // triggers), so information would still be one box per file.
        if (m_previous)
            m_previous->LogRecord(level <= wxLOG_Warning ? wxLogLevel(wxLOG_Debug) : level, msg, info);
    }

private:
    wxLog* m_previous;
};

} // namespace

bool SaveFailures::run(const wxString& path, const std::function<bool()>& save)
{
    std::vector<wxString> causes;
    bool saved;
    {
        CauseRecorder recorder;
        saved = save();
        causes.swap(recorder.causes);
    }
    if (!saved)
        m_files.push_back(Failure{path, causes});
    return saved;
}

void SaveFailures::during(std::size_t index, const std::function<void()>& step)
{
    std::vector<wxString>& causes = m_pending[index];
    CauseRecorder recorder;
    step();
    causes.insert(causes.end(), recorder.causes.begin(), recorder.causes.end());
}

void SaveFailures::ended(std::size_t index, const wxString& path, bool saved)
{
    const auto found = m_pending.find(index);
    if (!saved)
        m_files.push_back(Failure{path, found != m_pending.end() ? found->second : std::vector<wxString>()});
    if (found != m_pending.end())
        m_pending.erase(found);
}

void SaveFailures::add(const wxString& path, const wxString& cause)
{
    m_files.push_back(Failure{path, {cause}});
}

FileListMessage SaveFailures::list() const
{
    FileListMessage list(
        m_files.size() == 1
            ? wxString("1 file could not be saved; it keeps its changes:")
            : wxString::Format("%zu files could not be saved; they keep their changes:", m_files.size()),
        "All for the same reason: ");
    for (const Failure& failure : m_files) {
        // The tag model's messages start with the file's path: the list names
        // the file once, and causes that read alike can be said once.
        const wxString named = "'" + failure.path + "' : ";
        wxString reason;
        for (const wxString& cause : failure.causes) {
            wxString rest;
            if (!reason.empty())
                reason << " ";
            reason << (cause.StartsWith(named, &rest) ? rest : cause);
        }
        list.add(failure.path, reason.empty() ? wxString("the file could not be saved.") : reason);
    }
    return list;
}

wxString SaveFailures::message() const
{
    return m_files.empty() ? wxString() : list().summary();
}

void SaveFailures::report() const
{
    if (!m_files.empty())
        ShellServices::Instance()->showFileList(list());
}
