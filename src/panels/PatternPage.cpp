/*
 * Holds the shared base of pattern-driven pages. Derived pages build the scrolled panel with an
 * Apply button, the pattern combo with its history, the case radio group and two collapsible
 * panes. Then they call loadCommonSettings and connectSlots, in that order. Settings live under
 * the key prefix. Tag-mode, current-file, refresh, field and charset signals are forwarded to
 * virtual hooks. The control event handlers call hooks only while m_mp3File is set.
 * disconnectSlots cuts the connections on every call but unbinds controls only once, and derived
 * destructors call it before the base destructor calls it again.
 */
#include "panels/PatternPage.h"

#include "app/CollapsiblePane.h"
#include "app/ConfigEx.h"
#include "core/CurrentFileHub.h"
#include "core/TagModeHolder.h"
#include "core/Task.h"
#include "core/ViewCharsetHolder.h"
#include "panels/PromptCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/collpane.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// These fill the combo's list, and the first one is the initial text.
const wxString PatternPage::DefaultPatterns[3] = {"%A - %T", "%T - %A", "%A - %T - %Y"};

namespace {

// The radio buttons in case-mode order, and where each sits in the 3 x 2 grid.
const wchar_t* const CaseLabels[PatternPage::CaseModes] = {
    L"&No", L"&UPPER", L"lo&wer", L"Capitalize First Letter In &All Words", L"&Capitalize first letter"};

} // namespace

PatternPage::PatternPage(wxWindow* parent, const wxString& keyPrefix)
    : m_parent(parent), m_tagMode(TagModeHolder::Instance()->mode()), m_keyPrefix(keyPrefix)
{
}

PatternPage::~PatternPage()
{
    disconnectSlots();
}

int PatternPage::caseMode() const
{
    // Returns the index of the first checked radio, or 0 ("No") when none is checked or the radios
    // are not built yet.
    for (int mode = 0; mode < CaseModes; ++mode)
        if (m_caseRadios[mode] && m_caseRadios[mode]->GetValue())
            return mode;
    return 0;
}

wxScrolledWindow* PatternPage::buildPanel(const wxString& applyLabel)
{
    // The size is given in dialog units, so it scales with the font.
    const wxSize size = m_parent->ConvertDialogToPixels(wxSize(500, 300));
    m_panel = new wxPanel(m_parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel");
    m_panel->SetBackgroundColour(wxColour(244, 243, 238));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_scrolled = new wxScrolledWindow(m_panel, wxID_ANY, wxDefaultPosition, size,
                                      wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL, "panel");
    m_scrolled->SetScrollRate(10, 10);
    sizer->Add(m_scrolled, 1, wxEXPAND);
    auto* applyRow = new wxBoxSizer(wxHORIZONTAL);
    m_applyButton = new wxButton(m_panel, wxID_ANY, applyLabel, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "button");
    // The button stays disabled until a derived page enables it for a current file.
    m_applyButton->Disable();
    m_applyButton->Bind(wxEVT_BUTTON, &PatternPage::OnApplyButton, this);
    applyRow->Add(m_applyButton, 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(applyRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 1);
    m_panel->SetSizer(sizer);
    return m_scrolled;
}

wxComboBox* PatternPage::makePatternCombo(wxWindow* parent)
{
    wxArrayString patterns;
    for (const wxString& pattern : DefaultPatterns)
        patterns.Add(pattern);
    m_patternCombo = new wxComboBox(parent, wxID_ANY, DefaultPatterns[0], wxDefaultPosition, wxSize(40, -1),
                                    patterns, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    m_patternCombo->SetInsertionPointEnd();
    // The preview follows every keystroke: it is computed for one file only.
    m_patternCombo->Bind(wxEVT_TEXT, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Bind(wxEVT_TEXT_ENTER, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Bind(wxEVT_COMBOBOX, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Bind(wxEVT_KILL_FOCUS, &PatternPage::OnPatternKillFocus, this);
    return m_patternCombo;
}

wxSizer* PatternPage::makeCaseGroup(wxWindow* parent)
{
    auto* box = new wxStaticBox(parent, wxID_ANY, "Change case:", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    // The grid has 3 rows and 2 columns, filled row by row: No with a blank cell, UPPER with
    // "Capitalize first letter", and lower with "Capitalize First Letter In All Words".
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    for (int mode = 0; mode < CaseModes; ++mode) {
        m_caseRadios[mode] = new wxRadioButton(box, wxID_ANY, CaseLabels[mode], wxDefaultPosition, wxDefaultSize,
                                               mode == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
        m_caseRadios[mode]->Bind(wxEVT_RADIOBUTTON, &PatternPage::OnCaseEvent, this);
    }
    m_caseRadios[0]->SetValue(true);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(m_caseRadios[0], 0, flags, 2);
    grid->Add(new wxStaticText(box, wxID_ANY, wxString()), 0, flags, 2);
    grid->Add(m_caseRadios[1], 0, flags, 2);
    grid->Add(m_caseRadios[4], 0, flags, 2);
    grid->Add(m_caseRadios[2], 0, flags, 2);
    grid->Add(m_caseRadios[3], 0, flags, 2);
    group->Add(grid, 0, wxEXPAND);
    return group;
}

CollapsiblePane* PatternPage::makeResultPane(wxWindow* parent)
{
    m_resultPane = new CollapsiblePane(parent, "Result for current file");
    // Collapse(false) starts the pane expanded.
    m_resultPane->Collapse(false);
    m_resultPane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &PatternPage::OnPaneChanged, this);
    return m_resultPane;
}

void PatternPage::fillResultPane(wxSizer* previewSizer)
{
    wxWindow* inner = m_resultPane->GetPane();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(previewSizer, 1, wxEXPAND | wxALL, 2);
    sizer->Add(new wxStaticLine(inner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
               0, wxEXPAND | wxALL, 1);
    inner->SetSizer(sizer);
}

void PatternPage::makePromptPane(wxWindow* parent, const wxString& promptName, bool noFileTab)
{
    m_promptPane = new CollapsiblePane(parent, "Prompt");
    m_promptPane->Collapse(false);
    m_promptPane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &PatternPage::OnPaneChanged, this);
    wxWindow* inner = m_promptPane->GetPane();
    m_prompt = new PromptCtrl(inner, promptName, noFileTab, false);
    m_prompt->setMode(TagModeHolder::Instance()->mode());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_prompt->sizer(), 1, wxEXPAND | wxALL, 2);
    sizer->Add(new wxStaticLine(inner, wxID_ANY), 0, wxEXPAND);
    inner->SetSizer(sizer);
    // The connection is kept so disconnectSlots can cut it.
    m_promptConnection = m_prompt->sigClicked().connect([this](const wxString& text) { onPromptClicked(text); });
}

void PatternPage::relayout()
{
    // Nothing happens until buildPanel has created the scrolled area.
    if (!m_scrolled)
        return;
    m_scrolled->Layout();
    // FitInside updates the virtual size, so the scroll bars follow a pane being expanded or
    // collapsed.
    m_scrolled->FitInside();
    m_scrolled->Refresh();
}

void PatternPage::updateHistory()
{
    const wxString text = m_patternCombo->GetValue();
    // The match is exact and case-sensitive, and a pattern already in the list is not moved to the
    // top.
    if (m_patternCombo->FindString(text, true) != wxNOT_FOUND)
        return;
    m_patternCombo->Insert(text, 0);
    // New patterns go on top and the bottom entries are dropped. With MaxHistory entries already
    // present, one new pattern pushes out the last one.
    while (m_patternCombo->GetCount() > MaxHistory)
        m_patternCombo->Delete(m_patternCombo->GetCount() - 1);
    // Changing the list may have changed the text on some platforms.
    if (m_patternCombo->GetValue() != text)
        m_patternCombo->ChangeValue(text);
}

bool PatternPage::readBool(const char* name, bool* value) const
{
    wxConfigBase* config = wxConfigBase::Get(false);
    // Returns false, leaving value unchanged, when there is no config or the key is missing.
    return config && config->Read(key(name), value);
}

void PatternPage::loadCommonSettings()
{
    wxArrayString entries;
    wxString current;
    ConfigEx* settings = ConfigEx::Get();
    // The stored list and the current text are restored together. When nothing is stored, the
    // default patterns stay.
    if (settings && settings->readTextList(key("pats/"), key("lens/"), &entries, &current)) {
        // A list longer than the history keeps, from a hand-edited file, is cut.
        if (entries.size() > MaxHistory)
            entries.resize(MaxHistory);
        m_patternCombo->Set(entries);
        m_patternCombo->ChangeValue(current);
        m_patternCombo->SetInsertionPointEnd();
    }
    bool collapsed = false;
    // A pane stays expanded unless its key is present and true.
    m_resultPane->Collapse(readBool("collRes/", &collapsed) && collapsed);
    collapsed = false;
    m_promptPane->Collapse(readBool("collPrmt/", &collapsed) && collapsed);
    wxString word;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (config && config->Read(key("registerBox"), &word))
        m_caseRadios[CaseModeFromWord(word)]->SetValue(true);
}

void PatternPage::saveCommonSettings() const
{
    wxArrayString entries = m_patternCombo->GetStrings();
    if (ConfigEx* settings = ConfigEx::Get())
        settings->writeTextList(key("pats/"), key("lens/"), entries, m_patternCombo->GetValue());
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->Write(key("collRes/"), m_resultPane->IsCollapsed());
    config->Write(key("collPrmt/"), m_promptPane->IsCollapsed());
    const wxString word = CaseModeWord(caseMode());
    // An empty word for the mode writes nothing, so the previously stored value remains.
    if (!word.empty())
        config->Write(key("registerBox"), word);
}

void PatternPage::connectSlots()
{
    m_modeConnection = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) {
        onTagModeChanged(mode);
    });
    CurrentFileHub* hub = CurrentFileHub::Instance();
    m_fileConnection = hub->fileSignal.connect([this](MP3File* file) { onCurrentFileChanged(file); });
    m_refreshConnection = hub->refreshSignal.connect([this] { onFileRefresh(); });
    m_fieldConnection = hub->fieldSignal.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    // A charset change is treated as a refresh because the preview shows values in the view
    // charset.
    m_charsetConnection = ViewCharsetHolder::Instance()->sigCharsetChanged().connect([this] { onFileRefresh(); });
}

void PatternPage::disconnectSlots()
{
    // All six connections are cut on every call. The control unbinding below runs only the first
    // time, guarded by m_unbound.
    for (auto* connection : {&m_modeConnection, &m_fileConnection, &m_refreshConnection, &m_fieldConnection,
                             &m_charsetConnection, &m_promptConnection})
        connection->disconnect();
    if (m_unbound)
        return;
    m_unbound = true;
    // The controls go with the notebook, later than the page: a focus or a
    // click on the way must not reach it.
    m_patternCombo->Unbind(wxEVT_TEXT, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Unbind(wxEVT_TEXT_ENTER, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Unbind(wxEVT_COMBOBOX, &PatternPage::OnPatternEvent, this);
    m_patternCombo->Unbind(wxEVT_KILL_FOCUS, &PatternPage::OnPatternKillFocus, this);
    for (wxRadioButton* radio : m_caseRadios)
        radio->Unbind(wxEVT_RADIOBUTTON, &PatternPage::OnCaseEvent, this);
    m_applyButton->Unbind(wxEVT_BUTTON, &PatternPage::OnApplyButton, this);
    m_resultPane->Unbind(wxEVT_COLLAPSIBLEPANE_CHANGED, &PatternPage::OnPaneChanged, this);
    m_promptPane->Unbind(wxEVT_COLLAPSIBLEPANE_CHANGED, &PatternPage::OnPaneChanged, this);
    for (wxCheckBox* box : m_optionChecks)
        box->Unbind(wxEVT_CHECKBOX, &PatternPage::OnOptionEvent, this);
    // unbindOwn lets the derived page remove bindings of its own.
    unbindOwn();
}

void PatternPage::bindOption(wxCheckBox* box)
{
    // Each box is remembered so disconnectSlots can unbind it.
    m_optionChecks.push_back(box);
    box->Bind(wxEVT_CHECKBOX, &PatternPage::OnOptionEvent, this);
}

void PatternPage::OnOptionEvent(wxCommandEvent& event)
{
    event.Skip();
    // wxDynamicCast gives null when the sender is not a check box.
    if (m_mp3File)
        onOption(wxDynamicCast(event.GetEventObject(), wxCheckBox));
}

void PatternPage::OnPaneChanged(wxCollapsiblePaneEvent& event)
{
    event.Skip();
    relayout();
}

void PatternPage::OnPatternEvent(wxCommandEvent& event)
{
    event.Skip();
    // Without a current file the preview has nothing to parse, so pattern edits only change the
    // combo.
    if (m_mp3File)
        onPattern(m_patternCombo->GetValue());
}

void PatternPage::OnPatternKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_mp3File)
        onPattern(m_patternCombo->GetValue());
}

void PatternPage::OnCaseEvent(wxCommandEvent& event)
{
    event.Skip();
    if (m_mp3File)
        onCase();
}

void PatternPage::OnApplyButton(wxCommandEvent&)
{
    apply();
}

void PatternPage::onPromptClicked(const wxString& placeholder)
{
    if (placeholder.empty())
        return;
    wxString text = m_patternCombo->GetValue();
    // A caret outside the text, such as -1, is treated as the end. For example, "%A - %T" with the
    // caret at 2 and "%Y" becomes "%A%Y - %T" with the caret at 4.
    long caret = m_patternCombo->GetInsertionPoint();
    if (caret < 0 || caret > long(text.length()))
        caret = long(text.length());
    text.insert(size_t(caret), placeholder);
    m_patternCombo->ChangeValue(text);
    m_patternCombo->SetInsertionPoint(caret + long(placeholder.length()));
    // ChangeValue sends no text event, so the preview is updated here directly.
    if (m_mp3File)
        onPattern(text);
}
