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

#include <chrono>
#include <cstdio>
#include <cstdlib>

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

class App : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetLogLevel(wxLOG_Error);
        wxInitAllImageHandlers();
        wxString folder;
        int count = 10000;
        if (argc > 1)
            folder = argv[1];
        if (argc > 2)
            count = std::atoi(argv[2].utf8_str());
        const wxString temp = wxFileName::CreateTempFileName("mivolt-bench");
        wxRemoveFile(temp);
        wxMkdir(temp);
        if (folder.empty()) {
            folder = temp + "/music";
            wxMkdir(folder);
            std::printf("writing %d synthetic files...\n", count);
            synthetic::generate(folder, count, 10, 16 * 1024);
        }
        ConfigEx::Create();
        wxConfigBase* previous = wxConfigBase::Set(new SettingsConfig(temp + "/Mivolt.conf"));
        run(folder);
        delete wxConfigBase::Set(previous);
        ConfigEx::Destroy();
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return false;
    }

protected:
    virtual void run(const wxString& folder) = 0;
};

} // namespace windowbench
