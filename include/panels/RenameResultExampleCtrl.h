#pragma once

#include "panels/ResultExampleWindow.h"

class MP3File;
class TaskRename;

// The rename page's preview: the name that Apply gives the current file (the
// same RenameNamer as the task, with the page's options) and the current
// values of the fields the pattern uses.
class RenameResultExampleCtrl : public ResultExampleWindow {
public:
    explicit RenameResultExampleCtrl(wxWindow* parent);

    // Precondition: a current file. Computes and shows the new name.
    void setFilename(const wxString& pattern);
    // Stores the pattern; shows the name and the fields' rows, or nothing
    // without a current file.
    void setPattern(const wxString& pattern);
    // Shows the name again with the options as they are now.
    void applyOptions();

    MP3File* m_mp3File = nullptr;
    wxString m_newName;
    wxString m_pattern;
    int m_caseMode = 0;
    bool m_replaceSpaces = false;
    bool m_limitLength = false;
    int m_maxLength = 0;

private:
    // A task of the preview's pattern and options, as the page's Apply would
    // build it.
    void fillTask(TaskRename& task) const;
};
