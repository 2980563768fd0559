#pragma once

#include "core/FieldSort.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <vector>

class FilesChanger;

// The order of the file table's rows: the file number shown in each row and,
// derived from it, the row of each file number. Knows nothing of columns or
// of the grid.
//
// The grid reads m_fnums directly (its size is the row count); a reader that
// needs the row of a file number calls updateRows first and then reads
// m_rows at that number (-1: the file has no row).
class FTRowHeader : public FieldValueSource {
public:
    FTRowHeader();
    ~FTRowHeader() override;
    FTRowHeader(const FTRowHeader&) = delete;
    FTRowHeader& operator=(const FTRowHeader&) = delete;

    // Every file of the collection, in collection order; not sorted.
    void reset();
    // No rows; not sorted.
    void clear();
    // Rebuilds m_rows when a change left it stale.
    void updateRows();

    // Swap the row with its neighbour; false (and nothing changes) at the
    // first, respectively the last row. Ends the sorted state.
    bool moveRowUp(int row);
    bool moveRowDown(int row);
    // Takes the row out; the others keep their order, so a sort stays.
    void removeRow(int row);
    // Puts a file back: at row (appended when row is past the end) while not
    // sorted, else at its sorted place, whatever row says. Returns its row.
    int insertFnum(int row, int fnum);
    // Orders every row by the field (0-42). Rows with equal values keep the
    // order they had, in either direction.
    void sort(MP3FieldCode field, bool ascending);

    int rowCount() const { return int(m_fnums.size()); }
    int fnumOfRow(int row) const { return m_fnums[std::size_t(row)]; }
    // The row of a file, -1 when it has none (rebuilds m_rows first).
    int rowOfFnum(int fnum);
    bool isSorted() const { return m_sorted; }
    MP3FieldCode sortField() const { return MP3FieldCode(m_sortField); }
    bool isAscending() const { return m_ascending; }

    // The value a sort compares: the field of the file's current tag, codes
    // 0-6 from the file's properties.
    wxString sortValue(int fnum, MP3FieldCode code) const override;

    FilesChanger* m_filesChanger;
    std::vector<int> m_fnums;
    std::vector<int> m_rows;
    bool m_rowsDirty = false;
    bool m_sorted = false;
    int m_sortField = MP3FieldCode::None;
    bool m_ascending = true;

private:
    // Whether the file a sorts before the file b by the sort field.
    bool precedes(int fnumA, int fnumB) const;
};
