// A message box that names a path wider than the screen (no space to wrap
// its line at) stays on the screen, whichever road shows it: the shell's
// error boxes, a question, the log's box.
#include "app/AppCommandDialogs.h"
#include "app/FittingLogGui.h"
#include "app/FrameShellServices.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>

// The GTK calls, as the C library declares them (the build has no GTK
// headers; wxWidgets' GTK library brings the library itself).
extern "C" {
struct _GList {
    void* data;
    _GList* next;
    _GList* prev;
};
_GList* gtk_window_list_toplevels(void);
unsigned long gtk_message_dialog_get_type(void);
int g_type_check_instance_is_a(void* instance, unsigned long type);
int gtk_widget_get_visible(void* widget);
void gtk_window_get_size(void* window, int* width, int* height);
void gtk_window_get_position(void* window, int* x, int* y);
void gtk_dialog_response(void* dialog, int response);
}

namespace {

// Where the message box that show puts up lies on the screen; it is then
// answered (OK, or Yes where it asks).
wxRect shownBox(const std::function<void()>& show)
{
    wxRect box;
    wxTimer look;
    int looks = 0;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        _GList* windows = gtk_window_list_toplevels();
        for (_GList* w = windows; w; w = w->next) {
            if (!g_type_check_instance_is_a(w->data, gtk_message_dialog_get_type()) || !gtk_widget_get_visible(w->data))
                continue;
            gtk_window_get_position(w->data, &box.x, &box.y);
            gtk_window_get_size(w->data, &box.width, &box.height);
            gtk_dialog_response(w->data, -5); // GTK_RESPONSE_OK
            look.Stop();
        }
        // GLib's, which GTK loaded: the test links GTK alone.
        static const auto listFree = reinterpret_cast<void (*)(_GList*)>(::dlsym(RTLD_DEFAULT, "g_list_free"));
        if (listFree)
            listFree(windows);
        if (++looks > 100)
            look.Stop();
    });
    look.Start(50);
    show();
    look.Stop();
    return box;
}

TEST(MessageBoxFit, APathWiderThanTheScreenStaysOnIt)
{
    const wxString path = "/srv/music/" + wxString('x', 240) + "/" + wxString('y', 60) + ".mp3";
    const wxString message = "'" + path + "' : the file cannot be opened for writing (Permission denied).";
    FrameShellServices shell;
    AppCommandDialogs dialogs;
    struct Row {
        const char* name;
        std::function<void()> show;
    };
    const Row rows[] = {
        {"the shell's error", [&] { shell.showError(message); }},
        {"the shell's error box", [&] { shell.showErrorBox(message, "Error"); }},
        {"a question", [&] { dialogs.confirm(message + "\n\nShould it be copied?", "Linked pictures"); }},
        {"the log's box",
         [&] {
             FittingLogGui log;
             wxLog* const previous = wxLog::SetActiveTarget(&log);
             wxLogError("%s", message);
             wxLog::SetActiveTarget(previous);
             log.Flush();
         }},
    };
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const wxRect box = shownBox(row.show);
        ASSERT_FALSE(box.IsEmpty()) << "no message box was seen";
        EXPECT_TRUE(area.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
    }
}

} // namespace
