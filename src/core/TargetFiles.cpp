/*
 * Hands out file paths that do not yet exist, cleaning the name first and adding a counter when
 * needed. Each path handed out is remembered in m_own.
 */
#include "core/TargetFiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>

wxString TargetFiles::CleanName(const wxString& name)
{
    wxString clean;
    clean.reserve(name.length());
    for (wxUniChar c : name) {
        // A separator would take the file into another folder; control
        // characters make names that no file manager shows properly.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            clean += '_';
        else
            clean += c;
    }
    // Names that would be empty or would mean the folder itself get a prefix: "" becomes "_" and
    // ".." becomes "_..".
    if (clean.empty() || clean == "." || clean == "..")
        clean = "_" + clean;
    return clean;
}

wxString TargetFiles::freePath(const wxString& folder, const wxString& name, const wxString& ext)
{
    const wxString base = CleanName(name);
    const wxString dot = ext.empty() ? wxString() : "." + CleanName(ext);
    wxFileName dir = wxFileName::DirName(folder);
    wxString path = dir.GetPathWithSep() + base + dot;
    // With song.mp3 and song-1.mp3 present, the loop returns song-2.mp3. A path this object handed
    // out before counts as free even though it exists.
    for (int n = 1; !isOwn(path) && (wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)); ++n)
        path = dir.GetPathWithSep() + wxString::Format("%s-%d", base, n) + dot;
    m_own.insert(path);
    return path;
}

wxString TargetFiles::freePath(const wxString& path)
{
    const wxFileName name(path);
    return freePath(name.GetPath(wxPATH_GET_VOLUME), name.GetName(), name.GetExt());
}
