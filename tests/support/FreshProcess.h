#pragma once

// One test of the running test program, run again in a process of its own:
// what a first process kept (settings, files) is read back by a second one
// that starts from nothing, as a restarted program does; or a window is
// shown on a screen of another size than the one the tests run on.

#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace testutil {

// Runs command (ending in this test program) with the (disabled) test of that
// full name, in an environment of its own. True when it ran and passed;
// output receives what it printed.
inline bool passesAsRun(const wxString& command, const wxString& test, const wxExecuteEnv& env, wxString* output)
{
    wxArrayString lines, errors;
    const long code = wxExecute(command + " --gtest_also_run_disabled_tests --gtest_filter=" + test, lines, errors,
                                wxEXEC_SYNC, &env);
    output->clear();
    for (const wxString& line : lines)
        *output << line << "\n";
    for (const wxString& line : errors)
        *output << line << "\n";
    return code == 0 && output->Find("[  PASSED  ] 1 test") != wxNOT_FOUND;
}

// Runs the (disabled) test of that full name in a new process of this test
// program, with variable set to value in its environment. True when it ran
// and passed; output receives what it printed.
inline bool passesInFreshProcess(const wxString& test, const wxString& variable, const wxString& value,
                                 wxString* output)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env[variable] = value;
    return passesAsRun(wxStandardPaths::Get().GetExecutablePath(), test, env, output);
}

// Runs the (disabled) test of that full name in a new process of this test
// program on an Xvfb screen of its own, of size ("800x600"). True when it
// ran and passed; output receives what it printed.
inline bool passesOnScreen(const wxString& test, const wxString& size, wxString* output)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    return passesAsRun("xvfb-run -a -s \"-screen 0 " + size + "x24\" " + wxStandardPaths::Get().GetExecutablePath(),
                       test, env, output);
}

} // namespace testutil
