/*
 * A read-only grid base with the shared look. Tab leaves the grid at its first or last column, and
 * Ctrl+C copies the cursor cell alone. fitColumns narrows the widest columns to fit the window.
 */
#include "web/ui/SimpleGrid.h"

#include "app/GridLook.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/settings.h>

#include <algorithm>

SimpleGrid::SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, size, wxSUNKEN_BORDER | wxWANTS_CHARS, name)
{
    EnableEditing(false);
    EnableDragColSize(true);
    const int height = ApplyGridLook(*this);
    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    SetRowLabelSize(height);

    // Keys go through the virtual keyDown, so that PresentAlbumGrid can take its own keys first.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { keyDown(event); });
}

void SimpleGrid::applyRowHeight()
{
    // The true argument resizes the rows that already exist, not only rows added later.
    SetDefaultRowSize(GetDefaultRowSize(), true);
}

namespace {

// A flexible column keeps at least the width of its label, or this.
const int MinFlexibleWidth = 40;

} // namespace

void SimpleGrid::fitColumns(const std::vector<int>& flexible, const std::vector<int>& capped, int maxWidth)
{
    const int cols = GetNumberCols();
    // Zero-width columns count as hidden and are set back to zero after the autosize.
    std::vector<bool> hidden(std::size_t(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c)
        hidden[std::size_t(c)] = GetColSize(c) == 0;
    // Not kept as minimums: the next answer's shorter texts make the columns
    // narrower again.
    AutoSizeColumns(false);
    int total = 0;
    for (int c = 0; c < cols; ++c) {
        if (hidden[std::size_t(c)])
            SetColSize(c, 0);
        else if (maxWidth > 0 && std::find(capped.begin(), capped.end(), c) != capped.end())
            SetColSize(c, std::min(GetColSize(c), maxWidth));
        total += GetColSize(c);
    }
    int available = GetGridWindow()->GetClientSize().x;
    // Rows that will not fit bring a vertical scroll bar.
    if (GetNumberRows() * GetDefaultRowSize() > GetGridWindow()->GetClientSize().y)
        available -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // Nothing shrinks when everything fits or when the window has no width yet.
    if (available <= 0 || total <= available)
        return;

    // The widest flexible columns are cut to one common width (the lowest
    // that still fits), each no narrower than its label.
    std::vector<int> minimum(flexible.size()), natural(flexible.size());
    const wxFont labelFont = GetLabelFont();
    int fixed = total;
    for (std::size_t i = 0; i < flexible.size(); ++i) {
        const int col = flexible[i];
        if (col < 0 || col >= cols || hidden[std::size_t(col)])
            continue;
        int labelWidth = 0, labelHeight = 0;
        GetTextExtent(GetColLabelValue(col), &labelWidth, &labelHeight, nullptr, nullptr, &labelFont);
        natural[i] = GetColSize(col);
        // A flexible column's floor is its label width plus 10, at least MinFlexibleWidth, but
        // never more than its natural width.
        minimum[i] = std::min(natural[i], std::max(labelWidth + 10, MinFlexibleWidth));
        fixed -= natural[i];
    }
    auto widthAt = [&](int level) {
        int sum = fixed;
        for (std::size_t i = 0; i < flexible.size(); ++i)
            sum += std::min(natural[i], std::max(level, minimum[i]));
        return sum;
    };
    // Finds the largest common level whose total still fits, and the total grows with the level.
    // Example: fixed 300, available 500, flexible natural widths 250 and 150: level 100 gives
    // 300+100+100=500 and level 101 gives 502, so 100. If even the floors do not fit, the level is
    // 0 and each column gets its floor.
    int low = 0, high = available;
    while (low < high) {
        const int level = (low + high + 1) / 2;
        if (widthAt(level) <= available)
            low = level;
        else
            high = level - 1;
    }
    for (std::size_t i = 0; i < flexible.size(); ++i)
        if (natural[i] > 0)
            SetColSize(flexible[i], std::min(natural[i], std::max(low, minimum[i])));
}

// Returns false when there is no cursor cell or the clipboard cannot be opened, and the caller
// then lets the grid handle the key.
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
        // Tab moves within the row until the last column (Shift+Tab until the first), then leaves
        // for the next or previous control; with no rows it always leaves.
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
