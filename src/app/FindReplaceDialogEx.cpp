/*
 * Builds a find-and-replace dialog. On each request its text boxes, check boxes and radio boxes
 * are read into one FindReplaceData, which is passed to the signal named by the pressed button or
 * shortcut. Find mode hides the replace row and the two replace buttons, and a mode change refits
 * the window to the controls that are left. Shortcuts pressed inside the dialog go through an
 * accelerator table as menu command ids, which the event table routes to the same mode and search
 * methods. The status line is cleared on every mode switch and every show event.
 */
#include "app/FindReplaceDialogEx.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Item indices of the two radio boxes.
const int Everywhere = 0, InSelection = 1;
// These match the order of the labels given to each radio box, and collectData compares
// GetSelection() with them.
const int Down = 0, Up = 1;
} // namespace

wxBEGIN_EVENT_TABLE(FindReplaceDialogEx, wxDialog)
    EVT_SHOW(FindReplaceDialogEx::onShow)
    EVT_MENU(wxID_FIND, FindReplaceDialogEx::onFindModeCommand)
    EVT_MENU(wxID_REPLACE, FindReplaceDialogEx::onReplaceModeCommand)
    EVT_MENU(FindReplaceDialogEx::ID_FIND_NEXT, FindReplaceDialogEx::onFindNextCommand)
    EVT_MENU(FindReplaceDialogEx::ID_FIND_PREVIOUS, FindReplaceDialogEx::onFindPreviousCommand)
    EVT_MENU(FindReplaceDialogEx::ID_REPLACE_NOW, FindReplaceDialogEx::onReplaceNowCommand)
wxEND_EVENT_TABLE()

FindReplaceDialogEx::FindReplaceDialogEx(wxWindow* parent) : m_parent(parent)
{
    if (!Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX, "dialog"))
        return;
    createControls();
    SetTitle("Find and Replace");
    installAccelerators();
    // Newly made controls are visible, so switchMode finds replace mode already in place and
    // returns at once. This call only clears the status, and the title set above already matches.
    replaceMode();
    Centre(wxBOTH);
}

void FindReplaceDialogEx::createControls()
{
    m_findLabel = new wxStaticText(this, wxID_ANY, "Find what:", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_findBox = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "text");
    m_replaceLabel = new wxStaticText(this, wxID_ANY, "Replace with:", wxDefaultPosition, wxDefaultSize, 0,
                                      "staticText");
    m_replaceBox = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "text");

    // Two rows of label and box. Only column 1 grows, so the text boxes take any extra width.
    wxFlexGridSizer* texts = new wxFlexGridSizer(2, 2, 5, 5);
    texts->AddGrowableCol(1);
    texts->Add(m_findLabel, 0, wxALIGN_CENTER_VERTICAL);
    texts->Add(m_findBox, 1, wxEXPAND);
    texts->Add(m_replaceLabel, 0, wxALIGN_CENTER_VERTICAL);
    texts->Add(m_replaceBox, 1, wxEXPAND);

    // Results are shown in red, apart from the controls.
    m_statusLine = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_statusLine->SetForegroundColour(wxColour(196, 30, 51));
    // An empty label must still keep a line's room, so that the first
    // message does not need a taller window.
    m_statusLine->SetMinSize(wxSize(-1, m_statusLine->GetCharHeight()));

    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    left->Add(texts, 0, wxEXPAND | wxALL, 3);
    left->Add(createOptionsRow(), 0, wxALL, 3);
    left->Add(m_statusLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 15);

    m_mainSizer = new wxBoxSizer(wxHORIZONTAL);
    m_mainSizer->Add(left, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_mainSizer->Add(createButtonColumn(), 0, wxALL, 3);
    // The window takes the sizer's minimum size, and that size also becomes its minimum.
    SetSizerAndFit(m_mainSizer);
}

wxSizer* FindReplaceDialogEx::createOptionsRow()
{
    wxBoxSizer* checks = new wxBoxSizer(wxVERTICAL);
    auto addCheck = [this, checks](const char* label) {
        wxCheckBox* check = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                           wxDefaultValidator, "check");
        checks->Add(check, 0, wxALL, 4);
        return check;
    };
    m_regExpCheck = addCheck("Use regular e&xpressions");
    m_wholeWordCheck = addCheck("Match &whole word only");
    m_matchCaseCheck = addCheck("Match c&ase");

    const wxString scopes[] = {"&Everywhere", "&In selection"};
    // With wxRA_SPECIFY_ROWS and two rows, the two choices stack vertically.
    m_scopeBox = new wxRadioBox(this, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, 2, scopes, 2,
                                wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    const wxString directions[] = {"&Down", "&Up"};
    m_directionBox = new wxRadioBox(this, wxID_ANY, "Direction", wxDefaultPosition, wxDefaultSize, 2, directions, 2,
                                    wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    m_scopeBox->SetSelection(Everywhere);
    m_directionBox->SetSelection(Down);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(checks, 0, wxALL, 5);
    row->Add(m_scopeBox, 0, wxALL, 5);
    row->Add(m_directionBox, 0, wxALL, 5);
    return row;
}

wxSizer* FindReplaceDialogEx::createButtonColumn()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    auto addButton = [this, column](wxWindowID id, const char* label) {
        wxButton* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                        "button");
        column->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
        return button;
    };
    m_findNextButton = addButton(wxID_ANY, "&Find Next");
    m_findAllButton = addButton(wxID_ANY, "Find &All");
    m_replaceButton = addButton(wxID_ANY, "&Replace");
    m_replaceAllButton = addButton(wxID_ANY, "Replace A&ll");
    // Left to the framework: it hides the dialog.
    m_cancelButton = addButton(wxID_CANCEL, "&Cancel");

    // Each button collects the controls' current values before it emits, so handlers see the state
    // at the moment of the click.
    m_findNextButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { emit(findSignal); });
    m_findAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { emit(findAllSignal); });
    m_replaceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { emit(replaceSignal); });
    m_replaceAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { emit(replaceAllSignal); });
    return column;
}

void FindReplaceDialogEx::installAccelerators()
{
    // Ctrl+H and Ctrl+F switch mode, F3 finds downward, Ctrl+F3 finds upward, and F4 replaces.
    // Each raises the menu id that the event table maps to a handler.
    wxAcceleratorEntry entries[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, 'H', wxID_REPLACE),
        wxAcceleratorEntry(wxACCEL_CTRL, 'F', wxID_FIND),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F4, ID_REPLACE_NOW),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F3, ID_FIND_NEXT),
        wxAcceleratorEntry(wxACCEL_CTRL, WXK_F3, ID_FIND_PREVIOUS),
    };
    SetAcceleratorTable(wxAcceleratorTable(int(WXSIZEOF(entries)), entries));
}

void FindReplaceDialogEx::findMode()
{
    setStatus(wxString());
    switchMode(false);
}

void FindReplaceDialogEx::replaceMode()
{
    setStatus(wxString());
    switchMode(true);
}

bool FindReplaceDialogEx::isReplaceMode() const
{
    // The replace box's visibility is the only record of the mode, so switchMode must keep it in
    // step with the other replace controls.
    return m_replaceBox->IsShown();
}

void FindReplaceDialogEx::switchMode(bool replace)
{
    // A request for the mode already shown skips the relayout and the title change. The caller has
    // already cleared the status.
    if (m_replaceBox->IsShown() == replace)
        return;
    m_replaceBox->Show(replace);
    m_replaceLabel->Show(replace);
    m_replaceButton->Show(replace);
    m_replaceAllButton->Show(replace);
    // Shrink or grow to the controls that are left.
    m_mainSizer->Layout();
    // Fit resizes the window to the new minimum, and SetSizeHints sets that as the smallest size
    // allowed. The window shrinks when the replace controls hide and grows when they show.
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
    SetTitle(replace ? "Find and Replace" : "Find");
    Refresh();
}

void FindReplaceDialogEx::findNext()
{
    // The direction is set in the radio box itself, so after an F3 or Ctrl+F3 the Find Next button
    // keeps searching the same way.
    m_directionBox->SetSelection(Down);
    emit(findSignal);
}

void FindReplaceDialogEx::findPrevious()
{
    m_directionBox->SetSelection(Up);
    emit(findSignal);
}

void FindReplaceDialogEx::replaceNow()
{
    // Shows the replace row when in find mode, which also clears the status, then emits the
    // current data.
    if (!isReplaceMode())
        replaceMode();
    emit(replaceSignal);
}

void FindReplaceDialogEx::setStatus(const wxString& text)
{
    m_statusLine->SetLabel(text);
    // The label resized itself to its text; the column decides its width.
    if (GetSizer())
        Layout();
}

wxString FindReplaceDialogEx::status() const
{
    return m_statusLine->GetLabel();
}

void FindReplaceDialogEx::collectData()
{
    // The replace text is read in find mode too, while its box is hidden.
    m_data.what = m_findBox->GetValue();
    m_data.with = m_replaceBox->GetValue();
    m_data.useRegExp = m_regExpCheck->GetValue();
    m_data.wholeWord = m_wholeWordCheck->GetValue();
    m_data.matchCase = m_matchCaseCheck->GetValue();
    m_data.inSelection = m_scopeBox->GetSelection() == InSelection;
    m_data.searchUp = m_directionBox->GetSelection() == Up;
}

void FindReplaceDialogEx::emit(Signal& signal)
{
    collectData();
    // Handlers get a reference to the one m_data, which the next emit overwrites. A handler that
    // keeps the data must copy it.
    signal(m_data);
}

void FindReplaceDialogEx::onShow(wxShowEvent& event)
{
    // EVT_SHOW fires on hiding as well as showing, so either one clears the status. Skip lets the
    // framework's own show handling run.
    setStatus(wxString());
    event.Skip();
}

void FindReplaceDialogEx::onFindModeCommand(wxCommandEvent&)
{
    findMode();
}

void FindReplaceDialogEx::onReplaceModeCommand(wxCommandEvent&)
{
    replaceMode();
}

void FindReplaceDialogEx::onFindNextCommand(wxCommandEvent&)
{
    findNext();
}

void FindReplaceDialogEx::onFindPreviousCommand(wxCommandEvent&)
{
    findPrevious();
}

void FindReplaceDialogEx::onReplaceNowCommand(wxCommandEvent&)
{
    replaceNow();
}
