#include "web/ui/SimpleGrid.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

SimpleGrid::SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, size, wxSUNKEN_BORDER | wxWANTS_CHARS, name)
{
    EnableEditing(false);
    EnableDragRowSize(false);
    EnableDragGridSize(false);
    EnableDragColSize(true);
    SetUseNativeColLabels(true);

    SetSelectionBackground(wxColour(255, 255, 128));
    SetSelectionForeground(wxColour("BLACK"));
    SetGridLineColour(wxColour("LIGHT GREY"));

    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    wxFont labelFont = GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    SetLabelFont(labelFont);

    const wxFont cellFont = GetDefaultCellFont();
    int w = 0, h = 0;
    GetTextExtent("Wg", &w, &h, nullptr, nullptr, &cellFont);
    const int height = h + 8;
    SetDefaultRowSize(height, true);
    SetColLabelSize(height);
    SetRowLabelSize(height);

    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { keyDown(event); });
}

void SimpleGrid::applyRowHeight()
{
    SetDefaultRowSize(GetDefaultRowSize(), true);
}

bool SimpleGrid::copyCursorCell()
{
    const int row = GetGridCursorRow(), col = GetGridCursorCol();
    if (GetNumberRows() == 0 || GetNumberCols() == 0 || row < 0 || col < 0)
        return false;
    wxClipboardLocker locker;
    if (!locker)
        return false;
    wxTheClipboard->SetData(new wxTextDataObject(GetCellValue(row, col)));
    return true;
}

void SimpleGrid::keyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (key == WXK_TAB) {
        const bool backward = modifiers == wxMOD_SHIFT;
        const bool hasRows = GetNumberRows() > 0;
        const int col = GetGridCursorCol();
        if (backward ? hasRows && col > 0 : hasRows && col < GetNumberCols() - 1) {
            event.Skip();
            return;
        }
        Navigate(backward ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    // The grid's own Ctrl+C would copy the selection over the cell just copied.
    if (modifiers == wxMOD_CONTROL && (key == 'C' || key == 'c') && copyCursorCell())
        return;
    event.Skip();
}
