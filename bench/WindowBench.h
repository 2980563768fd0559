#pragma once

// What the benchmarks of the windows share: a clock in milliseconds, letting
// pending events run, the process's memory, and a scratch folder that is
// removed with everything in it, and settings kept there.

#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace windowbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
inline double statusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + line.find(':') + 1) / 1024.0;
    return -1;
}

// A fresh temporary folder, removed with its contents at the end of the scope.
class ScratchFolder {
public:
    ScratchFolder() : m_path(wxFileName::CreateTempFileName("mivolt-bench"))
    {
        wxRemoveFile(m_path);
        wxMkdir(m_path);
    }
    ~ScratchFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const wxString& path() const { return m_path; }

private:
    wxString m_path;
};

// The program's settings in a file of the folder while it lives.
class ScratchSettings {
public:
    explicit ScratchSettings(const wxString& folder)
    {
        ConfigEx::Create();
        m_previous = wxConfigBase::Set(new SettingsConfig(folder + "/Mivolt.conf"));
    }
    ~ScratchSettings()
    {
        delete wxConfigBase::Set(m_previous);
        ConfigEx::Destroy();
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

private:
    wxConfigBase* m_previous = nullptr;
};

} // namespace windowbench
