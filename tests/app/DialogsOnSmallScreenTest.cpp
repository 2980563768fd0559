// Every dialog of the program, shown for real over the main window with a
// folder open, lies whole on a screen of 800x600: its title bar's room, its
// edges and its buttons on the screen.
#include "FreshProcess.h"
#include "MainWindowFixture.h"

#include "app/ColumnsDialog.h"
#include "app/EditArtParamsDialog.h"
#include "app/FileListDialog.h"
#include "app/FindReplaceDialogEx.h"
#include "app/PlaylistDialog.h"
#include "app/TagSyncDialog.h"
#include "app/WaitDialog.h"
#include "core/FileListMessage.h"
#include "filetable/FTColHeaderStaticArray.h"
#include "panels/ArtFileDialog.h"
#include "panels/ArtFileSaveDialog.h"
#include "panels/LyricsFileDialog.h"
#include "web/ui/FreedbDialog.h"

#include <wx/display.h>

#include <cstdlib>
#include <functional>
#include <memory>

// The GDK calls that tell where a window really lies, declared as the C
// library declares them (the build has no GTK headers).
extern "C" {
struct _GtkWidget;
struct _GdkWindow;
_GdkWindow* gtk_widget_get_window(_GtkWidget* widget);
int gdk_window_get_origin(_GdkWindow* window, int* x, int* y);
int gdk_window_get_width(_GdkWindow* window);
int gdk_window_get_height(_GdkWindow* window);
}

namespace {

using namespace mainwindow;

// Where the window lies on the screen, as the display server has it: a file
// chooser of GTK sizes and places itself, unknown to wxWidgets.
wxRect OnScreen(wxWindow& window)
{
    _GdkWindow* shown = gtk_widget_get_window(reinterpret_cast<_GtkWidget*>(window.GetHandle()));
    if (!shown)
        return wxRect();
    wxRect rect;
    gdk_window_get_origin(shown, &rect.x, &rect.y);
    rect.width = gdk_window_get_width(shown);
    rect.height = gdk_window_get_height(shown);
    return rect;
}

// Shows dialog modally, as the program does, and reads where it lies once it
// is on the screen; then closes it.
wxRect ShownModally(wxDialog& dialog, const wxString& shot)
{
    wxRect box;
    dialog.CallAfter([&] {
        // A file chooser of GTK is a window of its own that takes a while.
        for (int i = 0; i < 20; ++i)
            testutil::settleEvents();
        box = OnScreen(dialog);
        if (const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
            const wxImage screen = testutil::grabScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
            EXPECT_TRUE(screen.IsOk() && screen.SaveFile(wxString(shots) + "/" + shot + ".png", wxBITMAP_TYPE_PNG));
        }
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    return box;
}

TEST_F(MainWindowTest, DISABLED_EveryDialogLiesOnThisScreen)
{
    open(writeFolder("music", three()));
    ASSERT_EQ(grid()->GetNumberRows(), 3);
    FileListMessage files("3 files could not be saved; they keep their changes:");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        files.add(name, "the disk is full.");
    const struct {
        const char* name;
        // The dialog, made or, for one the program keeps, the program's own.
        std::function<std::unique_ptr<wxDialog>()> make;
        std::function<wxDialog*()> kept;
    } dialogs[] = {
        {"file-list", [&] { return std::make_unique<FileListDialog>(frame, files, "Mivolt"); }},
        {"find-replace", [&] { return std::make_unique<FindReplaceDialogEx>(frame); }},
        {"tag-sync", nullptr, [] { return TagSyncDialog::Instance(); }},
        {"wait", nullptr, [] { return WaitDialog::Instance(); }},
        {"edit-art-params", [] { return std::make_unique<EditArtParamsDialog>("Front", 3, Id3v2Tag); }},
        {"playlist", [] { return std::make_unique<PlaylistDialog>(); }, nullptr},
        {"columns",
         [&] { return std::make_unique<ColumnsDialog>(frame, GeneralTag, ColumnSetV2(), ColumnSetV1()); }},
        {"album-lookup", [] { return std::make_unique<FreedbDialog>(); }},
        {"art-files", [&] { return std::make_unique<ArtFileDialog>(wxString::FromUTF8(dir.path("music")), Id3v2Tag); }},
        {"art-files-v1",
         [&] { return std::make_unique<ArtFileDialog>(wxString::FromUTF8(dir.path("music")), Id3v1Tag); }},
        {"art-save", [&] { return std::make_unique<ArtFileSaveDialog>(wxString::FromUTF8(dir.path("music")), "a"); }},
        {"lyrics-open",
         [&] {
             return std::make_unique<LyricsFileDialog>("Choose lyrics file", wxString::FromUTF8(dir.path("music")),
                                                       "a.txt", false);
         }},
        {"lyrics-save",
         [&] {
             return std::make_unique<LyricsFileDialog>("Save lyrics to file", wxString::FromUTF8(dir.path("music")),
                                                       "a.txt", true);
         }},
    };
    const wxRect screen = wxDisplay(0u).GetGeometry();
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<wxDialog> dialog = d.make ? d.make() : nullptr;
        const wxRect box = ShownModally(dialog ? *dialog : *d.kept(), wxString::Format("dialog-%dx%d-%s", screen.width, screen.height,
                                                                  d.name));
        EXPECT_FALSE(box.IsEmpty());
        EXPECT_TRUE(screen.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        dialog.reset();
        testutil::settleEvents();
    }
}

TEST(DialogsOnSmallScreen, EveryDialogLiesOn800x600)
{
    wxString output;
    EXPECT_TRUE(testutil::passesOnScreen("MainWindowTest.DISABLED_EveryDialogLiesOnThisScreen", "800x600", &output))
        << output;
}

} // namespace
