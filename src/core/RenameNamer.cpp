#include "core/RenameNamer.h"

#include "core/FieldService.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Patterns.h"
#include "core/Utilities.h"
#include "tags/FilePaths.h"
#include "tags/FileNameConv.h"
#include "tags/MP3File.h"

#include <sys/stat.h>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Validation and the transform of the name field: the characters no name can
// hold become "_", and ".mp3" is added when the name does not end with it.
wxString checkedName(const wxString& name)
{
    const wxString valid = ValidateField(MP3FieldCode::Filename)(name);
    return valid.empty() ? valid : TransformField(MP3FieldCode::Filename)(valid);
}

bool isNoName(const wxString& name)
{
    return name.empty() || StripMp3Extension(name).empty() || name == "." || name == "..";
}

// "Name.mp3" with n: "Name (n).mp3", keeping the extension as written.
wxString numbered(const wxString& name, int n)
{
    const wxString stem = StripMp3Extension(name);
    return wxString::Format("%s (%d)%s", stem, n, name.Mid(stem.length()));
}

} // namespace

RenameNamer::RenameNamer(const TaskRename& task) : m_task(task) {}

void RenameNamer::reset()
{
    m_given.clear();
    m_pending.clear();
    m_indexedFolders.clear();
}

wxString RenameNamer::baseName(const MP3File& before, long counter) const
{
    if (m_task.count() != 1)
        return wxString();
    const wxString pattern = m_task.valueAt(0);
    if (pattern.empty())
        return wxString();
    wxString name;
    {
        TagModeTablesGuard tables(m_task.m_tagMode);
        // Values of the ID3v1 side come in the form the user sees.
        name = checkedName(ExpandPatternByEnc(pattern, before, counter, MP3FieldCode::Filename));
        if (name.empty())
            return name;
        name = ApplyReplacePair(m_task.m_replace, name);
        if (m_task.m_maxLength != 0)
            name = TruncateFilename(name, m_task.m_maxLength);
        name = ChangeCase(name, m_task.m_caseMode);
        // The replacement may have brought back a character no name can hold.
        name = checkedName(name);
    }
    return isNoName(name) ? wxString() : name;
}

wxString RenameNamer::nameFor(std::int32_t fnum, const MP3File& file, const MP3File& before, long counter)
{
    const wxString base = baseName(before, counter);
    if (base.empty())
        return base;
    const std::string folder = folderOf(file.nativePath());
    wxString name = base;
    for (int n = 2; isTaken(fnum, folder, file, name); ++n) {
        if (n > MaxNumber)
            return wxString();
        name = numbered(base, n);
    }
    m_given.insert({folder, name});
    return name;
}

bool RenameNamer::isTaken(std::int32_t fnum, const std::string& folder, const MP3File& file, const wxString& name)
{
    const std::string& path = file.nativePath();
    std::string bytes;
    if (!FileNameConv::Encode(name, bytes))
        return true;
    // The file's own name is never taken from it.
    if (!path.empty() && path == folder + bytes)
        return false;
    if (m_given.count({folder, name}))
        return true;
    indexPending(folder);
    auto pending = m_pending.find({folder, name});
    if (pending != m_pending.end() && pending->second != fnum)
        return true;
    if (path.empty())
        return false;
    struct stat existing, own;
    int error = 0;
    if (!FilePaths::Stat(folder + bytes, existing, error, false))
        return false;
    // Another link to this very file, or the same file under another letter
    // case on a file system that ignores case, is no other file.
    return !(FilePaths::Stat(path, own, error, false) && own.st_dev == existing.st_dev &&
             own.st_ino == existing.st_ino);
}

void RenameNamer::indexPending(const std::string& folder)
{
    if (!m_indexedFolders.insert(folder).second || !FilesChanger::Exists() || !FilesCollection::Exists())
        return;
    FilesChanger* changer = FilesChanger::Instance();
    const int count = FilesCollection::Instance()->count();
    for (int fnum = 0; fnum < count; ++fnum) {
        const MP3File* loaded = changer->file(fnum);
        // A new name waits only in a modified file.
        if (!loaded || !loaded->isModified())
            continue;
        const std::string& path = loaded->nativePath();
        // Only the folder's own files; the others are passed over cheaply.
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
            path.find('/', folder.size()) != std::string::npos)
            continue;
        const wxString wanted = loaded->getField(MP3FieldCode::Filename);
        std::string bytes;
        if (!FileNameConv::Encode(wanted, bytes) || path.compare(folder.size(), std::string::npos, bytes) == 0)
            continue;
        m_pending.emplace(FolderName{folder, wanted}, fnum);
    }
}
