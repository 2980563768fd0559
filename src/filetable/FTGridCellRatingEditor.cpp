/*
 * Edits a rating through a RatingCtrl. BeginEdit reads the table's text and Reset loads it into
 * the control, recording what the control makes of it. EndEdit reports a change only when the
 * control's string differs from both. ApplyEdit passes the kept value to the table.
 */
#include "filetable/FTGridCellRatingEditor.h"

#include "app/RatingCtrl.h"

FTGridCellRatingEditor::~FTGridCellRatingEditor() = default;

void FTGridCellRatingEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    m_control = new RatingCtrl(parent, id, wxDefaultPosition);
    // m_control is set first because the base Create hooks the event handler onto m_control.
    wxGridCellEditor::Create(parent, id, evtHandler);
}

RatingCtrl* FTGridCellRatingEditor::ratingCtrl() const
{
    return static_cast<RatingCtrl*>(m_control);
}

void FTGridCellRatingEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    m_value = grid->GetTable()->GetValue(row, col);
    Reset();
    m_control->SetFocus();
}

bool FTGridCellRatingEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    const wxString value = ratingCtrl()->getValueAsString();
    // A cell that held "0", or a number above 255, shows as the stars it
    // stands for; closing the editor without touching them changes nothing.
    if (value == m_value || value == m_shown)
        return false;
    m_value = value;
    if (newval)
        *newval = value;
    return true;
}

void FTGridCellRatingEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, m_value);
}

void FTGridCellRatingEditor::Reset()
{
    ratingCtrl()->setValueFromString(m_value);
    // m_shown is the stored value as the control renders it back, so EndEdit can tell an untouched
    // editor from an edited one.
    m_shown = ratingCtrl()->getValueAsString();
}

wxString FTGridCellRatingEditor::GetValue() const
{
    return ratingCtrl()->getValueAsString();
}
