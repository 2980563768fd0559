#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Starts other programs for the commands: a file with the program the desktop
// associates with its type, and a web address in the browser. A path or an
// address always travels as one argument of its own, never through a shell,
// so no name or address can add arguments or commands.
//
// The desktop's own launchers live in the GUI libraries, which the model does
// not link: the application installs a launcher that uses them. Without it
// "xdg-open" is run. Tests install one that records what would be started.
class Launcher {
public:
    virtual ~Launcher();

    // The installed launcher; never null (the fallback when none is).
    static Launcher* Instance();
    // Installs a launcher (null puts the fallback back); returns the previous.
    static Launcher* SetInstance(Launcher* launcher);

    // Whether the desktop's file types know the extension (without its dot).
    virtual bool knowsType(const wxString& ext) const;

    // Opens path with the program the file types give for ext; where they give
    // none, with the desktop's default application. A command that would run
    // the path as code is not started: the user is told. A path that is not
    // plain reaches the program as a link with a plain name (LaunchLinks), so
    // that a shell the command hands it to reads no code in it. True when a
    // program was started.
    bool openFile(const wxString& path, const wxString& ext);

    // Opens an http or https address (spaces around it are ignored) in the web
    // browser. Any other address starts nothing and gives false.
    bool openUrl(const wxString& url);
    static bool IsWebAddress(const wxString& url);

    // What the file types give to open a file of a type.
    struct OpenCommand {
        // The program and its arguments, path one of them; empty when there
        // is nothing to start.
        wxArrayString argv;
        // The type's command when it was refused because it would run the
        // path as code ("%s" standing for the path); empty otherwise.
        wxString refused;
    };
    // The open command the file types give for ext, with path as one
    // argument (see CurrentFileHub::OpenArguments).
    virtual OpenCommand openCommand(const wxString& ext, const wxString& path) const;
    // The open command of a type's command line, which holds marker where
    // the path goes.
    static OpenCommand CommandFor(const wxString& command, const wxString& marker, const wxString& path);
    // The message of a refused command.
    static wxString RefusedText(const wxString& path, const wxString& command);
    // The message when no link could be made for path (error an errno value).
    static wxString UnlinkedText(const wxString& path, int error);

    // Starts a program (argv[0], found through PATH) with exactly these
    // arguments, without a shell and without waiting for it.
    virtual bool start(const wxArrayString& argv);

protected:
    // The desktop's default application for a file, and its browser.
    virtual bool openDefault(const wxString& path);
    virtual bool openBrowser(const wxString& url);
};
