#include "app/WrappingTextBox.h"

#include "app/MessageBoxWrapping.h"

// The GTK and Pango calls, declared as the C libraries declare them (the
// build has no GTK headers; wxWidgets' GTK library brings the libraries
// themselves).
extern "C" {
void* gtk_scrolled_window_new(void* horizontal, void* vertical);
void gtk_scrolled_window_set_policy(void* window, int horizontal, int vertical);
void gtk_scrolled_window_set_shadow_type(void* window, int type);
void* gtk_label_new(const char* text);
void gtk_label_set_selectable(void* label, int selectable);
void gtk_label_set_xalign(void* label, float xalign);
void gtk_label_set_yalign(void* label, float yalign);
void gtk_label_set_width_chars(void* label, int chars);
void gtk_label_set_max_width_chars(void* label, int chars);
const char* gtk_label_get_text(void* label);
void* gtk_label_get_layout(void* label);
void gtk_widget_set_margin_start(void* widget, int margin);
void gtk_widget_set_margin_end(void* widget, int margin);
void gtk_widget_set_margin_top(void* widget, int margin);
void gtk_widget_set_margin_bottom(void* widget, int margin);
void gtk_container_add(void* container, void* widget);
void* gtk_bin_get_child(void* bin);
void* gtk_widget_get_style_context(void* widget);
void gtk_style_context_add_class(void* context, const char* name);
void gtk_widget_show_all(void* widget);
int pango_layout_get_line_count(void* layout);
}

namespace {

// GtkPolicyType and GtkShadowType.
const int PolicyAlways = 0;
const int PolicyExternal = 3;
const int ShadowIn = 1;
// The width a label asks for, in characters. The box is as wide as the
// dialog makes it and the label fills it; without a width of its own, a
// wrapping label looks for the one that suits its text best by laying the
// whole text out again and again (seconds for a list of 300 long names).
const int AskedWidth = 10;
// Room between the frame and the text, in pixels, as a text control leaves.
const int Margin = 3;

} // namespace

WrappingTextBox::WrappingTextBox(wxWindow* parent, const wxString& text)
{
    void* window = gtk_scrolled_window_new(nullptr, nullptr);
    // The text wraps to the box's width; the box scrolls only down.
    gtk_scrolled_window_set_policy(window, PolicyExternal, PolicyAlways);
    gtk_scrolled_window_set_shadow_type(window, ShadowIn);
    m_label = gtk_label_new(text.utf8_str());
    gtk_label_set_selectable(m_label, 1);
    gtk_label_set_xalign(m_label, 0);
    gtk_label_set_yalign(m_label, 0);
    gtk_label_set_width_chars(m_label, AskedWidth);
    gtk_label_set_max_width_chars(m_label, AskedWidth);
    gtk_widget_set_margin_start(m_label, Margin);
    gtk_widget_set_margin_end(m_label, Margin);
    gtk_widget_set_margin_top(m_label, Margin);
    gtk_widget_set_margin_bottom(m_label, Margin);
    WrapLabelInsideWords(m_label);
    gtk_container_add(window, m_label);
    // The viewport GTK put around the label takes a text control's colours.
    gtk_style_context_add_class(gtk_widget_get_style_context(gtk_bin_get_child(window)), "view");
    gtk_widget_show_all(window);
    Create(parent, wxID_ANY, static_cast<wxNativeWindowHandle>(window));
}

wxString WrappingTextBox::GetValue() const
{
    return wxString::FromUTF8(gtk_label_get_text(m_label));
}

int WrappingTextBox::GetNumberOfLines() const
{
    return pango_layout_get_line_count(gtk_label_get_layout(m_label));
}
