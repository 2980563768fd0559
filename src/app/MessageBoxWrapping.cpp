#include "app/MessageBoxWrapping.h"

#include <wx/defs.h>

#ifdef __WXGTK3__
// The GLib, GTK and Pango calls, declared as the C libraries declare them
// (the build has no GTK headers; wxWidgets' GTK library brings the libraries
// themselves).
extern "C" {
struct _GList {
    void* data;
    _GList* next;
    _GList* prev;
};
using MivoltEmissionHook = int (*)(void* hint, unsigned paramCount, const void* params, void* data);
unsigned g_signal_lookup(const char* name, unsigned long type);
unsigned long g_signal_add_emission_hook(unsigned signal, unsigned detail, MivoltEmissionHook hook, void* data,
                                         void (*destroyData)(void*));
void* g_value_get_object(const void* value);
int g_type_check_instance_is_a(void* instance, unsigned long type);
void g_list_free(_GList* list);
void* g_type_class_ref(unsigned long type);
unsigned long gtk_widget_get_type(void);
unsigned long gtk_message_dialog_get_type(void);
unsigned long gtk_label_get_type(void);
void* gtk_message_dialog_get_message_area(void* dialog);
_GList* gtk_container_get_children(void* container);
void gtk_label_set_line_wrap(void* label, int wrap);
void gtk_label_set_line_wrap_mode(void* label, int mode);
void* gtk_label_get_attributes(void* label);
void gtk_label_set_attributes(void* label, void* attributes);
void* pango_attr_list_new(void);
void* pango_attr_list_copy(void* list);
void pango_attr_list_unref(void* list);
void pango_attr_list_insert(void* list, void* attribute);
void* pango_attr_insert_hyphens_new(int insertHyphens);
}

namespace {

// PangoWrapMode: at spaces, and inside a word that does not fit its line.
const int PangoWrapWordChar = 2;

} // namespace

void WrapLabelInsideWords(void* label)
{
    gtk_label_set_line_wrap(label, 1);
    gtk_label_set_line_wrap_mode(label, PangoWrapWordChar);
    // Added to what the label has (a message box makes its primary text bold).
    void* shown = gtk_label_get_attributes(label);
    void* attributes = shown ? pango_attr_list_copy(shown) : pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(0));
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);
}

namespace {

// A box's size is taken after it is realized, inside gtk_widget_show; the
// framework makes the native box only inside ShowModal, so this is the first
// moment its labels can be reached.
int onRealize(void*, unsigned paramCount, const void* params, void*)
{
    void* widget = paramCount > 0 ? g_value_get_object(params) : nullptr;
    if (!widget || !g_type_check_instance_is_a(widget, gtk_message_dialog_get_type()))
        return 1;
    _GList* children = gtk_container_get_children(gtk_message_dialog_get_message_area(widget));
    for (_GList* child = children; child; child = child->next)
        if (g_type_check_instance_is_a(child->data, gtk_label_get_type()))
            WrapLabelInsideWords(child->data);
    g_list_free(children);
    return 1;
}

} // namespace
#else
void WrapLabelInsideWords(void*) {}
#endif

void InstallMessageBoxWrapping()
{
#ifdef __WXGTK3__
    static const bool installed = [] {
        // The signal exists once the class does, which may be before any
        // widget was made; the reference is kept for the process's life.
        g_type_class_ref(gtk_widget_get_type());
        const unsigned realize = g_signal_lookup("realize", gtk_widget_get_type());
        return realize != 0 && g_signal_add_emission_hook(realize, 0, &onRealize, nullptr, nullptr) != 0;
    }();
    (void)installed;
#endif
}
