#pragma once

// What the benchmarks of the windows share: the clock, letting the window
// paint, and an application that runs a benchmark over a folder (the one
// named on the command line, or N synthetic files in a temporary folder) with
// a settings file of its own.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" Bench [FOLDER] [N]

#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"

#include "SyntheticMp3.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace windowbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

// A folder of the run's own in the temporary directory, removed with all in
// it when the run ends, so that no run leaves files or settings behind.
class TempFolder {
public:
    TempFolder() : m_path(wxFileName::CreateTempFileName("mivolt-bench"))
    {
        wxRemoveFile(m_path);
        wxMkdir(m_path);
    }
    ~TempFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const wxString& path() const { return m_path; }

private:
    wxString m_path;
};

// COUNT synthetic files written to TEMP/music, every PICTUREEVERY-th with a
// picture (none for 0); returns that folder.
inline wxString writeSynthetic(const wxString& temp, int count, int pictureEvery)
{
    const wxString folder = temp + "/music";
    std::printf("writing %d synthetic files...\n", count);
    synthetic::generate(folder, count, pictureEvery, 16 * 1024);
    return folder;
}

// The folder of the command line ([FOLDER] [N]), or, without one, N
// synthetic files (DEFAULTCOUNT without N) written to TEMP/music.
inline wxString commandLineFolder(const wxApp& app, const wxString& temp, int defaultCount)
{
    wxString folder;
    int count = defaultCount;
    if (app.argc > 1)
        folder = app.argv[1];
    if (app.argc > 2)
        count = std::atoi(app.argv[2].utf8_str());
    if (folder.empty())
        folder = writeSynthetic(temp, count, 10);
    return folder;
}

// The settings in a file of the run's folder while it lives, for the
// benchmarks that build the windows without the program's start: every run
// is a first start and the user's settings are never touched.
class OwnSettings {
public:
    explicit OwnSettings(const wxString& temp)
    {
        ConfigEx::Create();
        m_previous = wxConfigBase::Set(new SettingsConfig(temp + "/Mivolt.conf"));
    }
    ~OwnSettings()
    {
        delete wxConfigBase::Set(m_previous);
        ConfigEx::Destroy();
    }
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;

private:
    wxConfigBase* m_previous = nullptr;
};

// The program started as it starts for the user, but with its home in the
// run's folder, so that its settings are those of a first start.
inline void homeIn(const wxString& temp)
{
    wxSetEnv("HOME", temp);
    wxUnsetEnv("XDG_CONFIG_HOME");
}

class App : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetLogLevel(wxLOG_Error);
        wxInitAllImageHandlers();
        const TempFolder temp;
        const wxString folder = commandLineFolder(*this, temp.path(), 10000);
        const OwnSettings settings(temp.path());
        run(folder);
        return false;
    }

protected:
    virtual void run(const wxString& folder) = 0;
};

} // namespace windowbench
