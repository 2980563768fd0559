#pragma once

#include "panels/ResultExampleWindow.h"

#include <array>

class MP3File;

// The tags-by-filenames page's preview: the current file's name and the values
// the pattern takes out of it, as Apply would store them in the file's tag.
class FillTagResultExampleCtrl : public ResultExampleWindow {
public:
    explicit FillTagResultExampleCtrl(wxWindow* parent);

    // Stores the pattern and fills the rows from the current file's name.
    void setPattern(const wxString& pattern);
    // Shows the rows' values with the options as they are now.
    void applyOptions();
    // Shows the file name again, then the pattern and the options.
    void refresh();

    MP3File* m_mp3File = nullptr;
    std::array<wxString, Rows> m_parsedValues;
    wxString m_pattern;
    int m_caseMode = 0;
    bool m_replaceUnderscores = false;

private:
    std::array<int, Rows> m_codes{};
};
