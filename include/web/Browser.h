#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Opening web addresses in the user's browser.
//
// The web settings may hold an open command for web addresses, in which "%1"
// stands for the address. Without one, the desktop's own launcher opens the
// address (in the program: the desktop's default browser, and the address on
// the clipboard with a message when none starts). Only http and https
// addresses are ever opened, and an address is always passed as one argument
// of a program started without a shell: quotes, spaces or semicolons in an
// address cannot add arguments or commands.

// The open command of the settings; empty when none is set.
wxString GetBrowserCommand();

// The program and arguments that open url with the command: the command is
// split into arguments first, then the first "%1" is replaced by url (a second
// one stays as it is); a command without "%1" gets url as a last argument.
// Empty when no command is set or url is not an http or https address.
wxArrayString GetBrowserCommandLine(const wxString& url);

// Starts the command for url; false when no command is set, url is not an
// http or https address or the command's program does not exist.
bool StartBrowserCommand(const wxString& url);

// Opens url with the command, else (none set, or its program missing) with the
// desktop's launcher; true when a browser was started.
bool OpenUrlInBrowser(const wxString& url);
