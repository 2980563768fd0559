#include "core/wxDirTraverserMp3Cnt.h"

#include "core/WaitProgress.h"
#include "tags/FilePaths.h"

#include <wx/wxcrt.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The root when empty: the scan's paths are built as folder + '/' + name.
std::string nativeFolder(const wxString& folder)
{
    return folder.empty() ? std::string("/") : std::string(folder.fn_str());
}

wxString childPrefix(const wxString& folder)
{
    return folder.EndsWith("/") ? folder : folder + '/';
}

enum class EntryKind { Other, Folder, File };

// Links to folders count as "other": following them could walk the same
// folder twice, or forever.
EntryKind kindOf(const std::string& folder, const std::string& name, unsigned char type)
{
    if (type == DT_DIR)
        return EntryKind::Folder;
    if (type == DT_REG)
        return EntryKind::File;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return EntryKind::Other;
    const std::string bytes = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
    struct stat st;
    int error = 0;
    if (type == DT_UNKNOWN) {
        if (!FilePaths::Stat(bytes, st, error, false))
            return EntryKind::Other;
        if (S_ISDIR(st.st_mode))
            return EntryKind::Folder;
        if (!S_ISLNK(st.st_mode))
            return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    if (!FilePaths::Stat(bytes, st, error))
        return EntryKind::Other;
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Sorts names in place. A wxString is copied where it is moved (wx 3.2): the
// names are ordered through pointers and then swapped into their places.
void sortNames(std::vector<wxString>& names)
{
    std::vector<wxString*> order;
    order.reserve(names.size());
    for (wxString& name : names)
        order.push_back(&name);
    std::sort(order.begin(), order.end(), [](const wxString* a, const wxString* b) { return *a < *b; });
    std::vector<wxString> sorted(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i].swap(*order[i]);
    names.swap(sorted);
}

bool listFolder(const wxString& folder, bool withDirs, std::vector<wxString>& dirs, std::vector<wxString>& files)
{
    std::vector<FilePaths::Entry> entries;
    int error = 0;
    const std::string native = nativeFolder(folder);
    // A folder that fails half-way is scanned as far as it could be read.
    if (!FilePaths::ListFolder(native, entries, error) && entries.empty())
        return false;
    // Room for every name: growing would copy them.
    files.reserve(entries.size());
    if (withDirs)
        dirs.reserve(entries.size());
    for (const FilePaths::Entry& entry : entries) {
        wxString name(entry.name.c_str(), *wxConvFileName);
        if (name.empty())
            continue; // a name that the program could not open again
        const bool mp3 = wxDirTraverserMp3Cnt::IsMp3Name(name);
        if (!mp3 && !withDirs)
            continue;
        switch (kindOf(native, entry.name, entry.type)) {
        case EntryKind::Folder:
            if (withDirs) {
                dirs.emplace_back();
                dirs.back().swap(name);
            }
            break;
        case EntryKind::File:
            if (mp3) {
                files.emplace_back();
                files.back().swap(name);
            }
            break;
        case EntryKind::Other:
            break;
        }
    }
    sortNames(dirs);
    sortNames(files);
    return true;
}

// Returns false when the sink asked to stop.
bool walk(const wxString& folder, wxDirTraverser& sink, bool withDirs)
{
    std::vector<wxString> dirs, files;
    if (!listFolder(folder, withDirs, dirs, files))
        return true; // skipped, as an unreadable subfolder is
    const wxString prefix = childPrefix(folder);
    for (const wxString& name : dirs) {
        const wxString path = prefix + name;
        switch (sink.OnDir(path)) {
        case wxDIR_STOP:
            return false;
        case wxDIR_IGNORE:
            break;
        default:
            if (!walk(path, sink, withDirs))
                return false;
            break;
        }
    }
    // The file collection's own sink takes each path without a copy.
    auto* const collector = dynamic_cast<wxDirTraverserMp3Cnt*>(&sink);
    if (collector)
        collector->expectFiles(files.size());
    for (const wxString& name : files) {
        wxString path;
        path.reserve(prefix.length() + name.length());
        path += prefix;
        path += name;
        if ((collector ? collector->takeFile(path) : sink.OnFile(path)) == wxDIR_STOP)
            return false;
    }
    return true;
}

} // namespace

wxDirTraverserMp3Cnt::wxDirTraverserMp3Cnt(WaitProgress* dialog, const wxString& root, wxArrayString* paths)
    : m_dialog(dialog)
    , m_root(root)
    , m_paths(paths)
{
}

wxDirTraverseResult wxDirTraverserMp3Cnt::OnFile(const wxString& path)
{
    wxString copy(path);
    return takeFile(copy);
}

void wxDirTraverserMp3Cnt::expectFiles(std::size_t count)
{
    // Growing the array copies every path in it: room is made in steps that
    // at least double it.
    const std::size_t needed = m_paths->GetCount() + count;
    if (needed <= m_room)
        return;
    m_room = std::max(needed, 2 * m_room);
    m_paths->Alloc(m_room);
}

wxDirTraverseResult wxDirTraverserMp3Cnt::takeFile(wxString& path)
{
    if (!m_running)
        return wxDIR_STOP;
    ++m_filesFound;
    m_paths->Add(wxString());
    m_paths->Last().swap(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxDirTraverserMp3Cnt::OnDir(const wxString& path)
{
    if (!m_running)
        return wxDIR_STOP;
    ++m_foldersSeen;
    if (m_foldersSeen % 10 == 0) {
        if (!m_dialog->isShown()) {
            m_dialog->setParentEnabled(false);
            m_dialog->show(true);
        }
        m_dialog->setProgress(m_filesFound);
        m_dialog->setMessage(path.StartsWith(m_root) ? path.Mid(m_root.length()) : path);
        m_dialog->yield();
    }
    if (m_dialog->stopped()) {
        m_running = false;
        return wxDIR_STOP;
    }
    return wxDIR_CONTINUE;
}

bool wxDirTraverserMp3Cnt::Traverse(const wxString& folder, wxDirTraverser& sink, bool withDirs)
{
    if (!CanOpen(folder))
        return false;
    walk(folder, sink, withDirs);
    return true;
}

bool wxDirTraverserMp3Cnt::CanOpen(const wxString& folder)
{
    int error = 0;
    return FilePaths::CanList(nativeFolder(folder), error);
}

bool wxDirTraverserMp3Cnt::IsMp3Name(const wxString& name)
{
    // Every name of a folder passes here: compared in place, without the
    // two strings that cutting and lowering the ending would make.
    const std::size_t length = name.length();
    if (length < 4)
        return false;
    const wxStringCharType* end = name.wx_str() + length;
    return end[-4] == '.' && wxTolower(end[-3]) == 'm' && wxTolower(end[-2]) == 'p' && end[-1] == '3';
}
