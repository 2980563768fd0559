#pragma once

#include "filetable/FTColHeaderStaticArray.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/dialog.h>
#include <wx/string.h>

#include <vector>

class wxCheckListBox;
class wxNotebook;

// The column chooser of the file table: one alphabetical check list per
// column set, "General, ID3v2" and "ID3v1". "&Ok" reports the check mark of
// every listed column through the set's signal (ID3v1 first) and remembers
// the marks; "&Cancel" puts the remembered marks back, so the lists show the
// columns as they are. The dialog lives as
// long as its owner keeps it and is shown again and again.
class ColumnsDialog : public wxDialog {
public:
    using ShownSignal = boost::signals2::signal<void(wxString, bool)>;

    ColumnsDialog(wxWindow* parent, TagMode mode, const FTColHeaderStaticArray& v2,
                  const FTColHeaderStaticArray& v1);

    // (caption, shown) for every column of the set on "&Ok".
    ShownSignal columnShownV1;
    ShownSignal columnShownV2;

    // A column shown or hidden elsewhere: checks or unchecks its item in the
    // list of the set of the mode (1 the ID3v1 set, else the other); the
    // change counts as confirmed, since the column already changed.
    void onColumnShown(wxString caption, bool shown, TagMode mode);

    // Stores the mode and selects its page.
    void setMode(TagMode mode);
    TagMode mode() const { return m_mode; }

    wxNotebook* notebook() const { return m_notebook; }
    wxCheckListBox* listV1() const { return m_listV1; }
    wxCheckListBox* listV2() const { return m_listV2; }

    // Records the list's marks and reports each (1: the ID3v1 signal).
    void listToState(wxCheckListBox* list, std::vector<bool>& state, int which);
    void stateToList(const std::vector<bool>& state, wxCheckListBox* list);

private:
    wxCheckListBox* createList(const FTColHeaderStaticArray& columns, std::vector<bool>& state);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxWindow* m_parent;
    wxNotebook* m_notebook = nullptr;
    wxCheckListBox* m_listV1 = nullptr;
    wxCheckListBox* m_listV2 = nullptr;
    TagMode m_mode;
    std::vector<bool> m_stateV1;
    std::vector<bool> m_stateV2;
    FTColHeaderStaticArray m_v1;
    FTColHeaderStaticArray m_v2;
};
