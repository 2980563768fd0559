#include "filetable/WidthManager.h"

#include "app/ConfigEx.h"
#include "filetable/ColumnsManager.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/debug.h>
#include <wx/grid.h>

#include <algorithm>

namespace {

// A column fitted to its label and to the rows the grid shows, never to every
// row: the table of a large folder reads only the values it draws. Rows
// scrolled into view later keep the width.
constexpr int MaxMeasuredRows = 100;
constexpr int LabelMargin = 24; // the header's padding and the sort arrow
constexpr int MaxShareOfTable = 3;

// The attribute wxGrid draws a cell with, its defaults filled in; wxGrid
// keeps the accessor protected.
struct CellAttrAccess : wxGrid {
    using wxGrid::GetCellAttrPtr;
};
constexpr wxGridCellAttrPtr (wxGrid::*CellAttrOf)(int, int) const = &CellAttrAccess::GetCellAttrPtr;

void autoSizeColumn(wxGrid* grid, int col)
{
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetLabelFont());
    const int labelWidth = dc.GetTextExtent(grid->GetColLabelValue(col)).x + LabelMargin;
    int width = labelWidth;
    const int rows = grid->GetNumberRows();
    if (rows > 0) {
        int x, top;
        grid->CalcUnscrolledPosition(0, 0, &x, &top);
        const int first = std::max(0, grid->YToRow(top));
        const int height = grid->GetGridWindow()->GetClientSize().y;
        const int shown = height > 0 ? height / std::max(1, grid->GetDefaultRowSize()) + 2 : MaxMeasuredRows;
        const int last = std::min(rows, first + std::min(shown, MaxMeasuredRows));
        for (int row = first; row < last; ++row) {
            wxGridCellAttrPtr attr = (grid->*CellAttrOf)(row, col);
            wxGridCellRendererPtr renderer = attr->GetRendererPtr(grid, row, col);
            width = std::max(width, renderer->GetBestSize(*grid, *attr, dc, row, col).x + 6);
        }
    }
    // One long value (a comment of 300 characters) would push every other
    // column out of the window, and that width would be kept: a fitted
    // column takes at most a third of the table, never less than its label.
    // The cell shows the whole text as its tooltip.
    const int third = grid->GetGridWindow()->GetClientSize().x / MaxShareOfTable;
    if (third > 0)
        width = std::min(width, std::max(labelWidth, third));
    grid->SetColSize(col, width);
}

} // namespace

WidthManager::WidthManager(wxGrid* grid, ColumnsManager& manager, const wxString& name)
    : m_grid(grid)
    , m_manager(&manager)
    , m_name(name)
{
    if (!load())
        setDefaultWidths();
}

WidthManager::~WidthManager()
{
    save();
}

void WidthManager::fitSize()
{
    wxCHECK_RET(m_grid, "m_grid");
    if (m_autosize)
        setAutosize(true);
    else
        applyWidths();
}

void WidthManager::applyWidths()
{
    for (int v = 0; v < m_manager->visCount(); ++v)
        m_grid->SetColSize(v, m_manager->visCol(v)->width);
}

void WidthManager::setAutosize(bool on)
{
    m_autosize = on;
    if (!on)
        return;
    for (int v = 0; v < m_manager->visCount() && v < m_grid->GetNumberCols(); ++v) {
        autoSizeColumn(m_grid, v);
        m_manager->visCol(v)->width = m_grid->GetColSize(v);
    }
}

void WidthManager::sizeByDefault()
{
    for (int v = 0; v < m_manager->visCount(); ++v) {
        const FTColumn col = m_manager->visCol(v);
        m_grid->SetColSize(v, col->defaultWidth);
        col->width = m_grid->GetColSize(v);
    }
}

void WidthManager::sizeColumn(int visIndex)
{
    if (m_autosize)
        autoSizeColumn(m_grid, visIndex);
    else
        m_grid->SetColSize(visIndex, m_manager->visCol(visIndex)->width);
}

void WidthManager::setDefaultWidths()
{
    for (int i = 0; i < m_manager->colCount(); ++i) {
        const FTColumn col = m_manager->col(i);
        col->width = col->defaultWidth;
    }
}

void WidthManager::save() const
{
    wxArrayInt widths;
    for (int i = 0; i < m_manager->colCount(); ++i)
        widths.Add(m_manager->col(i)->width);
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write("/FT/autosize/" + m_name, m_autosize);
    ConfigEx::Get()->writeIntList("/FT/header/" + m_name, widths);
}

bool WidthManager::load()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Read("/FT/autosize/" + m_name, &m_autosize, true);
    wxArrayInt stored;
    if (!ConfigEx::Get()->readUIntList("/FT/header/" + m_name, &stored, std::size_t(m_manager->colCount())))
        return false;
    return validate(std::vector<int>(stored.begin(), stored.end()));
}

bool WidthManager::validate(const std::vector<int>& list)
{
    if ((int)list.size() != m_manager->colCount())
        return false;
    for (int width : list)
        if (width < 0 || width > MaxWidth)
            return false;
    for (int i = 0; i < m_manager->colCount(); ++i) {
        const FTColumn col = m_manager->col(i);
        if (!col->isSeparator())
            col->width = list[std::size_t(i)];
    }
    return true;
}
