#pragma once

#include <wx/string.h>

class FileListMessage;

// What the editing core asks of the main window besides the file table: the
// keyboard focus kept across a command that rebuilds the table, one repaint
// pass, and telling the user about a failure or a warning. The application
// installs its implementation; without one the focus is not kept, nothing is
// repainted and failures and warnings go to the log.
class ShellServices {
public:
    virtual ~ShellServices();

    // The installed services; never null (the fallback when none is).
    static ShellServices* Instance();
    // Installs services (null puts the fallback back); returns the previous.
    static ShellServices* SetInstance(ShellServices* services);

    // The identifier of the window that has the keyboard focus; wxID_NONE
    // (-3) when none has.
    virtual int focusedWindowId() const;
    // Gives the focus back to the window of that identifier if it still exists.
    virtual void restoreFocus(int id);
    // Lets pending events through once, with every window disabled, so that
    // the table just emptied is painted.
    virtual void safeYield();
    // Shows an error to the user.
    virtual void showError(const wxString& message);
    // Shows an error in a message box of its own title; without one of the
    // main window's it goes where showError sends it.
    virtual void showErrorBox(const wxString& message, const wxString& caption);
    // Shows an error about files, few or many, in a box that fits the screen;
    // without a window the list's summary goes where showError sends it.
    virtual void showFileList(const FileListMessage& list);
    // Warns about many files in the same box, shown once the command that
    // noted them has ended; without a window the list's summary goes to the
    // log as a warning.
    virtual void showFileListWarning(const FileListMessage& list);
};
