/*
 * Provides the "Synchronize tags" dialog, kept as one lazily created instance. The user picks the
 * copy direction between ID3v1 and ID3v2, whether only blank fields are overwritten, and which
 * rows are affected. OK runs CommandTagSyncApply with those choices and lets the dialog close. An
 * update-UI handler forces the only-blank box on and disables it while the both-ways option is
 * selected, then restores the user's own value through m_forced and m_ownChoice.
 */
#include "app/TagSyncDialog.h"

#include "app/ResourceImages.h"
#include "core/CommandMain.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/icon.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

TagSyncDialog* TagSyncDialog::m_instance = nullptr;

TagSyncDialog* TagSyncDialog::Instance()
{
    if (!m_instance)
        m_instance = new TagSyncDialog;
    return m_instance;
}

// Destroy, rather than delete, hands the window to the framework for removal. Clearing the pointer
// makes the next Instance call build a fresh dialog.
void TagSyncDialog::DeleteInstance()
{
    if (m_instance)
        m_instance->Destroy();
    m_instance = nullptr;
}

// Maps radio index 0 to 2 to the ways, in the order of the labels.
TagSyncWay TagSyncDialog::WayOfChoice(int choice)
{
    switch (choice) {
    case 0:
        return SyncId3v2ToId3v1;
    case 1:
        return SyncId3v1ToId3v2;
    case 2:
        return SyncBothWays;
    }
    wxFAIL_MSG("0");
    return SyncBothWays;
}

TagSyncDialog::TagSyncDialog()
{
    if (!Create(nullptr, wxID_ANY, "Synchronize tags", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX))
        return;
    wxIcon icon;
    icon.CopyFromBitmap(LoadPngResource("sync16.png"));
    SetIcon(icon);
    createControls();
    Centre(wxBOTH);
}

void TagSyncDialog::createControls()
{
    wxStaticBoxSizer* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    wxWindow* box = group->GetStaticBox();
    // The first letter of the third label is the Cyrillic capital Es.
    const wxString ways[] = {"Copy ID3v&2 to ID3v1", "Copy ID3v&1 to ID3v2",
                             wxString::FromUTF8("\xD0\xA1opy ID3v1 and ID3v2 &mutually")};
    m_wayBox = new wxRadioBox(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 3, ways, 1,
                              wxRA_SPECIFY_COLS);
    m_onlyBlankBox = new wxCheckBox(box, OnlyBlankId, "O&verwrite only blank fields");
    m_onlyBlankBox->SetValue(true);
    group->Add(m_wayBox, 0, wxEXPAND, 0);
    group->Add(m_onlyBlankBox, 0, wxEXPAND | wxLEFT | wxTOP, 3);

    const wxString scopes[] = {"&Selected files (rows)", "&All files (rows)"};
    m_applyToBox = new wxRadioBox(this, wxID_ANY, "Apply to:", wxDefaultPosition, wxDefaultSize, 2, scopes, 1,
                                  wxRA_SPECIFY_COLS);

    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    ok->SetDefault();
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxLEFT | wxRIGHT, 10);

    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    main->Add(m_applyToBox, 0, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(main);
    SetMinSize(GetSize());

    // Bound to OnlyBlankId only, so just the checkbox's state is driven by this handler.
    Bind(wxEVT_UPDATE_UI, &TagSyncDialog::onUpdateOnlyBlank, this, OnlyBlankId);
    ok->Bind(wxEVT_BUTTON, &TagSyncDialog::onOk, this);
}

void TagSyncDialog::onUpdateOnlyBlank(wxUpdateUIEvent& event)
{
    // Both ways only fills gaps: copying over filled fields in both
    // directions at once has no meaning. The user's own choice comes back
    // with a one-way choice.
    const bool both = m_wayBox->GetSelection() == 2;
    // The user's value is saved only on the first forced pass. Later passes would otherwise save
    // the forced checked state over it.
    if (both) {
        if (!m_forced)
            m_ownChoice = m_onlyBlankBox->GetValue();
        m_forced = true;
        event.Enable(false);
        event.Check(true);
        return;
    }
    event.Enable(true);
    // The saved value is restored once, on leaving the forced state. After that, the user's own
    // toggles stand.
    if (m_forced) {
        m_forced = false;
        event.Check(m_ownChoice);
    }
}

void TagSyncDialog::onOk(wxCommandEvent& event)
{
    const TagSyncWay way = WayOfChoice(m_wayBox->GetSelection());
    // The update handler may not have run since the way was chosen.
    const bool onlyBlank = way == SyncBothWays || m_onlyBlankBox->GetValue();
    // Radio index 1, "All files", applies to every row.
    CommandTagSyncApply(way, onlyBlank, m_applyToBox->GetSelection() == 1).execute();
    event.Skip();
}
