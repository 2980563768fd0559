#pragma once

#include "core/CommandFind.h"

#include <boost/signals2/signal.hpp>
#include <wx/dialog.h>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxRadioBox;
class wxShowEvent;
class wxStaticText;
class wxTextCtrl;

// The modeless find/replace window. It searches nothing itself: each of its
// four actions reads the controls into a FindReplaceData and emits it. In
// find mode the replace box, its label and the two replace buttons are
// hidden and the window shrinks to what is left.
class FindReplaceDialogEx : public wxDialog {
public:
    // Menu commands that the dialog's own keys produce (Ctrl+F and Ctrl+H
    // use the framework's find and replace identifiers).
    enum {
        ID_FIND_NEXT = 6035,     // F3
        ID_FIND_PREVIOUS = 6036, // Ctrl+F3
        ID_REPLACE_NOW = 6037    // F4
    };
    using Signal = boost::signals2::signal<void(const FindReplaceData&)>;

    explicit FindReplaceDialogEx(wxWindow* parent);

    Signal findSignal;
    Signal findAllSignal;
    Signal replaceSignal;
    Signal replaceAllSignal;

    // Each clears the status line first.
    void findMode();
    void replaceMode();
    bool isReplaceMode() const;

    // Sets "Down" (or "Up") as the direction, then finds.
    void findNext();
    void findPrevious();
    // Replaces in the cursor cell, turning the dialog into the replace
    // dialog first when it is in find mode.
    void replaceNow();

    void setStatus(const wxString& text);
    wxString status() const;

    // The record of the last action.
    const FindReplaceData& data() const { return m_data; }

    wxTextCtrl* findBox() const { return m_findBox; }
    wxTextCtrl* replaceBox() const { return m_replaceBox; }
    wxRadioBox* scopeBox() const { return m_scopeBox; }
    wxRadioBox* directionBox() const { return m_directionBox; }
    wxCheckBox* regExpCheck() const { return m_regExpCheck; }
    wxCheckBox* wholeWordCheck() const { return m_wholeWordCheck; }
    wxCheckBox* matchCaseCheck() const { return m_matchCaseCheck; }
    wxButton* findNextButton() const { return m_findNextButton; }
    wxButton* findAllButton() const { return m_findAllButton; }
    wxButton* replaceButton() const { return m_replaceButton; }
    wxButton* replaceAllButton() const { return m_replaceAllButton; }
    wxStaticText* statusLine() const { return m_statusLine; }

private:
    void createControls();
    wxSizer* createOptionsRow();
    wxSizer* createButtonColumn();
    void installAccelerators();
    void switchMode(bool replace);
    void collectData();
    void emit(Signal& signal);

    void onShow(wxShowEvent& event);
    void onFindModeCommand(wxCommandEvent& event);
    void onReplaceModeCommand(wxCommandEvent& event);
    void onFindNextCommand(wxCommandEvent& event);
    void onFindPreviousCommand(wxCommandEvent& event);
    void onReplaceNowCommand(wxCommandEvent& event);

    wxWindow* m_parent;
    wxButton* m_findNextButton = nullptr;
    wxButton* m_findAllButton = nullptr;
    wxButton* m_replaceButton = nullptr;
    wxButton* m_replaceAllButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxRadioBox* m_scopeBox = nullptr;
    wxRadioBox* m_directionBox = nullptr;
    wxCheckBox* m_regExpCheck = nullptr;
    wxCheckBox* m_wholeWordCheck = nullptr;
    wxCheckBox* m_matchCaseCheck = nullptr;
    wxTextCtrl* m_findBox = nullptr;
    wxTextCtrl* m_replaceBox = nullptr;
    wxStaticText* m_findLabel = nullptr;
    wxStaticText* m_replaceLabel = nullptr;
    wxStaticText* m_statusLine = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    FindReplaceData m_data;

    wxDECLARE_EVENT_TABLE();
};
