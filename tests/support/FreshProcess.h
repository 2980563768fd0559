#pragma once

// One test of the running test program, run again in a process of its own:
// what a first process kept (settings, files) is read back by a second one
// that starts from nothing, as a restarted program does.

#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace testutil {

// Runs the (disabled) test of that full name in a new process of this test
// program, with variable set to value in its environment. True when it ran
// and passed; output receives what it printed.
inline bool passesInFreshProcess(const wxString& test, const wxString& variable, const wxString& value,
                                 wxString* output)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env[variable] = value;
    wxArrayString lines, errors;
    const wxString self = wxStandardPaths::Get().GetExecutablePath();
    const long code = wxExecute(self + " --gtest_also_run_disabled_tests --gtest_filter=" + test, lines, errors,
                                wxEXEC_SYNC, &env);
    output->clear();
    for (const wxString& line : lines)
        *output << line << "\n";
    return code == 0 && output->Find("[  PASSED  ] 1 test") != wxNOT_FOUND;
}

} // namespace testutil
