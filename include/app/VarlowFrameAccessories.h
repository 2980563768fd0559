#pragma once

#include <cstdint>

#include <wx/string.h>

class wxFrame;
class wxStatusBar;
class wxToolBar;

// The main window's toolbar and status bar.

// The toolbar of 18 buttons and the two pane check tools (ticked), set on the
// frame. The tools that need files or modified files start disabled.
wxToolBar* CreateMainToolBar(wxFrame* frame);
// The tools that need loaded files.
void EnableFileTools(wxToolBar* toolbar, bool enable);

// Six fields: the folder, "%d Files selected", "%d Files total", size and
// duration of the shown files, the tag mode, and an empty one.
wxStatusBar* CreateMainStatusBar(wxFrame* frame);
void UpdateStatusTagMode(wxStatusBar* statusBar);
// Empty while no file is loaded.
void UpdateStatusSelected(wxStatusBar* statusBar, int count);
void UpdateStatusTotals(wxStatusBar* statusBar);

// "m:ss"-like text of a duration: "00:59", "1:02:05" (hours only when there are any).
wxString FormatDuration(std::int32_t seconds);
