#pragma once

#include "web/AlbumColumn.h"

#include <map>
#include <vector>

class wxGrid;

// The columns of an album grid in their current order: which field each shows,
// with the grid's column labels kept to match.
class ColHeader {
public:
    explicit ColHeader(wxGrid* grid) : m_grid(grid) {}

    // Takes the count columns of table in order and labels the grid's columns.
    void init(const AlbumColumn* table, int count);
    // The column of a field, or -1.
    int col(int code) const;
    int code(int col) const { return m_data.at(std::size_t(col)).code; }
    int count() const { return int(m_data.size()); }
    const std::vector<AlbumColumn>& columns() const { return m_data; }

    // Moves column col to pos (-1: after the last column), relabelling the
    // grid; false when col is pos. The cells are the caller's to move.
    bool moveCol(int col, int pos);

private:
    void relabel();

    wxGrid* m_grid;
    std::vector<AlbumColumn> m_data;
    std::map<int, int> m_cols;
};
