#pragma once

class wxDialog;

// GTK's file chooser sizes itself from its font and the folder list it
// shows, whatever the screen: on one of 800x600 it came out 1096x822, its
// title, right edge and buttons off the screen. Its size and place are the
// chooser's own, unknown to wxWidgets, so they are set through GTK.
class FileChooserFit {
public:
    // Once the chooser dialog (a wxFileDialog or wxDirDialog) is on the
    // screen, shrinks it to the work area of the main window's display, with
    // room for a window manager's frame, and centres it there; a chooser that
    // fits is left as it is. Call before ShowModal.
    static void Arrange(wxDialog& dialog);
};
