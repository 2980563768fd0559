#pragma once

// Pictures of windows for the screenshot tests.

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

namespace testutil {

// The screen's pixels in the rectangle, read straight from the X server: the
// framework's screen DC keeps serving its first picture on GTK 3.
wxImage grabScreen(const wxRect& rect);

// Lets pending events and paints run.
void settleEvents();

// Shows the window, lets it paint, and saves its screen rectangle as
// dir/name.png. False when nothing could be grabbed or saved.
bool saveScreenshot(wxWindow* window, const wxString& dir, const wxString& name);

} // namespace testutil
