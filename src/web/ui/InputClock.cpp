#include "web/ui/InputClock.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#ifdef __WXGTK3__
// The GTK and GDK calls, declared as the C libraries declare them (the build
// has no GTK headers; wxWidgets' GTK library brings the libraries themselves).
extern "C" {
struct _GtkWidget;
struct _GdkWindow;
struct _GdkDisplay;
_GdkWindow* gtk_widget_get_window(_GtkWidget* widget);
std::uint32_t gtk_get_current_event_time(void);
_GdkDisplay* gdk_window_get_display(_GdkWindow* window);
unsigned long gdk_x11_display_get_type(void);
std::uint32_t gdk_x11_get_server_time(_GdkWindow* window);
int g_type_check_instance_is_a(void* instance, unsigned long type);
}
#endif

std::uint32_t InputClock::Now(wxWindow* window)
{
#ifdef __WXGTK3__
    // The round trip changes a property of a top-level window, whose changes
    // GDK always listens to.
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!top || !top->GetHandle())
        return 0;
    _GdkWindow* gdkWindow = gtk_widget_get_window(reinterpret_cast<_GtkWidget*>(top->GetHandle()));
    if (!gdkWindow)
        return 0;
    _GdkDisplay* display = gdk_window_get_display(gdkWindow);
    if (!display || !g_type_check_instance_is_a(display, gdk_x11_display_get_type()))
        return 0;
    return gdk_x11_get_server_time(gdkWindow);
#else
    (void)window;
    return 0;
#endif
}

std::uint32_t InputClock::CurrentEvent()
{
#ifdef __WXGTK3__
    return gtk_get_current_event_time();
#else
    return 0;
#endif
}

bool InputClock::MadeBy(std::uint32_t stamp, std::uint32_t moment)
{
    if (stamp == 0 || moment == 0)
        return false;
    // Unsigned: how far the stamp lies before the moment, once round the
    // clock; a stamp after the moment lies almost a whole round before it.
    return static_cast<std::uint32_t>(moment - stamp) <= MaxQueuedMs;
}
