#include "web/CacheFolder.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <cerrno>

namespace {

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
    if (!wxGetEnv("XDG_DATA_HOME", &base) || !base.StartsWith("/")) {
        wxString home;
        if (!wxGetEnv("HOME", &home) || !home.StartsWith("/") || home == "/")
            return wxString();
        base = home + "/.local/share";
    }
    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
    return base + "/" + (CacheFolder::IsSafeComponent(name) ? name : wxString("Mivolt"));
}

bool IsFolder(const wxString& path)
{
    struct stat st;
    return lstat(path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool CacheFolder::IsSafeComponent(const wxString& name)
{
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
    const size_t slash = folder.rfind('/');
    const wxString parent = folder.substr(0, slash);
    if (!parent.empty() && !IsFolder(parent)) {
        struct stat st;
        // A parent may be a link the user made (a data folder on another
        // disk); only a missing one is created.
        if (stat(parent.fn_str(), &st) != 0 && !Make(parent))
            return false;
    }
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
    }
    return state.path;
}

wxString CacheFolder::SubFolder(const wxString& name)
{
    const wxString base = Path();
    if (base.empty() || !IsSafeComponent(name))
        return wxString();
    const wxString folder = base + "/" + name;
    return Make(folder) ? folder : wxString();
}

void CacheFolder::SetForTests(const wxString& folder)
{
    FolderState& state = State();
    state = FolderState();
    state.overridden = true;
    state.overridePath = folder;
}

void CacheFolder::Reset()
{
    State() = FolderState();
}
