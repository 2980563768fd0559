/*
 * Keeps an ordered copy of column descriptions and a map from each code to its current index,
 * rebuilt after each change of order. Labels are set only on a grid that is present and has that
 * many columns.
 */
#include "web/ui/ColHeader.h"

#include <wx/debug.h>
#include <wx/grid.h>

void ColHeader::init(const AlbumColumn* table, int count)
{
    m_data.assign(table, table + count);
    relabel();
}

int ColHeader::col(int code) const
{
    const auto found = m_cols.find(code);
    return found == m_cols.end() ? -1 : found->second;
}

bool ColHeader::moveCol(int col, int pos)
{
    wxASSERT(col >= 0);
    wxASSERT(col < (int)m_data.size());
    wxASSERT(pos < (int)m_data.size());
    if (col == pos)
        return false;
    const AlbumColumn moved = m_data[std::size_t(col)];
    m_data.erase(m_data.begin() + col);
    // A negative pos moves the column to the end; otherwise it lands before the one that stood at
    // pos. For example, in [A,B,C,D], moving 0 to 2 gives [B,A,C,D].
    if (pos < 0)
        m_data.push_back(moved);
    else
        m_data.insert(m_data.begin() + (col < pos ? pos - 1 : pos), moved);
    relabel();
    return true;
}

void ColHeader::relabel()
{
    m_cols.clear();
    for (std::size_t i = 0; i < m_data.size(); ++i) {
        if (m_grid && int(i) < m_grid->GetNumberCols())
            m_grid->SetColLabelValue(int(i), m_data[i].caption);
        m_cols[m_data[i].code] = int(i);
    }
}
