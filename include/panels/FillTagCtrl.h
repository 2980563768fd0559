#pragma once

#include "panels/PatternPage.h"

class FillTagResultExampleCtrl;

// The "Tags by filenames" page: a pattern such as "%A - %T" splits the names of
// the selected files (all when none is selected) into field values for the tag
// of the current mode. Options: write only fields that are empty, turn
// underscores into spaces, change the case. Its settings live under "/TBFC/".
class FillTagCtrl : public PatternPage {
public:
    explicit FillTagCtrl(wxWindow* parent);
    ~FillTagCtrl() override;

    void apply() override;

    wxCheckBox* overwriteCheck() const { return m_overwriteCheck; }
    wxCheckBox* underscoreCheck() const { return m_underscoreCheck; }
    FillTagResultExampleCtrl* preview() const { return m_preview; }

private:
    void buildLayout();
    void loadSettings();
    void saveSettings() const;
    void pushOptions();

    void onTagModeChanged(TagMode mode) override;
    void onCurrentFileChanged(MP3File* file) override;
    void onFileRefresh() override;
    void onFieldChanged(MP3FieldCode code) override;
    void onPattern(const wxString& pattern) override;
    void onCase() override;
    void onOption(wxCheckBox* box) override;

    wxCheckBox* m_overwriteCheck = nullptr;
    wxCheckBox* m_underscoreCheck = nullptr;
    FillTagResultExampleCtrl* m_preview = nullptr;
};
