/*
 * Lets the user choose which columns are visible, on two notebook pages of sorted check lists: one
 * for general and ID3v2 columns, one for ID3v1. createList fills a page from a column array and
 * snapshots its check marks into a state vector kept in list order. Ok copies the marks into the
 * state and emits columnShownV1 or columnShownV2 for every entry; Cancel restores the marks from
 * the state. onColumnShown keeps both list and state in step when a column is shown or hidden
 * elsewhere while the dialog exists.
 */
#include "app/ColumnsDialog.h"

#include "app/ResourceImages.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/debug.h>
#include <wx/icon.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

// Note the argument order: the ID3v2 array comes before the ID3v1 one.
ColumnsDialog::ColumnsDialog(wxWindow* parent, TagMode mode, const FTColHeaderStaticArray& v2,
                             const FTColHeaderStaticArray& v1)
    : m_parent(parent)
    , m_mode(mode)
    , m_v1(v1)
    , m_v2(v2)
{
    if (!Create(parent, wxID_ANY, "Customize columns", wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return;
    wxIcon icon;
    icon.CopyFromBitmap(LoadPngResource("columns16.png"));
    SetIcon(icon);

    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "notebook");
    m_listV1 = createList(m_v1, m_stateV1);
    m_listV2 = createList(m_v2, m_stateV2);
    // The last argument selects the page: this one unless the mode is Id3v1Tag.
    m_notebook->AddPage(m_listV2, "General, ID3v2", mode != Id3v1Tag);
    m_notebook->AddPage(m_listV1, "ID3v1", mode == Id3v1Tag);

    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    ok->Bind(wxEVT_BUTTON, &ColumnsDialog::onOk, this);
    cancel->Bind(wxEVT_BUTTON, &ColumnsDialog::onCancel, this);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 10);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_notebook, 1, wxEXPAND);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);

    // Only the height may change, down to 320 pixels.
    SetSize(260, 450);
    const int width = GetSize().x;
    // The current width becomes both the minimum and the maximum width; -1 leaves the height
    // unbounded above.
    SetMaxSize(wxSize(width, -1));
    SetMinSize(wxSize(width, 320));
    Centre(wxBOTH);
}

wxCheckListBox* ColumnsDialog::createList(const FTColHeaderStaticArray& columns, std::vector<bool>& state)
{
    wxCheckListBox* list = new wxCheckListBox(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                              wxLB_EXTENDED | wxLB_SORT, wxDefaultValidator, "listBox");
    for (int i = 0; i < columns.size(); ++i) {
        const FTColumn col = columns[i];
        // Separators are left out, so list indices need not match column indices.
        if (col->isSeparator())
            continue;
        // A sorted list answers the place where the caption landed.
        const int at = list->Append(col->caption);
        if (col->visible)
            list->Check(unsigned(at));
    }
    // Read back only after all appends, since later sorted insertions move earlier items; state
    // index i then matches the list's row i.
    state.assign(list->GetCount(), false);
    for (unsigned i = 0; i < list->GetCount(); ++i)
        state[i] = list->IsChecked(i);
    return list;
}

void ColumnsDialog::onColumnShown(wxString caption, bool shown, TagMode mode)
{
    const bool v1 = mode == Id3v1Tag;
    wxCheckListBox* list = v1 ? m_listV1 : m_listV2;
    std::vector<bool>& state = v1 ? m_stateV1 : m_stateV2;
    // The lookup by caption ignores case.
    const int at = list->FindString(caption, false);
    if (at == wxNOT_FOUND)
        return;
    list->Check(unsigned(at), shown);
    // The column is already shown or hidden: "&Cancel" must not bring back a
    // mark the columns no longer match, which the next "&Ok" would apply.
    if (std::size_t(at) < state.size())
        state[std::size_t(at)] = shown;
}

void ColumnsDialog::setMode(TagMode mode)
{
    m_mode = mode;
    // Page 1 is the ID3v1 page, added second.
    m_notebook->SetSelection(mode == Id3v1Tag ? 1 : 0);
}

void ColumnsDialog::listToState(wxCheckListBox* list, std::vector<bool>& state, int which)
{
    wxASSERT_MSG(list->GetCount() == state.size(), "list->GetCount() == state.size()");
    ShownSignal& signal = which == Id3v1Tag ? columnShownV1 : columnShownV2;
    for (unsigned i = 0; i < list->GetCount() && i < state.size(); ++i) {
        state[i] = list->IsChecked(i);
        // Emitted for every entry, changed or not, with the caption identifying the column.
        signal(list->GetString(i), state[i]);
    }
}

void ColumnsDialog::stateToList(const std::vector<bool>& state, wxCheckListBox* list)
{
    wxASSERT_MSG(list->GetCount() == state.size(), "list->GetCount() == state.size()");
    for (unsigned i = 0; i < list->GetCount() && i < state.size(); ++i)
        list->Check(i, state[i]);
}

// Both buttons leave ending the dialog to the framework's own handling: on
// GTK, hiding a modal dialog first would end it as cancelled.
void ColumnsDialog::onOk(wxCommandEvent& event)
{
    listToState(m_listV1, m_stateV1, Id3v1Tag);
    listToState(m_listV2, m_stateV2, Id3v2Tag);
    event.Skip();
}

void ColumnsDialog::onCancel(wxCommandEvent& event)
{
    stateToList(m_stateV1, m_listV1);
    stateToList(m_stateV2, m_listV2);
    event.Skip();
}
