#pragma once

#include "core/FileListMessage.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

// The files a save left unsaved, each with what went wrong. Every cause still
// goes to the log as it happens, as information (no message box per file); at
// the end the user gets one message that lists the files and their causes.
class SaveFailures {
public:
    // Runs save, keeping the errors it logs (they are passed on to the log as
    // well); when it fails, the file at path is added with them.
    bool run(const wxString& path, const std::function<bool()>& save);
    // For saves made in steps, many files at a time (SaveBatch): what step
    // logs is kept for the file numbered index...
    void during(std::size_t index, const std::function<void()>& step);
    // ...until its save ended: when it failed, the file at path is added with
    // what its steps logged.
    void ended(std::size_t index, const wxString& path, bool saved);
    // Adds a file that was not saved for a reason of the caller's own.
    void add(const wxString& path, const wxString& cause);

    bool empty() const { return m_files.empty(); }
    std::size_t count() const { return m_files.size(); }
    // The failed files, each with its causes, for the user.
    FileListMessage list() const;
    // The list's summary; empty when every file was saved.
    wxString message() const;
    // Shows the list through the shell's services, when there is one.
    void report() const;

private:
    struct Failure {
        wxString path;
        std::vector<wxString> causes;
    };
    std::vector<Failure> m_files;
    std::map<std::size_t, std::vector<wxString>> m_pending;
};
