#include "tags/ReplaceFile.h"

#include <wx/file.h>

bool ReplaceFileContents(const wxString& path, const void* data, std::size_t size)
{
    wxTempFile file;
    if (!file.Open(path))
        return false;
    if (size > 0 && !file.Write(data, size)) {
        file.Discard();
        return false;
    }
    // Flush before the rename: a rename over the target that lands before the
    // data would leave an empty file after a crash.
    if (!file.Flush()) {
        file.Discard();
        return false;
    }
    return file.Commit();
}
