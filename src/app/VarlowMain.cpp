// The program's entry point; the application object is VarlowApp.
#include "app/VarlowApp.h"
#include "core/HugePageHeap.h"

#include <wx/debug.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(VarlowApp);

int main(int argc, char** argv)
{
    // First of all: it may start the program again, with the heap settings
    // that the C library reads only at the start.
    HugePageHeap::Enable(argv);
    // No assertion dialogs for users; debug and trace messages are dropped.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
