// The program's entry point; the application object is VarlowApp.
#include "app/VarlowApp.h"
#include "app/ProcessHeap.h"

#include <wx/debug.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(VarlowApp);

int main(int argc, char** argv)
{
    // Before any thread allocates.
    ProcessHeap::SetUp();
    // No assertion dialogs for users; debug and trace messages are dropped.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
