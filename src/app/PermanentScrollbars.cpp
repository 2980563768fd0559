#include "app/PermanentScrollbars.h"

#include <wx/window.h>

#ifdef __WXGTK3__
// The GObject calls, declared as the C library declares them (the build has
// no GTK headers; wxWidgets' GTK library brings the library itself).
extern "C" {
struct MivoltGTypeClass;
struct MivoltGTypeInstance {
    MivoltGTypeClass* typeClass;
};
void* g_object_class_find_property(void* objectClass, const char* propertyName);
void g_object_set(void* object, const char* firstPropertyName, ...);
}
#endif

void UsePermanentScrollbars(wxWindow* window)
{
#ifdef __WXGTK3__
    // A window made with scrollbars is a GtkScrolledWindow on the outside;
    // any other has no such property, and is left alone.
    void* widget = window ? static_cast<void*>(window->GetHandle()) : nullptr;
    if (!widget)
        return;
    void* objectClass = static_cast<MivoltGTypeInstance*>(widget)->typeClass;
    if (g_object_class_find_property(objectClass, "overlay-scrolling"))
        g_object_set(widget, "overlay-scrolling", 0, nullptr);
#else
    (void)window;
#endif
}
