#include "core/CurrentFileHub.h"

#include "core/FilesCollection.h"

#include <wx/cmdline.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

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

namespace {

// The path as one argument of its own, never through a shell.
void runAsync(const wxArrayString& args)
{
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : args)
        argv.push_back(arg.wc_str());
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_ASYNC);
}

} // namespace

void CurrentFileHub::openCurrentFile() const
{
    if (!m_file)
        return;
    const wxString path = FilesCollection::Instance()->filePath(m_file);
    // The open command is asked for a marker rather than the path: the
    // command line is split first, so the path becomes exactly one argument.
    const wxString marker = "MivoltOpenFileMarker";
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("mp3"));
    wxString command;
    if (type && type->GetOpenCommand(&command, wxFileType::MessageParameters(marker, wxString())) &&
        command.Find(marker) != wxNOT_FOUND) {
        const wxArrayString args = OpenArguments(command, marker, path);
        if (!args.empty()) {
            runAsync(args);
            return;
        }
    }
    if (m_defaultOpener) {
        m_defaultOpener(path);
        return;
    }
    wxArrayString args;
    args.push_back("xdg-open");
    args.push_back(path);
    runAsync(args);
}
