#include "app/FileChooserFit.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>

#include <algorithm>

#ifdef __WXGTK3__
// The GTK calls, declared as the C library declares them (the build has no
// GTK headers; wxWidgets' GTK library brings the library itself).
extern "C" {
struct _GtkWindow;
void gtk_window_get_size(_GtkWindow* window, int* width, int* height);
void gtk_window_resize(_GtkWindow* window, int width, int height);
void gtk_window_move(_GtkWindow* window, int x, int y);
}
#endif

void FileChooserFit::Arrange(wxDialog& dialog)
{
#ifdef __WXGTK3__
    // The chooser takes its own size when it is realized, inside ShowModal:
    // it is changed afterwards, before the user sees much of it.
    dialog.CallAfter([&dialog] {
        auto* window = reinterpret_cast<_GtkWindow*>(dialog.GetHandle());
        if (!window)
            return;
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        const int index = main ? wxDisplay::GetFromWindow(main) : wxNOT_FOUND;
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
        // Room for the window manager's frame around the chooser.
        const wxSize room(area.width - dialog.FromDIP(40), area.height - dialog.FromDIP(80));
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        if (width <= room.x && height <= room.y)
            return;
        width = std::min(width, room.x);
        height = std::min(height, room.y);
        gtk_window_resize(window, width, height);
        gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    });
#else
    (void)dialog;
#endif
}
