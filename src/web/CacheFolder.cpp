/*
 * Finds and makes the application's data folder and folders inside it. Path decides the folder
 * once: the test override, or $XDG_DATA_HOME (else $HOME/.local/share) plus the application name.
 * It then makes that folder and removes old temporary files there. The answer, empty on failure,
 * is kept until Reset or SetForTests. MakeBelow and RealBelow walk a relative path one checked
 * component at a time, and only MakeBelow creates what is missing.
 */
#include "web/CacheFolder.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/utils.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <vector>
#include <cerrno>

namespace {

// This is the shared state behind Path(); decided stays set even when the folder could not be
// made, so a failure is not retried.
struct FolderState {
    bool decided = false;
    bool overridden = false;
    wxString overridePath;
    wxString path;
};

FolderState& State()
{
    static FolderState state;
    return state;
}

wxString UserDataFolder()
{
    wxString base;
    // A relative XDG_DATA_HOME is ignored, and a HOME of "/" gives no folder at all.
    if (!wxGetEnv("XDG_DATA_HOME", &base) || !base.StartsWith("/")) {
        wxString home;
        if (!wxGetEnv("HOME", &home) || !home.StartsWith("/") || home == "/")
            return wxString();
        base = home + "/.local/share";
    }
    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
    // An application name that is not a safe component is replaced by "Mivolt".
    return base + "/" + (CacheFolder::IsSafeComponent(name) ? name : wxString("Mivolt"));
}

bool IsFolder(const wxString& path)
{
    struct stat st;
    // lstat does not follow links, so a link to a folder does not count as a folder here.
    return lstat(path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool CacheFolder::IsSafeComponent(const wxString& name)
{
    // Only letters, digits, dot, underscore and hyphen are allowed, so a component can never hold
    // a slash or be "." or "..".
    if (name.empty() || name.length() > MaxComponent || name == "." || name == "..")
        return false;
    for (const wxUniChar c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool CacheFolder::Make(const wxString& folder)
{
    if (!folder.StartsWith("/") || folder == "/")
        return false;
    if (IsFolder(folder))
        return true;
    // For "/a" the parent is empty and no parent step is taken.
    const size_t slash = folder.rfind('/');
    const wxString parent = folder.substr(0, slash);
    if (!parent.empty() && !IsFolder(parent)) {
        struct stat st;
        // A parent may be a link the user made (a data folder on another
        // disk); only a missing one is created.
        if (stat(parent.fn_str(), &st) != 0 && !Make(parent))
            return false;
    }
    // EEXIST covers a folder made meanwhile, and the check after it refuses a link or file of that
    // name.
    if (mkdir(folder.fn_str(), 0777) != 0 && errno != EEXIST)
        return false;
    return IsFolder(folder);
}

wxString CacheFolder::Path()
{
    FolderState& state = State();
    if (!state.decided) {
        state.decided = true;
        const wxString folder = state.overridden ? state.overridePath : UserDataFolder();
        state.path = Make(folder) ? folder : wxString();
        if (!state.path.empty())
            RemoveStaleTemporaries(state.path);
    }
    return state.path;
}

namespace {

// The folder relative inside the cache folder, each component checked (and
// made when create is set) without following a link.
wxString below(const wxString& relative, bool create)
{
    const wxString base = CacheFolder::Path();
    if (base.empty() || relative.empty())
        return wxString();
    wxString folder = base;
    // "a//b" yields an empty component and "a/../b" yields "..", and both are refused.
    for (const wxString& name : wxSplit(relative, '/', 0)) {
        if (!CacheFolder::IsSafeComponent(name))
            return wxString();
        folder += "/" + name;
        if (IsFolder(folder))
            continue;
        // mkdir makes no folder through a link of that name: it fails.
        if (!create || mkdir(folder.fn_str(), 0777) != 0 || !IsFolder(folder))
            return wxString();
    }
    return folder;
}

} // namespace

wxString CacheFolder::MakeBelow(const wxString& relative)
{
    return below(relative, true);
}

wxString CacheFolder::RealBelow(const wxString& relative)
{
    return below(relative, false);
}

wxString CacheFolder::SubFolder(const wxString& name)
{
    return IsSafeComponent(name) ? MakeBelow(name) : wxString();
}

void CacheFolder::RemoveStaleTemporaries(const wxString& folder)
{
    static const wxString prefix = ".mivolt-new-";
    if (!IsFolder(folder))
        return;
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return;
    const time_t now = time(nullptr);
    std::vector<wxString> stale;
    while (const dirent* entry = readdir(dir)) {
        const wxString name = wxString::FromUTF8(entry->d_name);
        // Only names of exactly the prefix plus six characters are considered.
        if (!name.StartsWith(prefix) || name.length() != prefix.length() + 6)
            continue;
        const wxString path = folder + "/" + name;
        struct stat st;
        // Only regular files untouched for over 60 seconds go, which leaves a file being written
        // right now.
        if (lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60)
            stale.push_back(path);
    }
    closedir(dir);
    // Files are removed after closedir so the folder does not change while it is being read.
    for (const wxString& path : stale)
        unlink(path.fn_str());
}

void CacheFolder::SetForTests(const wxString& folder)
{
    FolderState& state = State();
    // Clearing decided makes the next Path() decide again with the override.
    state = FolderState();
    state.overridden = true;
    state.overridePath = folder;
}

void CacheFolder::Reset()
{
    State() = FolderState();
}
