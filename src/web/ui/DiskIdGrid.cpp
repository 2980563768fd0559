#include "web/ui/DiskIdGrid.h"

#include "web/QueryResponse.h"

#include <wx/tooltip.h>

#include <algorithm>

namespace {

enum { DiskIdCol, ArtistCol, AlbumCol, GenreCol, YearCol, ColCount };

} // namespace

DiskIdGrid::DiskIdGrid(wxWindow* parent, const wxSize& size, const wxString& name) : SimpleGrid(parent, size, name)
{
    CreateGrid(1, ColCount, wxGridSelectRows);
    DeleteRows(0, 1);
    SetColLabelValue(DiskIdCol, "DiskID");
    SetColLabelValue(ArtistCol, "Artist");
    SetColLabelValue(AlbumCol, "Album");
    SetColLabelValue(GenreCol, "Genre");
    SetColLabelValue(YearCol, "Year");
    AutoSizeColumns(false);
    AutoSizeRows(false);
    m_lastRow = GetGridCursorRow();
    Bind(wxEVT_GRID_SELECT_CELL, &DiskIdGrid::onSelectCell, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &DiskIdGrid::onMotion, this);
}

wxString DiskIdGrid::toolTipAt(const wxPoint& point) const
{
    const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(point));
    if (cell.GetRow() < 0 || cell.GetRow() >= GetNumberRows() || cell.GetCol() != DiskIdCol)
        return wxString();
    return GetCellValue(cell.GetRow(), DiskIdCol);
}

void DiskIdGrid::onMotion(wxMouseEvent& event)
{
    event.Skip();
    wxWindow* window = GetGridWindow();
    const wxString tip = toolTipAt(event.GetPosition());
    if (tip.empty())
        window->UnsetToolTip();
    else if (!window->GetToolTip() || window->GetToolTipText() != tip)
        window->SetToolTip(tip);
}

void DiskIdGrid::setResponse(const QueryResponse& response, const wxString& discId)
{
    // Rows added to an empty grid put the cursor on row 0 before their cells
    // are filled: nothing is announced while they are.
    const bool busy = m_busy;
    m_busy = true;
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    const int count = response.count();
    if (count > 0) {
        AppendRows(count);
        for (int i = 0; i < count; ++i) {
            SetCellValue(i, DiskIdCol, response.discId(i));
            SetCellValue(i, ArtistCol, response.artist(i));
            SetCellValue(i, AlbumCol, response.album(i));
            SetCellValue(i, GenreCol, response.genre(i));
            SetCellValue(i, YearCol, response.year(i));
        }
    } else {
        AppendRows(1);
        SetCellValue(0, DiskIdCol, discId);
        SetCellValue(0, AlbumCol, "No match found");
    }
    // The disc ids of MusicBrainz (28 or 36 characters) would fill the
    // grid: the column shows what a freedb id needs, the whole id comes as
    // the cell's tooltip.
    const wxFont font = GetDefaultCellFont();
    const wxFont labelFont = GetLabelFont();
    int idWidth = 0, idHeight = 0, labelWidth = 0;
    GetTextExtent("0d01a402", &idWidth, &idHeight, nullptr, nullptr, &font);
    GetTextExtent(GetColLabelValue(DiskIdCol), &labelWidth, &idHeight, nullptr, nullptr, &labelFont);
    fitColumns({AlbumCol, ArtistCol, GenreCol}, {DiskIdCol}, std::max(idWidth, labelWidth) + 10);
    // The cursor stands on row 0, which counts as announced: the first match is
    // read by the look-up itself, and the "No match found" row never is.
    if (GetGridCursorRow() != 0)
        SetGridCursor(0, 0);
    m_busy = busy;
    m_lastRow = GetGridCursorRow();
}

void DiskIdGrid::onSelectCell(wxGridEvent& event)
{
    event.Skip();
    const int row = event.GetRow();
    if (m_busy || row == m_lastRow)
        return;
    m_lastRow = row;
    diskIdChanged(row, GetCellValue(row, DiskIdCol), GetCellValue(row, GenreCol));
}
