#pragma once

#include <wx/string.h>

// Makes a folder the process's working directory for a scope. Files of the
// loaded folder keep paths relative to it, so every load, save and re-read
// runs under one. The previous directory comes back on destruction, also when
// the change failed.
class CurrentDirGuard {
public:
    explicit CurrentDirGuard(const wxString& folder);
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

    // Whether the folder became the working directory.
    bool ok() const { return m_ok; }

private:
    wxString m_previous;
    bool m_ok;
};
