#pragma once

#include <wx/string.h>

#include <set>

// Names of the picture and lyrics files one command writes. A name made from a
// file name or tag text is cleaned of what a file name cannot hold, so that the
// file stays in the folder the command chose. A file that exists and that this
// command did not write is never replaced: the name gets the next free "-N"
// suffix instead. The command may write its own files again (a redo).
class TargetFiles {
public:
    // name without separators, control characters and the names "." and "..";
    // "_" for a name with nothing left.
    static wxString CleanName(const wxString& name);

    // A free path for folder/name.ext (ext may be empty), reserved for this
    // command.
    wxString freePath(const wxString& folder, const wxString& name, const wxString& ext);
    // The same for a full path the user chose.
    wxString freePath(const wxString& path);
    bool isOwn(const wxString& path) const { return m_own.count(path) != 0; }

private:
    std::set<wxString> m_own;
};
