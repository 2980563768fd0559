#pragma once

#include "panels/PatternPage.h"

class RenameResultExampleCtrl;
class wxSpinCtrl;
class wxTextCtrl;

// The "Rename files" page: a pattern such as "%A - %T" gives each selected file
// (all when none is selected) a new name from its tag values, taken on disk at
// the next save. Options: spaces to underscores, a maximum length, the case,
// and fields that must not be blank for a file to be renamed. Its settings
// live under "/FRC/".
class RenameCtrl : public PatternPage {
public:
    static const int MinLength = 5;
    static const int MaxLength = 512;
    static const int DefaultLength = 64;

    explicit RenameCtrl(wxWindow* parent);
    ~RenameCtrl() override;

    void apply() override;

    wxTextCtrl* mustNotBeBlankText() const { return m_mustNotBeBlankText; }
    wxCheckBox* spaceCheck() const { return m_spaceCheck; }
    wxCheckBox* limitCheck() const { return m_limitCheck; }
    wxSpinCtrl* maxLengthSpin() const { return m_maxLengthSpin; }
    RenameResultExampleCtrl* preview() const { return m_preview; }

private:
    void buildLayout();
    wxSizer* makeLimitRow(wxWindow* parent);
    void loadSettings();
    void saveSettings() const;
    void fillMustNotBeBlank(const wxString& pattern);
    void pushLimit();

    void onTagModeChanged(TagMode mode) override;
    void onCurrentFileChanged(MP3File* file) override;
    void onFileRefresh() override;
    void onFieldChanged(MP3FieldCode code) override;
    void onPattern(const wxString& pattern) override;
    void onCase() override;
    void onOption(wxCheckBox* box) override;
    void unbindOwn() override;
    void OnLengthEvent(wxCommandEvent& event);

    wxTextCtrl* m_mustNotBeBlankText = nullptr;
    wxCheckBox* m_spaceCheck = nullptr;
    wxSpinCtrl* m_maxLengthSpin = nullptr;
    wxCheckBox* m_limitCheck = nullptr;
    RenameResultExampleCtrl* m_preview = nullptr;
};
