#pragma once

#include <wx/app.h>
#include <wx/string.h>

class VarlowFrame;

// "Varlow Software": the vendor under which the settings are kept.
wxString GetAppVendorName();
// "Mivolt": the application's name and the main window's title.
wxString GetAppProductName();

// The application: prepares the settings, starts the main window, and lets
// the settings go once the window is gone. Takes no command-line options.
class VarlowApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // The start-up that follows the framework's own initialisation, for an
    // application object: settings, names, image handlers, file-name
    // conversion, then the main window, made the top window and shown.
    static VarlowFrame* Start(wxApp& app);
    // What the end of the event loop leaves to do: the settings go, written.
    static void Finish();

    // The folder of the running executable, whatever the first argument
    // says (a program started through PATH has a bare name there).
    static wxString ProgramFolder();
};
