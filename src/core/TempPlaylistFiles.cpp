#include "core/TempPlaylistFiles.h"

#include "tags/FilePaths.h"

TempPlaylistFiles* TempPlaylistFiles::m_instance = nullptr;

TempPlaylistFiles* TempPlaylistFiles::Instance()
{
    if (!m_instance)
        m_instance = new TempPlaylistFiles;
    return m_instance;
}

void TempPlaylistFiles::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

TempPlaylistFiles::~TempPlaylistFiles()
{
    removeAll();
}

void TempPlaylistFiles::add(const wxString& path)
{
    m_paths.push_back(path);
}

void TempPlaylistFiles::removeAll()
{
    // Best effort: a playlist the player still holds, or one already gone, is
    // no reason to keep the others.
    int error = 0;
    for (const wxString& path : m_paths)
        FilePaths::Remove(path, error);
    std::vector<wxString>().swap(m_paths);
}
