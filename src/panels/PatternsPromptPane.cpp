#include "panels/PatternsPromptPane.h"

#include "panels/PromptCtrl.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

PatternsPromptPane::PatternsPromptPane(wxWindow* parent)
{
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* box = new wxStaticBox(m_panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    // Made on the panel, not on the box: the prompt's labels are the panel's
    // children like the box itself.
    m_prompt = new PromptCtrl(m_panel, "PromptPane", false, true);
    sizer->Add(m_prompt->sizer(), 1, wxEXPAND | wxALL, 5);
    sizer->SetMinSize(m_prompt->minSize());
    m_panel->SetSizerAndFit(sizer);
    // The docked or floating pane cannot be made smaller than the list.
    m_panel->SetMinSize(m_panel->GetBestSize());
}

void PatternsPromptPane::deletePrompt()
{
    delete m_prompt;
    m_prompt = nullptr;
}
