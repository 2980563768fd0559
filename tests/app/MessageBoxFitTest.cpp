// A message box that names a path wider than the screen (no space to wrap
// its line at) stays on the screen, whichever road shows it: the shell's
// error boxes, a question, the log's box. It wraps the path between two of
// its characters, never inside a character cluster and without a drawn
// hyphen, and its text is the message as it is: what is copied from it names
// the file.
#include "FreshProcess.h"
#include "PangoLines.h"
#include "ScreenGrab.h"

#include "app/AppCommandDialogs.h"
#include "app/FrameShellServices.h"
#include "app/MessageBoxWrapping.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cstdlib>
#include <functional>
#include <vector>

// The GLib and GTK calls, as the C libraries declare them (the build has no
// GTK headers; wxWidgets' GTK library brings the libraries).
extern "C" {
struct _GList {
    void* data;
    _GList* next;
    _GList* prev;
};
_GList* gtk_window_list_toplevels(void);
void g_list_free(_GList* list);
unsigned long gtk_message_dialog_get_type(void);
unsigned long gtk_label_get_type(void);
int g_type_check_instance_is_a(void* instance, unsigned long type);
int gtk_widget_get_visible(void* widget);
void gtk_window_get_size(void* window, int* width, int* height);
void gtk_window_get_position(void* window, int* x, int* y);
void gtk_dialog_response(void* dialog, int response);
void* gtk_message_dialog_get_message_area(void* dialog);
_GList* gtk_container_get_children(void* container);
const char* gtk_label_get_text(void* label);
}

namespace {

// The message box that a road put up, as it was on the screen.
struct ShownBox {
    wxRect rect;
    // The texts of its labels that show something, in order.
    std::vector<wxString> texts;
    // The lines of the first of them, and what is copied from it.
    std::vector<testutil::ShownLine> lines;
    wxString copied;
};

ShownBox readBox(void* dialog)
{
    ShownBox box;
    gtk_window_get_position(dialog, &box.rect.x, &box.rect.y);
    gtk_window_get_size(dialog, &box.rect.width, &box.rect.height);
    _GList* children = gtk_container_get_children(gtk_message_dialog_get_message_area(dialog));
    for (_GList* child = children; child; child = child->next) {
        if (!g_type_check_instance_is_a(child->data, gtk_label_get_type()) || !gtk_widget_get_visible(child->data))
            continue;
        const wxString text = wxString::FromUTF8(gtk_label_get_text(child->data));
        if (text.empty())
            continue;
        if (box.texts.empty()) {
            box.lines = testutil::labelLines(child->data);
            box.copied = testutil::copiedFromLabel(child->data);
        }
        box.texts.push_back(text);
    }
    g_list_free(children);
    return box;
}

// The message box that show puts up, as it is once on the screen; it is then
// answered (OK, or Yes where it asks). shot names its screenshot, kept where
// MIVOLT_SCREENSHOT_DIR says.
ShownBox shownBox(const std::function<void()>& show, const wxString& shot)
{
    ShownBox box;
    wxTimer look;
    int looks = 0;
    int seen = 0;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        _GList* windows = gtk_window_list_toplevels();
        for (_GList* w = windows; w; w = w->next) {
            if (!g_type_check_instance_is_a(w->data, gtk_message_dialog_get_type()) || !gtk_widget_get_visible(w->data))
                continue;
            // Read once it has been laid out and painted.
            if (++seen < 4)
                continue;
            box = readBox(w->data);
            if (const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
                const wxImage screen = testutil::grabScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
                EXPECT_TRUE(screen.IsOk() && screen.SaveFile(wxString(dir) + "/" + shot + ".png", wxBITMAP_TYPE_PNG));
            }
            gtk_dialog_response(w->data, -5); // GTK_RESPONSE_OK
            look.Stop();
        }
        g_list_free(windows);
        if (++looks > 100)
            look.Stop();
    });
    look.Start(50);
    show();
    look.Stop();
    return box;
}

// Every road to a message box, with a 300-character path and with names
// whose characters are clusters of several code points.
void checkMessageBoxes()
{
    InstallMessageBoxWrapping();
    const wxString path = "/srv/music/" + wxString('x', 240) + "/" + wxString('y', 44) + ".mp3";
    ASSERT_EQ(path.length(), 300u);
    const auto cannotOpen = [](const wxString& file) {
        return "'" + file + "' : the file cannot be opened for writing (Permission denied).";
    };
    const wxString message = cannotOpen(path);
    FrameShellServices shell;
    AppCommandDialogs dialogs;
    const auto logged = [](const wxString& text) {
        wxLogGui log;
        wxLog* const previous = wxLog::SetActiveTarget(&log);
        wxLogError("%s", text);
        wxLog::SetActiveTarget(previous);
        log.Flush();
    };
    // Clusters a line must not part: a letter and its combining accent (as
    // names made on a Mac hold them), a flag of two regional indicators, and
    // a family of three people joined by zero-width joiners.
    const wxString accented = wxString::FromUTF8("e\xCC\x81");
    const wxString flag = wxString::FromUTF8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    const wxString family =
        wxString::FromUTF8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const auto repeated = [](const wxString& cluster, int count) {
        wxString text;
        for (int i = 0; i < count; ++i)
            text += cluster;
        return text;
    };
    struct Row {
        const char* name;
        wxString message;
        std::function<void(const wxString&)> show;
        // The cluster the name is made of, and how many times.
        wxString cluster;
        std::size_t clusters;
    };
    const Row rows[] = {
        {"the shell's error", message, [&](const wxString& text) { shell.showError(text); }, wxString(), 0},
        {"the shell's error box", message, [&](const wxString& text) { shell.showErrorBox(text, "Error"); }, wxString(),
         0},
        {"a question", message + "\n\nShould it be copied?",
         [&](const wxString& text) { dialogs.confirm(text, "Linked pictures"); }, wxString(), 0},
        {"the log's box", message, logged, wxString(), 0},
        {"accented letters", cannotOpen("/srv/" + repeated(accented, 150)), logged, accented, 150},
        {"flags", cannotOpen("/srv/" + repeated(flag, 60)), logged, flag, 60},
        {"families", cannotOpen("/srv/" + repeated(family, 40)), logged, family, 40},
    };
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShownBox box = shownBox([&] { row.show(row.message); },
                                      wxString::Format("message-box-%dx%d-%s", area.width, area.height, row.name));
        ASSERT_FALSE(box.rect.IsEmpty()) << "no message box was seen";
        EXPECT_TRUE(area.Contains(box.rect))
            << box.rect.x << "," << box.rect.y << " " << box.rect.width << "x" << box.rect.height;
        EXPECT_EQ(box.texts, std::vector<wxString>{row.message});
        EXPECT_EQ(box.copied, row.message);
        EXPECT_GT(box.lines.size(), 2u) << "the path is wrapped";
        // The clusters of a name follow "'/srv/".
        const std::size_t clustersStart = 6;
        const std::size_t clusterBytes = row.cluster.utf8_str().length();
        for (const testutil::ShownLine& line : box.lines) {
            EXPECT_FALSE(line.extraGlyph) << "a hyphen drawn in the line at byte " << line.start;
            const std::size_t start = std::size_t(line.start);
            if (clusterBytes && start > clustersStart && start < clustersStart + row.clusters * clusterBytes) {
                EXPECT_EQ((start - clustersStart) % clusterBytes, 0u)
                    << "a line starts inside a cluster at byte " << start;
            }
        }
    }
}

TEST(MessageBoxFit, APathWiderThanTheScreenStaysOnItAndIsShownAsItIs)
{
    checkMessageBoxes();
}

TEST(MessageBoxFit, DISABLED_OnThisScreen)
{
    checkMessageBoxes();
}

TEST(MessageBoxFit, APathWiderThanTheScreenStaysOnAScreenOf800x600)
{
    wxString output;
    EXPECT_TRUE(testutil::passesOnScreen("MessageBoxFit.DISABLED_OnThisScreen", "800x600", &output)) << output;
}

} // namespace
