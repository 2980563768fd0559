/*
 * Builds the rename page: a pattern combo, a field list that must not be blank, options for
 * spaces, maximum length and case, a live preview of the new filename and a prompt pane. Every
 * change of pattern, option, tag mode or current file is pushed into the preview, which recomputes
 * the name for the current file. Apply turns the same settings into a TaskRename and runs it as a
 * command. Settings are read in the constructor after the controls exist and written in the
 * destructor.
 */
#include "panels/RenameCtrl.h"

#include "app/CollapsiblePane.h"
#include "core/CommandMain.h"
#include "core/Patterns.h"
#include "core/Task.h"
#include "panels/PromptCtrl.h"
#include "panels/RenameResultExampleCtrl.h"
#include "tags/MP3File.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

RenameCtrl::RenameCtrl(wxWindow* parent) : PatternPage(parent, "/FRC/")
{
    // Layout must come first: loading settings writes into the controls it creates, and slots are
    // connected last so restoring values raises no handlers.
    buildLayout();
    loadSettings();
    connectSlots();
}

RenameCtrl::~RenameCtrl()
{
    // Slots are disconnected before saving, so no handler runs on a half-destroyed page.
    disconnectSlots();
    saveSettings();
    // The prompt and preview are deleted here explicitly, after the settings have been read from
    // the controls.
    delete m_prompt;
    delete m_preview;
}

void RenameCtrl::buildLayout()
{
    wxScrolledWindow* area = buildPanel("&Apply");
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* pattern = new wxBoxSizer(wxVERTICAL);
    pattern->Add(new wxStaticText(area, wxID_ANY, "Pattern:"), 0, wxEXPAND | wxALL, 1);
    pattern->Add(makePatternCombo(area), 0, wxEXPAND | wxALL, 1);
    auto* blank = new wxBoxSizer(wxVERTICAL);
    blank->Add(new wxStaticText(area, wxID_ANY, "Fields that must not be blank to rename:"), 0, wxALL, 1);
    m_mustNotBeBlankText = new wxTextCtrl(area, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                          wxDefaultValidator, "text");
    blank->Add(m_mustNotBeBlankText, 0, wxEXPAND | wxALL, 1);
    pattern->Add(blank, 0, wxEXPAND | wxALL, 1);
    m_spaceCheck = new wxCheckBox(area, wxID_ANY, "&Replace spaces with underscores", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "check");
    // Replacing spaces is on until a stored setting says otherwise.
    m_spaceCheck->SetValue(true);
    bindOption(m_spaceCheck);
    pattern->Add(m_spaceCheck, 0, wxEXPAND | wxALL, 1);
    pattern->Add(makeLimitRow(area), 0, wxEXPAND | wxALL, 1);
    pattern->Add(makeCaseGroup(area), 0, wxEXPAND | wxALL, 1);
    sizer->Add(pattern, 0, wxEXPAND | wxALL, 3);
    sizer->AddSpacer(4);

    sizer->Add(makeResultPane(area), 0, wxEXPAND | wxALL, 3);
    m_preview = new RenameResultExampleCtrl(m_resultPane->GetPane());
    fillResultPane(m_preview->sizer());
    makePromptPane(area, "FR_PP", false);
    sizer->Add(m_promptPane, 1, wxEXPAND | wxALL, 3);
    area->SetSizer(sizer);

    // The preview gets every option before its first name is computed.
    m_preview->setPattern(m_patternCombo->GetValue());
    m_preview->m_caseMode = caseMode();
    m_preview->m_replaceSpaces = m_spaceCheck->GetValue();
    pushLimit();
    fillMustNotBeBlank(m_patternCombo->GetValue());
}

wxSizer* RenameCtrl::makeLimitRow(wxWindow* parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_limitCheck = new wxCheckBox(parent, wxID_ANY, "&Limit maximum length:", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "check");
    m_maxLengthSpin = new wxSpinCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS | wxALIGN_RIGHT, MinLength, MaxLength, DefaultLength,
                                     "wxSpinCtrl");
    // 48 pixels at least; GTK's spin buttons take more than that alone.
    m_maxLengthSpin->SetMinSize(wxSize(std::max(48, m_maxLengthSpin->GetBestSize().x), -1));
    row->Add(m_limitCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    row->AddStretchSpacer(2);
    row->Add(m_maxLengthSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    bindOption(m_limitCheck);
    // Both events are bound, so typing a number updates the preview as well as the arrows do.
    m_maxLengthSpin->Bind(wxEVT_SPINCTRL, &RenameCtrl::OnLengthEvent, this);
    m_maxLengthSpin->Bind(wxEVT_TEXT, &RenameCtrl::OnLengthEvent, this);
    return row;
}

void RenameCtrl::OnLengthEvent(wxCommandEvent& event)
{
    // Skipping lets the spin control's default handling still run.
    event.Skip();
    // Without a current file there is no preview name to recompute.
    if (m_mp3File)
        pushLimit();
}

void RenameCtrl::unbindOwn()
{
    m_maxLengthSpin->Unbind(wxEVT_SPINCTRL, &RenameCtrl::OnLengthEvent, this);
    m_maxLengthSpin->Unbind(wxEVT_TEXT, &RenameCtrl::OnLengthEvent, this);
}

void RenameCtrl::onOption(wxCheckBox* box)
{
    // Only two check boxes are bound as options here: the spaces box and the length-limit box.
    if (box == m_spaceCheck) {
        m_preview->m_replaceSpaces = m_spaceCheck->GetValue();
        m_preview->applyOptions();
    } else {
        pushLimit();
    }
}

void RenameCtrl::pushLimit()
{
    m_preview->m_limitLength = m_limitCheck->GetValue();
    m_preview->m_maxLength = m_maxLengthSpin->GetValue();
    m_preview->applyOptions();
}

void RenameCtrl::fillMustNotBeBlank(const wxString& pattern)
{
    wxArrayString placeholders;
    PatternPlaceholders(pattern, placeholders);
    // The separator is a space and the escape character is the null character, so placeholders are
    // joined as they are.
    m_mustNotBeBlankText->ChangeValue(wxJoin(placeholders, ' ', '\0'));
}

void RenameCtrl::loadSettings()
{
    loadCommonSettings();
    bool value = false;
    if (readBool("repb/", &value))
        m_spaceCheck->SetValue(value);
    long length = 0;
    wxConfigBase* config = wxConfigBase::Get(false);
    // A stored length outside MinLength to MaxLength is ignored and the spin keeps its current
    // value.
    if (config && config->Read(key("maxs/"), &length) && length >= MinLength && length <= MaxLength)
        m_maxLengthSpin->SetValue(int(length));
    if (readBool("maxc/", &value))
        m_limitCheck->SetValue(value);
    // Restored options can change the controls' sizes, so the page is laid out before the pattern
    // is applied.
    relayout();
    onPattern(m_patternCombo->GetValue());
    // Without a current file the handler leaves the page alone; the field
    // list follows the restored pattern all the same.
    fillMustNotBeBlank(m_patternCombo->GetValue());
}

void RenameCtrl::saveSettings() const
{
    saveCommonSettings();
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(key("repb/"), m_spaceCheck->GetValue());
        config->Write(key("maxs/"), long(m_maxLengthSpin->GetValue()));
        config->Write(key("maxc/"), m_limitCheck->GetValue());
    }
}

void RenameCtrl::apply()
{
    updateHistory();
    const wxString pattern = m_patternCombo->GetValue();
    // The history is updated even for an empty pattern, but no task is run then.
    if (pattern.empty())
        return;
    auto* task = new TaskRename(m_tagMode);
    task->addItem(pattern, MP3FieldCode::Filename);
    // The length limit goes to the task only while its box is checked; otherwise the spin's value
    // is ignored.
    if (m_limitCheck->GetValue())
        task->m_maxLength = m_maxLengthSpin->GetValue();
    task->m_caseMode = caseMode();
    if (m_spaceCheck->GetValue())
        task->m_replace = TaskRename::SpacesToUnderscores;
    std::vector<int> codes;
    // The fields come from the text box as the user left it, which may differ from the list filled
    // from the pattern.
    PatternFieldCodes(m_mustNotBeBlankText->GetValue(), codes);
    for (int code : codes)
        task->m_mustNotBeBlank.push_back(code);
    CommandTaskRenameApply(task).execute();
}

void RenameCtrl::onTagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    m_prompt->setMode(mode);
    // Only a preview with a file switches that file's tag and recomputes; without one only the
    // prompt and layout follow the mode.
    if (m_preview->m_mp3File) {
        m_preview->m_mp3File->setCurrentTag(mode);
        m_preview->setPattern(m_preview->m_pattern);
    }
    relayout();
}

void RenameCtrl::onCurrentFileChanged(MP3File* file)
{
    // The same file again changes nothing, so the preview is not recomputed needlessly.
    if (file == m_mp3File)
        return;
    m_mp3File = file;
    // Apply is enabled only while a file is current.
    m_applyButton->Enable(file != nullptr);
    m_preview->m_mp3File = file;
    onPattern(m_patternCombo->GetValue());
}

void RenameCtrl::onFileRefresh()
{
    // The preview's name is computed with its options as they are.
    if (m_preview->m_mp3File) {
        m_preview->setPattern(m_preview->m_pattern);
    } else {
        m_preview->clear();
    }
}

void RenameCtrl::onFieldChanged(MP3FieldCode)
{
    // The new name may use any field.
    onFileRefresh();
}

void RenameCtrl::onPattern(const wxString& pattern)
{
    fillMustNotBeBlank(pattern);
    // Every option first, then one computation of the name: this runs on
    // every keystroke.
    m_preview->m_caseMode = caseMode();
    m_preview->m_replaceSpaces = m_spaceCheck->GetValue();
    m_preview->m_limitLength = m_limitCheck->GetValue();
    m_preview->m_maxLength = m_maxLengthSpin->GetValue();
    m_preview->setPattern(pattern);
}

void RenameCtrl::onCase()
{
    m_preview->m_caseMode = caseMode();
    m_preview->applyOptions();
}
