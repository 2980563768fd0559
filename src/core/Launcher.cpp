/*
 * Opens files and web addresses with outside programs through one Launcher reached by Instance:
 * the launcher that has been set, else a built-in fallback. openFile asks the file's type for its
 * open command with a marker in place of the path, and CommandFor either puts the path in as one
 * argument or refuses the command. A refused command is reported and not run. A path holding
 * characters that are not plain is first swapped for a plain-named link from LaunchLinks, and the
 * command is built again for that link. When the type gives no usable command, xdg-open is started
 * with the path.
 */
#include "core/Launcher.h"

#include "core/CurrentFileHub.h"
#include "core/LaunchLinks.h"
#include "core/ShellServices.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

namespace {

// Used whenever no launcher has been set, so Instance never returns null.
Launcher s_fallback;
Launcher* s_launcher = nullptr;

} // namespace

// Clears the global only when this object is the one set, so a launcher destroyed after being
// replaced leaves the newer one in place.
Launcher::~Launcher()
{
    if (s_launcher == this)
        s_launcher = nullptr;
}

Launcher* Launcher::Instance()
{
    return s_launcher ? s_launcher : &s_fallback;
}

// Returns the launcher set before, so a caller can put it back later; setting null brings back the
// fallback.
Launcher* Launcher::SetInstance(Launcher* launcher)
{
    Launcher* previous = s_launcher;
    s_launcher = launcher;
    return previous;
}

bool Launcher::knowsType(const wxString& ext) const
{
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(ext));
    return type != nullptr;
}

bool Launcher::openFile(const wxString& path, const wxString& ext)
{
    // Whether a command is refused depends on where it puts the name, not on
    // the name: a refused one needs no link.
    const OpenCommand command = openCommand(ext, path);
    if (!command.refused.empty()) {
        ShellServices::Instance()->showErrorBox(RefusedText(path, command.refused), "Error");
        return false;
    }
    // A plain path goes to the program as it is, and no link is made.
    if (LaunchLinks::IsPlain(path))
        return command.argv.empty() ? openDefault(path) : start(command.argv);

    int error = 0;
    // On failure plainPath returns an empty name and sets error, which the message box then names
    // as the cause.
    const wxString name = LaunchLinks::Instance()->plainPath(path, error);
    if (name.empty()) {
        ShellServices::Instance()->showErrorBox(UnlinkedText(path, error), "Error");
        return false;
    }
    // The command is asked for again with the link's name, because the argv built first holds the
    // original path.
    const OpenCommand linked = openCommand(ext, name);
    return linked.argv.empty() ? openDefault(name) : start(linked.argv);
}

wxString Launcher::UnlinkedText(const wxString& path, int error)
{
    return wxString::Format("'%s' was not opened: a link with a plain name to it, for the program that opens it, "
                            "could not be made (%s).",
                            wxFileName(path).GetFullName(), wxSysErrorMsgStr(error));
}

wxString Launcher::RefusedText(const wxString& path, const wxString& command)
{
    return wxString::Format("'%s' was not opened: the command for this type of file would run its name as "
                            "part of a script.\n\n%s",
                            wxFileName(path).GetFullName(), command);
}

bool Launcher::IsWebAddress(const wxString& url)
{
    const wxString address = wxString(url).Trim(true).Trim(false).Lower();
    for (const char* scheme : {"http://", "https://"})
        if (address.StartsWith(scheme) && address.length() > wxStrlen(scheme))
            return true;
    return false;
}

bool Launcher::openUrl(const wxString& url)
{
    if (!IsWebAddress(url))
        return false;
    // The address is passed on trimmed but in its original case.
    return openBrowser(wxString(url).Trim(true).Trim(false));
}

Launcher::OpenCommand Launcher::openCommand(const wxString& ext, const wxString& path) const
{
    // The type is asked for its command with a marker in place of the path:
    // the command line is split first, so the path becomes exactly one
    // argument whatever it holds.
    const wxString marker = "MivoltOpenFileMarker";
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(ext));
    wxString command;
    // No type, no command, or a command without the marker gives an empty OpenCommand, with
    // neither argv nor refused set, and openFile then falls back to xdg-open.
    if (!type || !type->GetOpenCommand(&command, wxFileType::MessageParameters(marker, wxString())) ||
        command.Find(marker) == wxNOT_FOUND)
        return OpenCommand();
    return CommandFor(command, marker, path);
}

Launcher::OpenCommand Launcher::CommandFor(const wxString& command, const wxString& marker, const wxString& path)
{
    OpenCommand result;
    result.argv = CurrentFileHub::OpenArguments(command, marker, path);
    // An empty argv means OpenArguments refused the command; refused keeps the command with %s
    // where the path would go, for the error text.
    if (result.argv.empty()) {
        result.refused = command;
        result.refused.Replace(marker, "%s");
    }
    return result;
}

bool Launcher::start(const wxArrayString& argv)
{
    if (argv.empty())
        return false;
    std::vector<const wchar_t*> args;
    for (const wxString& arg : argv)
        args.push_back(arg.wc_str());
    // The array form of wxExecute needs the list to end with a null pointer.
    args.push_back(nullptr);
    // The start is asynchronous: a positive process id means the program started, and its exit
    // status is never seen.
    return wxExecute(args.data(), wxEXEC_ASYNC) > 0;
}

bool Launcher::openDefault(const wxString& path)
{
    wxArrayString argv;
    argv.push_back("xdg-open");
    argv.push_back(path);
    return start(argv);
}

bool Launcher::openBrowser(const wxString& url)
{
    return openDefault(url);
}
