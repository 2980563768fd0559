#include "tags/ReplaceFile.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The file that a write to path lands in: a symbolic link is followed, so the
// user's link stays a link and the file it points to gets the new contents.
wxString writeTarget(const wxString& path)
{
    struct stat st;
    if (lstat(path.fn_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!realpath(path.fn_str(), resolved))
        return path; // a dangling link is replaced like a missing file
    return wxString(resolved, *wxConvFileName);
}

// Mode for the new file: the old file's, else what a newly created file gets
// under the user's umask.
mode_t newFileMode(const wxString& path)
{
    struct stat st;
    if (stat(path.fn_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = umask(0777);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileContents(const wxString& path, const void* data, std::size_t size)
{
    wxString target = writeTarget(path);
    struct stat st;
    if (stat(target.fn_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        wxLogError("'%s' is not a regular file.", target);
        return false;
    }

    wxFile file;
    wxString temp = wxFileName::CreateTempFileName(target, &file);
    if (temp.empty())
        return false;
    bool ok = chmod(temp.fn_str(), newFileMode(target)) == 0;
    ok = ok && (size == 0 || file.Write(data, size) == size);
    // Flush before the rename: a rename over the target that lands before the
    // data would leave an empty file after a crash.
    ok = ok && file.Flush();
    ok = file.Close() && ok;
    if (ok && std::rename(temp.fn_str(), target.fn_str()) == 0)
        return true;
    wxLogSysError("Can not replace '%s'", target);
    wxRemoveFile(temp);
    return false;
}
