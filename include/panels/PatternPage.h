#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/string.h>

#include <array>
#include <vector>

class CollapsiblePane;
class MP3File;
class PromptCtrl;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxCollapsiblePaneEvent;
class wxCommandEvent;
class wxFocusEvent;
class wxPanel;
class wxRadioButton;
class wxScrolledWindow;
class wxSizer;
class wxWindow;

// What the two pattern pages of the processor pane ("Rename files", "Tags by
// filenames") have in common: the page panel with its scrolled area and Apply
// row, the pattern box with its history of at most six patterns, the case
// group, the two collapsible panes (result and prompt), the prompt, and the
// connections to the current file, the tag mode and the view charset.
//
// Not a window: the controls are made on the notebook given and die with it;
// the page saves its settings (under its own key prefix) when deleted.
class PatternPage {
public:
    static const int CaseModes = 5;
    static const size_t MaxHistory = 6;
    static const wxString DefaultPatterns[3];

    virtual ~PatternPage();
    PatternPage(const PatternPage&) = delete;
    PatternPage& operator=(const PatternPage&) = delete;

    wxPanel* panel() const { return m_panel; }
    wxComboBox* patternCombo() const { return m_patternCombo; }
    PromptCtrl* prompt() const { return m_prompt; }
    wxButton* applyButton() const { return m_applyButton; }
    wxRadioButton* caseRadio(int mode) const { return m_caseRadios[mode]; }
    CollapsiblePane* resultPane() const { return m_resultPane; }
    CollapsiblePane* promptPane() const { return m_promptPane; }
    MP3File* currentFile() const { return m_mp3File; }
    TagMode tagMode() const { return m_tagMode; }

    // The selected radio button's case mode; 0 when none is selected.
    int caseMode() const;

    // Builds the page's task from its controls and runs it over the selected
    // files (all when none is selected), as one undoable command.
    virtual void apply() = 0;

protected:
    // keyPrefix: "/TBFC/" or "/FRC/".
    PatternPage(wxWindow* parent, const wxString& keyPrefix);

    // The panel, its scrolled area (returned) and the Apply row.
    wxScrolledWindow* buildPanel(const wxString& applyLabel);
    wxComboBox* makePatternCombo(wxWindow* parent);
    wxSizer* makeCaseGroup(wxWindow* parent);
    // The result pane: the preview is made by the caller on its inner window,
    // whose sizer receives previewSizer.
    CollapsiblePane* makeResultPane(wxWindow* parent);
    void fillResultPane(wxSizer* previewSizer);
    void makePromptPane(wxWindow* parent, const wxString& promptName, bool noFileTab);
    // Lays the panes out again when one opens or closes.
    void relayout();

    // At most MaxHistory patterns, the newest on top; a listed pattern leaves
    // the list as it is.
    void updateHistory();
    void loadCommonSettings();
    void saveCommonSettings() const;
    wxString key(const char* name) const { return m_keyPrefix + name; }
    bool readBool(const char* name, bool* value) const;

    void connectSlots();
    void disconnectSlots();

    virtual void onTagModeChanged(TagMode mode) = 0;
    virtual void onCurrentFileChanged(MP3File* file) = 0;
    virtual void onFileRefresh() = 0;
    virtual void onFieldChanged(MP3FieldCode code) = 0;
    // The pattern's text changed (typed, chosen or left).
    virtual void onPattern(const wxString& pattern) = 0;
    virtual void onCase() = 0;
    // An option's checkbox (bound with bindOption) was clicked.
    virtual void onOption(wxCheckBox* box) = 0;
    // Handlers of the page's own controls bound beside the common ones.
    virtual void unbindOwn() {}
    void bindOption(wxCheckBox* box);

    wxWindow* m_parent;
    wxPanel* m_panel = nullptr;
    wxScrolledWindow* m_scrolled = nullptr;
    wxComboBox* m_patternCombo = nullptr;
    PromptCtrl* m_prompt = nullptr;
    CollapsiblePane* m_resultPane = nullptr;
    CollapsiblePane* m_promptPane = nullptr;
    std::array<wxRadioButton*, CaseModes> m_caseRadios{};
    wxButton* m_applyButton = nullptr;
    MP3File* m_mp3File = nullptr;
    TagMode m_tagMode;

private:
    void OnPatternEvent(wxCommandEvent& event);
    void OnPatternKillFocus(wxFocusEvent& event);
    void OnCaseEvent(wxCommandEvent& event);
    void OnApplyButton(wxCommandEvent& event);
    void OnOptionEvent(wxCommandEvent& event);
    void OnPaneChanged(wxCollapsiblePaneEvent& event);
    // A placeholder clicked in the prompt goes in at the pattern's caret.
    void onPromptClicked(const wxString& placeholder);

    wxString m_keyPrefix;
    std::vector<wxCheckBox*> m_optionChecks;
    bool m_unbound = false;
    boost::signals2::scoped_connection m_modeConnection;
    boost::signals2::scoped_connection m_fileConnection;
    boost::signals2::scoped_connection m_refreshConnection;
    boost::signals2::scoped_connection m_fieldConnection;
    boost::signals2::scoped_connection m_charsetConnection;
    boost::signals2::scoped_connection m_promptConnection;
};
