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
    // A list that the summary names whole goes in a message box; a longer
    // one in a box of its own that scrolls the whole list.
    void showFileList(const FileListMessage& list) override;
    // A list that the summary names whole stays the log's warning; a longer
    // one goes in the box that scrolls the whole list, with a warning icon.
    void showFileListWarning(const FileListMessage& list) override;
};
