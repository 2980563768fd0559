#pragma once

#include "core/ShellServices.h"

// The editing core's window services, given by the main window: the focus,
// a repaint pass, and errors and warnings in message boxes.
class FrameShellServices : public ShellServices {
public:
    int focusedWindowId() const override;
    void restoreFocus(int id) override;
    void safeYield() override;
    void showError(const wxString& message) override;
    void showErrorBox(const wxString& message, const wxString& caption) override;
    // A list of files goes in a box of its own, which fits the screen
    // however long the names (a message box grows as wide as the longest
    // name without a space) and scrolls the whole list.
    void showFileList(const FileListMessage& list) override;
    // The same box with a warning icon.
    void showFileListWarning(const FileListMessage& list) override;
};
