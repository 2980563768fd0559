/*
 * Edits a genre in a combo box listing the sorted ID3 genre names; passing true to
 * wxGridCellChoiceEditor also allows text that is not in the list.
 */
#include "filetable/FTGridCellGenreEditor.h"

#include "filetable/FTGridCellTextEditor.h"
#include "tags/Id3Genres.h"

#include <wx/combobox.h>

namespace {

wxArrayString sortedGenres()
{
    wxArrayString names;
    for (const wxString& name : Id3Genres::GenresSorted())
        names.Add(name);
    return names;
}

} // namespace

FTGridCellGenreEditor::FTGridCellGenreEditor() : wxGridCellChoiceEditor(sortedGenres(), true) {}

void FTGridCellGenreEditor::Reset()
{
    wxComboBox* combo = Combo();
    combo->SetValue(m_value);
    // The caret goes to the end and then everything is selected, so the first typed key replaces
    // the whole value.
    combo->SetInsertionPointEnd();
    combo->SelectAll();
    combo->SetFocus();
}

bool FTGridCellGenreEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return FTGridCellTextEditor::IsAcceptedTextKey(event);
}
