// X11's headers define macros (None, Bool, Status) that clash with the test
// framework's: they stay in this file.
#include "ScreenGrab.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/imagpng.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testutil {

wxImage grabScreen(const wxRect& rect)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    wxImage out;
    if (image) {
        out.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                out.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return out;
}

void settleEvents()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

bool saveScreenshot(wxWindow* window, const wxString& dir, const wxString& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    window->Show(true);
    window->Raise();
    window->Refresh();
    window->Update();
    for (int i = 0; i < 6; ++i)
        settleEvents();
    // The X server counts device pixels: at 200 % a window covers twice its
    // logical size.
    const wxRect logical = window->GetScreenRect();
    const double scale = window->GetContentScaleFactor();
    const wxImage shot = grabScreen(wxRect(wxRound(logical.x * scale), wxRound(logical.y * scale),
                                           wxRound(logical.width * scale), wxRound(logical.height * scale)));
    // A failed save would otherwise open the log's message box, which nobody
    // closes under Xvfb: the folder is made when missing and errors stay quiet.
    wxLogNull quiet;
    if (!wxFileName::DirExists(dir) && !wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    return shot.IsOk() && shot.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

} // namespace testutil
