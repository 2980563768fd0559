#include "core/TempPlaylistFiles.h"

#include <wx/filefn.h>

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
    for (const wxString& path : m_paths)
        if (wxFileExists(path))
            wxRemoveFile(path);
    std::vector<wxString>().swap(m_paths);
}
