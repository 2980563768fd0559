#pragma once

#include "core/WaitProgress.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <vector>

class wxBoxSizer;
class wxGauge;
class wxStaticText;

// The one wait dialog of the process: a title per kind of work, a count line
// ("Saved  12 files from  40  [30%]"), a message line, a gauge and "&Stop".
// Modeless: the loop that drives it keeps running and lets events through.
// While it is shown, every other window of the program takes no input.
class WaitDialog : public wxDialog, public WaitProgress {
public:
    // Created on first call, with the application's top window as owner.
    static WaitDialog* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void DeleteInstance();
    // Makes this dialog the wait display of the editing core.
    static void Install();

    void setup(WaitKind kind, int total) override;
    void setProgress(int n) override;
    void setMessage(const wxString& text) override;
    void setParentEnabled(bool enabled) override;
    bool isParentEnabled() const override { return m_ownerEnabled; }
    void show(bool show) override { Show(show); }
    bool isShown() const override { return IsShown(); }
    void yield() override;

    wxWindow* owner() const { return m_owner; }
    // The count-line texts 0-6 (running count 1, total 3, percentage 5).
    wxStaticText* countText(int i) const { return m_countTexts[i]; }
    wxStaticText* messageLine() const { return m_message; }
    wxGauge* gauge() const { return m_gauge; }

private:
    WaitDialog();
    ~WaitDialog() override;

    void createControls();
    void onStop(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void layOut(bool withMessage);

    wxWeakRef<wxWindow> m_owner;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_countSizer = nullptr;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_message = nullptr;
    wxStaticText* m_countTexts[7] = {};
    bool m_ownerEnabled = true;
    // The windows that the dialog disabled, to enable exactly those again.
    std::vector<wxWeakRef<wxWindow>> m_disabled;

    static WaitDialog* m_instance;
};
