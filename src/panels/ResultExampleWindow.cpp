/*
 * Shows an example result on a parent window: a read-only filename field and rows of coloured
 * titles with their values. The controls are children of the given parent and are placed through a
 * horizontal sizer that holds a two-column flexible grid. The grid's first row is the filename
 * label and field; its second row holds a column of titles and a column of values. setTitle and
 * setValue change only rows whose text differs, and setTitle lays out the parent again because
 * titles set the title column's width.
 */
#include "panels/ResultExampleWindow.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

const wxColour ResultExampleWindow::TitleColour(196, 30, 51);
const wxColour ResultExampleWindow::PaneColour(244, 243, 238);

ResultExampleWindow::ResultExampleWindow(wxWindow* parent) : m_parent(parent)
{
    m_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_grid = new wxFlexGridSizer(2);
    // The second column stretches, so the filename field and the values take all spare width.
    m_grid->AddGrowableCol(1);
    m_sizer->Add(m_grid, 1, wxEXPAND);

    m_filenameLabel = new wxStaticText(parent, wxID_ANY, "Filename:");
    m_filenameLabel->SetForegroundColour(TitleColour);
    m_filename = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // 17 pixels at least; a GTK entry needs more for its frame.
    m_filename->SetMinSize(wxSize(-1, std::max(17, m_filename->GetBestSize().y)));
    m_filename->SetBackgroundColour(PaneColour);
    m_grid->Add(m_filenameLabel, 0, wxEXPAND | wxALL, 2);
    m_grid->Add(m_filename, 0, wxEXPAND);

    m_titlesColumn = new wxBoxSizer(wxVERTICAL);
    m_valuesColumn = new wxBoxSizer(wxVERTICAL);
    // Titles are right-aligned beside their values; values cut long text with an ellipsis and keep
    // their size instead of growing with the text.
    for (int i = 0; i < Rows; ++i) {
        m_titles[i] = new wxStaticText(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        m_titles[i]->SetForegroundColour(TitleColour);
        m_values[i] = new wxStaticText(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        m_titlesColumn->Add(m_titles[i], 0, wxEXPAND | wxALL, 2);
        m_valuesColumn->Add(m_values[i], 0, wxEXPAND | wxALL, 2);
    }
    m_grid->Add(m_titlesColumn, 0, wxEXPAND);
    m_grid->Add(m_valuesColumn, 0, wxEXPAND);

    // The handler is unbound in the destructor, while the field still exists.
    m_filename->Bind(wxEVT_KILL_FOCUS, &ResultExampleWindow::OnFilenameKillFocus, this);
}

ResultExampleWindow::~ResultExampleWindow()
{
    m_filename->Unbind(wxEVT_KILL_FOCUS, &ResultExampleWindow::OnFilenameKillFocus, this);
}

void ResultExampleWindow::setTitle(int index, const wxString& text)
{
    // Indices are checked to 0 to 2 whatever Rows holds; a bad index only reports and returns.
    wxCHECK_RET(index >= 0 && index <= 2, "index >=0 && index <= 2");
    // An unchanged title skips the relayout below.
    if (m_titles[index]->GetLabel() == text)
        return;
    m_titles[index]->SetLabel(text);
    // The titles' column is as wide as its widest title.
    m_titles[index]->SetMinSize(m_titles[index]->GetTextExtent(text.empty() ? wxString(" ") : text));
    // The parent is laid out again so the column takes the new width.
    m_parent->Layout();
}

void ResultExampleWindow::setValue(int index, const wxString& text)
{
    wxCHECK_RET(index >= 0 && index <= 2, "index >=0 && index <= 2");
    if (m_values[index]->GetLabelText() != text) {
        // Markup characters are text here: "&" in a value stays visible.
        m_values[index]->SetLabelText(text);
        // The tooltip shows the whole value when the label cuts it with an ellipsis.
        m_values[index]->SetToolTip(text);
    }
}

wxString ResultExampleWindow::title(int index) const
{
    // Unlike the setters, the getters do not check the index.
    return m_titles[index]->GetLabel();
}

wxString ResultExampleWindow::value(int index) const
{
    return m_values[index]->GetLabelText();
}

void ResultExampleWindow::clear()
{
    m_filename->Clear();
    for (int i = 0; i < Rows; ++i) {
        setTitle(i, wxString());
        setValue(i, wxString());
    }
}

void ResultExampleWindow::OnFilenameKillFocus(wxFocusEvent& event)
{
    // When focus leaves, the field scrolls back to show the start of a long name.
    m_filename->SetInsertionPoint(0);
    event.Skip();
}
