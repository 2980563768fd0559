#pragma once

#include <wx/grid.h>

class FilesChanger;
class FTColumnHeader;
class FTRowHeader;

// The table behind the file table's grid. It keeps nothing of its own: rows
// come from the row model, columns from the visible columns of the current
// column set, cells from the loaded files, each read when the grid paints it.
class FTGridTable : public wxGridTableBase {
public:
    FTGridTable(FTColumnHeader* colHeader, FTRowHeader* rowHeader);

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    // Stores nothing: the grid writes edited cells by commands (see the .cpp).
    void SetValue(int row, int col, const wxString& value) override;
    // The row model and the column set have changed already when these come:
    // they only tell the grid that one line came or went.
    bool InsertRows(size_t pos, size_t count) override;
    bool DeleteRows(size_t pos, size_t count) override;
    bool InsertCols(size_t pos, size_t count) override;
    bool DeleteCols(size_t pos, size_t count) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;
    void SetRowLabelValue(int, const wxString&) override {}
    void SetColLabelValue(int, const wxString&) override {}

private:
    bool notify(int message, size_t pos);
    int fnumOfRow(int row) const;
    int codeOfCol(int col) const;

    FTColumnHeader* m_colHeader;
    FTRowHeader* m_rowHeader;
    FilesChanger* m_filesChanger;
};
