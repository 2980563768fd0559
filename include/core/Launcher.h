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
    // none, with the desktop's default application. True when a program was
    // started.
    bool openFile(const wxString& path, const wxString& ext);

    // Opens an http or https address (spaces around it are ignored) in the web
    // browser. Any other address starts nothing and gives false.
    bool openUrl(const wxString& url);
    static bool IsWebAddress(const wxString& url);

    // The open command the file types give for ext, with path as one
    // argument; empty without one.
    virtual wxArrayString openCommand(const wxString& ext, const wxString& path) const;

    // Starts a program (argv[0], found through PATH) with exactly these
    // arguments, without a shell and without waiting for it.
    virtual bool start(const wxArrayString& argv);

protected:
    // The desktop's default application for a file, and its browser.
    virtual bool openDefault(const wxString& path);
    virtual bool openBrowser(const wxString& url);
};
