#include "filetable/FTGridTable.h"

#include "core/FilesChanger.h"
#include "core/ViewCharsetHolder.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTRowHeader.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"
#include "tags/MP3Tag.h"

FTGridTable::FTGridTable(FTColumnHeader* colHeader, FTRowHeader* rowHeader)
    : m_colHeader(colHeader), m_rowHeader(rowHeader), m_filesChanger(FilesChanger::Instance())
{
}

int FTGridTable::fnumOfRow(int row) const
{
    return m_rowHeader->m_fnums[std::size_t(row)];
}

int FTGridTable::codeOfCol(int col) const
{
    return m_colHeader->current()->colMgr().visCol(col)->code;
}

int FTGridTable::GetNumberRows()
{
    return int(m_rowHeader->m_fnums.size());
}

int FTGridTable::GetNumberCols()
{
    return m_colHeader->current()->colMgr().visCount();
}

bool FTGridTable::IsEmptyCell(int row, int col)
{
    wxCHECK_MSG(row < GetNumberRows(), true, "row < GetNumberRows()");
    return m_filesChanger->get(fnumOfRow(row), codeOfCol(col)).empty();
}

wxString FTGridTable::GetValue(int row, int col)
{
    const int fnum = fnumOfRow(row);
    const MP3FieldCode code = codeOfCol(col);
    const wxString text = m_filesChanger->get(fnum, code);
    if (!code.isTagCode() || text.empty())
        return text;
    const MP3Tag* tag = m_filesChanger->file(fnum)->chooseTag(CurrentTag);
    if (!tag || tag->isFieldInUnicode(code))
        return text;
    // Single-byte text read in the legacy charset is shown in the charset the
    // user picked for it.
    return ViewCharsetHolder::Instance()->toDisplay(text);
}

void FTGridTable::SetValue(int, int, const wxString&)
{
    // Never a write: an edited cell's value reaches the files as a command
    // (FTGrid::OnCellChanging runs it, with its undo, and vetoes the change,
    // so that the grid does not store the value a second time).
}

bool FTGridTable::notify(int message, size_t pos)
{
    if (wxGrid* grid = GetView()) {
        wxGridTableMessage msg(this, message, int(pos), 1);
        grid->ProcessTableMessage(msg);
    }
    return true;
}

bool FTGridTable::InsertRows(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, pos);
}

bool FTGridTable::DeleteRows(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, pos);
}

bool FTGridTable::InsertCols(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, pos);
}

bool FTGridTable::DeleteCols(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, pos);
}

wxString FTGridTable::GetRowLabelValue(int row)
{
    wxCHECK_MSG(row < GetNumberRows(), wxString(), "row < GetNumberRows()");
    return wxString::Format(m_filesChanger->isModified(fnumOfRow(row)) ? "%d *" : "%d  ", row + 1);
}

wxString FTGridTable::GetColLabelValue(int col)
{
    if (col < 0 || col >= GetNumberCols())
        return wxString();
    return m_colHeader->current()->colMgr().visCol(col).title();
}
