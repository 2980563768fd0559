#pragma once

#include "tags/MP3File.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxCommandEvent;
class wxRadioBox;
class wxUpdateUIEvent;

// Lets the user copy tag values between the ID3v1 and ID3v2 tags of the
// selected files or of all files, one way or both ways. OK runs the
// synchronisation as one undoable step. One dialog per process, hidden between
// uses, so the last choices stay in place; nothing is stored in the settings.
class TagSyncDialog : public wxDialog {
public:
    static constexpr int OnlyBlankId = 6000;

    // The dialog, created on first use.
    static TagSyncDialog* Instance();
    // Destroys the dialog if it exists (the main window, at exit).
    static void DeleteInstance();

    // The way the radio choice (0-2) stands for: the list shows "ID3v2 to
    // ID3v1" first.
    static TagSyncWay WayOfChoice(int choice);

    wxRadioBox* wayBox() const { return m_wayBox; }
    wxCheckBox* onlyBlankBox() const { return m_onlyBlankBox; }
    wxRadioBox* applyToBox() const { return m_applyToBox; }

private:
    TagSyncDialog();
    void createControls();
    void onUpdateOnlyBlank(wxUpdateUIEvent& event);
    void onOk(wxCommandEvent& event);

    wxRadioBox* m_wayBox = nullptr;
    wxCheckBox* m_onlyBlankBox = nullptr;
    wxRadioBox* m_applyToBox = nullptr;
    // While both ways are chosen the check box is forced on; what the user
    // had chosen before is kept for the return to a one-way choice.
    bool m_forced = false;
    bool m_ownChoice = true;

    static TagSyncDialog* m_instance;
};
