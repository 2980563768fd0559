#include "core/CurrentFileHub.h"

#include "core/FilesCollection.h"
#include "core/Launcher.h"

#include <wx/cmdline.h>

CurrentFileHub* CurrentFileHub::m_instance = nullptr;

CurrentFileHub* CurrentFileHub::Instance()
{
    if (!m_instance)
        m_instance = new CurrentFileHub;
    return m_instance;
}

void CurrentFileHub::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

void CurrentFileHub::setCurrent(int fnum, MP3File* file)
{
    m_fnum = fnum;
    m_file = file;
}

wxArrayString CurrentFileHub::OpenArguments(const wxString& command, const wxString& marker, const wxString& path)
{
    wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    for (wxString& arg : args)
        arg.Replace(marker, path);
    return args;
}

void CurrentFileHub::openCurrentFile() const
{
    if (!m_file)
        return;
    const wxString path = FilesCollection::Instance()->filePath(m_file);
    Launcher* launcher = Launcher::Instance();
    if (m_defaultOpener && launcher->openCommand("mp3", path).empty()) {
        m_defaultOpener(path);
        return;
    }
    launcher->openFile(path, "mp3");
}
