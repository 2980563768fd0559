/*
 * Implements the page that fills tag fields from parts of the file name. The user gives a pattern
 * with % placeholders, a case mode and options. A FillTagResultExampleCtrl preview shows what the
 * current file's name would yield, and Apply builds a TaskFillTag and runs it. Settings are read
 * after the layout exists and before the signals are connected. They are saved in the destructor
 * after the signals are cut. The base class's event handlers call the on* hooks here only while a
 * file is current.
 */
#include "panels/FillTagCtrl.h"

#include "app/CollapsiblePane.h"
#include "core/CommandMain.h"
#include "core/Task.h"
#include "panels/FillTagResultExampleCtrl.h"
#include "panels/PromptCtrl.h"
#include "tags/MP3File.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// The order matters: loadSettings fills controls that buildLayout creates, and signals are
// connected last so that no hub callback reaches a half-built page.
FillTagCtrl::FillTagCtrl(wxWindow* parent) : PatternPage(parent, "/TBFC/")
{
    buildLayout();
    loadSettings();
    connectSlots();
}

FillTagCtrl::~FillTagCtrl()
{
    // Signals are cut first, so nothing reaches the preview while it is being deleted.
    disconnectSlots();
    saveSettings();
    delete m_prompt;
    delete m_preview;
}

void FillTagCtrl::buildLayout()
{
    wxScrolledWindow* area = buildPanel("A&pply");
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* pattern = new wxBoxSizer(wxVERTICAL);
    pattern->Add(new wxStaticText(area, wxID_ANY, "Pattern:"), 0, wxEXPAND | wxALL, 1);
    pattern->Add(makePatternCombo(area), 0, wxEXPAND | wxALL, 1);
    m_overwriteCheck = new wxCheckBox(area, wxID_ANY, "O&verwrite only blank fields", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
    m_underscoreCheck = new wxCheckBox(area, wxID_ANY, "&Replace underscores with spaces", wxDefaultPosition,
                                       wxDefaultSize, 0, wxDefaultValidator, "check");
    // Both options start checked, and loadSettings overrides each one only when its key is present
    // in the config.
    m_overwriteCheck->SetValue(true);
    m_underscoreCheck->SetValue(true);
    // Only the underscore box is bound, because the overwrite box affects nothing until Apply
    // reads it.
    bindOption(m_underscoreCheck);
    pattern->Add(m_overwriteCheck, 0, wxEXPAND | wxALL, 3);
    pattern->Add(m_underscoreCheck, 0, wxEXPAND | wxALL, 3);
    pattern->Add(makeCaseGroup(area), 0, wxEXPAND | wxALL, 1);
    sizer->Add(pattern, 0, wxEXPAND | wxALL, 3);

    sizer->Add(makeResultPane(area), 0, wxEXPAND | wxALL, 3);
    // The preview lives inside the result pane and must exist before fillResultPane adds its sizer
    // there.
    m_preview = new FillTagResultExampleCtrl(m_resultPane->GetPane());
    fillResultPane(m_preview->sizer());
    makePromptPane(area, "TBF_PP", true);
    sizer->Add(m_promptPane, 1, wxEXPAND | wxALL, 3);
    area->SetSizer(sizer);

    // The pattern is parsed before the options are pushed, because applyOptions works on the rows
    // that setPattern filled.
    m_preview->setPattern(m_patternCombo->GetValue());
    pushOptions();
}

// Copies the case mode and the underscore option into the preview and recomputes its rows from the
// already parsed values.
void FillTagCtrl::pushOptions()
{
    m_preview->m_caseMode = caseMode();
    m_preview->m_replaceUnderscores = m_underscoreCheck->GetValue();
    m_preview->applyOptions();
}

void FillTagCtrl::loadSettings()
{
    loadCommonSettings();
    bool value = false;
    // readBool returns false and leaves value alone when the key is missing, so the default set in
    // buildLayout remains.
    if (readBool("repb/", &value))
        m_underscoreCheck->SetValue(value);
    if (readBool("change/", &value))
        m_overwriteCheck->SetValue(value);
    relayout();
    // The restored pattern is parsed directly here. With no file current, setPattern only clears
    // the preview.
    onPattern(m_patternCombo->GetValue());
}

void FillTagCtrl::saveSettings() const
{
    saveCommonSettings();
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(key("repb/"), m_underscoreCheck->GetValue());
        config->Write(key("change/"), m_overwriteCheck->GetValue());
    }
}

void FillTagCtrl::apply()
{
    // The history is updated before the check below, so even a pattern without a placeholder joins
    // the list.
    updateHistory();
    const wxString pattern = m_patternCombo->GetValue();
    // Nothing to take out of a name without a placeholder.
    if (pattern.empty() || !pattern.Contains("%"))
        return;
    // The task uses the tag mode from the last mode signal, and its single item takes values out
    // of the file name with this pattern.
    auto* task = new TaskFillTag(m_tagMode);
    task->addItem(pattern, MP3FieldCode::Filename);
    task->m_caseMode = caseMode();
    if (m_underscoreCheck->GetValue())
        task->m_replace = TaskFillTag::UnderscoresToSpaces;
    task->m_overwriteOnlyBlank = m_overwriteCheck->GetValue();
    // The command is built on the stack and executed at once.
    CommandTaskFillTagApply(task).execute();
}

void FillTagCtrl::onTagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    m_prompt->setMode(mode);
    // Only a loaded file has values that depend on the tag mode. The stored pattern is parsed
    // again for the new tag, and then the options are reapplied.
    if (m_preview->m_mp3File) {
        m_preview->m_mp3File->setCurrentTag(mode);
        m_preview->setPattern(m_preview->m_pattern);
        m_preview->applyOptions();
    }
    relayout();
}

void FillTagCtrl::onCurrentFileChanged(MP3File* file)
{
    // A repeated notification for the same file is ignored. Apply is enabled only for a real file.
    if (file == m_mp3File)
        return;
    m_mp3File = file;
    m_applyButton->Enable(file != nullptr);
    // The preview's file name box is reloaded only when the preview is not already showing this
    // file.
    if (m_preview->m_mp3File != file) {
        m_preview->m_mp3File = file;
        m_preview->refresh();
    }
    m_preview->setPattern(m_patternCombo->GetValue());
    pushOptions();
}

void FillTagCtrl::onFileRefresh()
{
    m_preview->refresh();
}

void FillTagCtrl::onFieldChanged(MP3FieldCode code)
{
    // Only the name feeds this preview; the values it shows in place of a
    // refused one are read again with it.
    if (code == MP3FieldCode::Filename)
        m_preview->refresh();
}

void FillTagCtrl::onPattern(const wxString& pattern)
{
    m_preview->setPattern(pattern);
    pushOptions();
}

void FillTagCtrl::onOption(wxCheckBox* box)
{
    // The overwrite option does not show in the preview.
    if (box != m_underscoreCheck)
        return;
    // Only the underscore flag changes, so the parsed rows are kept and only the final values are
    // recomputed.
    m_preview->m_replaceUnderscores = m_underscoreCheck->GetValue();
    m_preview->applyOptions();
}

void FillTagCtrl::onCase()
{
    // A case change reuses the parsed rows and recomputes only the final values.
    m_preview->m_caseMode = caseMode();
    m_preview->applyOptions();
}
