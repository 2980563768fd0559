/*
 * Lists the files chosen for an album look-up, one row per file, and m_fnums holds each row's file
 * number in row order; checkRows asserts that the two have the same length. Cells are filled from
 * FilesChanger by the column's field code, and codes the tag mode does not show stay empty. Row
 * moves, sorting and column moves reorder m_fnums or the columns and then rewrite the cells.
 * createToc turns the row order into a table of contents with exact durations. The filename and
 * duration columns keep a fixed colour that follows them when columns move.
 */
#include "web/ui/PresentAlbumGrid.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "core/FieldSort.h"
#include "core/FilesChanger.h"
#include "core/TagModeHolder.h"
#include "tags/MP3File.h"
#include "web/CDTocCreator.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <map>
#include <set>

namespace {

// The files' stored values, as the file table sorts them.
class FileValues : public FieldValueSource {
public:
    wxString sortValue(int fnum, MP3FieldCode code) const override
    {
        // Sort keys come from the file object's own field value, not from the cell text.
        return FilesChanger::Instance()->file(fnum)->getField(code);
    }
};

} // namespace

PresentAlbumGrid::PresentAlbumGrid(wxWindow* parent, const wxSize& size, const wxString& name)
    : SimpleGridEx(parent, size, name)
{
    // The grid is made with one row that is removed at once, which leaves the columns and no rows.
    CreateGrid(1, int(PresentAlbumColumnCount), wxGridSelectCells);
    DeleteRows(0, 1);
    colHeader().init(PresentAlbumColumns, int(PresentAlbumColumnCount));
    AutoSizeColumns(false);
    AutoSizeRows(false);
    // Selected cells take the same colours as the filename and duration columns.
    SetSelectionBackground(m_fixedBackground);
    SetSelectionForeground(m_fixedText);
    applyFixedLook();

    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &PresentAlbumGrid::onLabelLeftClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &PresentAlbumGrid::onLabelRightClick, this);
    Bind(wxEVT_GRID_COL_MOVE, &PresentAlbumGrid::onColMove, this);
    // The menu ids are bound on the grid, so the items of the popup menus it shows reach onMenu.
    for (int id : {int(ID_Menu_RowUp), int(ID_Menu_RowDown), int(ID_Menu_SortAsc), int(ID_Menu_SortDesc)})
        Bind(wxEVT_MENU, &PresentAlbumGrid::onMenu, this, id);
}

bool PresentAlbumGrid::isShown(int code) const
{
    // The unique id is never read from a file; an ID3v1 tag holds codes below 17.
    if (code == MP3FieldCode::Ufid)
        return false;
    // Under ID3v1 only codes below OriginalFilename are filled; the other modes show every code
    // except the unique id.
    return TagModeHolder::Instance()->mode() != Id3v1Tag || code < MP3FieldCode::OriginalFilename;
}

// The colours are tied to column positions, so moveColumn clears them before a move and applies
// them again at the new positions.
void PresentAlbumGrid::applyFixedLook()
{
    for (int code : {int(MP3FieldCode::Filename), int(MP3FieldCode::Duration)}) {
        auto* attr = new wxGridCellAttr;
        attr->SetBackgroundColour(m_fixedBackground);
        attr->SetTextColour(m_fixedText);
        SetColAttr(colHeader().col(code), attr);
    }
    hideDataColumns();
}

void PresentAlbumGrid::clearFixedLook()
{
    for (int code : {int(MP3FieldCode::Filename), int(MP3FieldCode::Duration)})
        SetColAttr(colHeader().col(code), new wxGridCellAttr);
    hideDataColumns();
}

void PresentAlbumGrid::checkRows() const
{
    wxASSERT(m_fnums.size() == std::size_t(GetNumberRows()));
}

void PresentAlbumGrid::clear()
{
    // The sort marker goes too, since the row order it described no longer exists.
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    m_fnums.clear();
    UnsetSortingColumn();
}

void PresentAlbumGrid::setFnums(SelFnums& selection)
{
    clear();
    if (selection.isEmpty())
        return;
    // The selection calls operator() once per file, and each call appends one row.
    selection.foreachFnum(*this);
    SetRowLabelSize(wxGRID_AUTOSIZE);
    AutoSizeColumns(false);
    hideDataColumns();
}

// The fnum is pushed after the cells are filled, so each row's index stays its index in m_fnums.
void PresentAlbumGrid::operator()(std::int32_t fnum)
{
    AppendRows(1);
    const int row = GetNumberRows() - 1;
    FilesChanger* changer = FilesChanger::Instance();
    for (int col = 0; col < GetNumberCols(); ++col) {
        const int code = colHeader().code(col);
        if (isShown(code))
            SetCellValue(row, col, changer->get(fnum, MP3FieldCode(code)));
    }
    m_fnums.push_back(fnum);
}

int PresentAlbumGrid::fnum(int row) const
{
    // Gives -1 for any row outside the grid.
    return row >= 0 && std::size_t(row) < m_fnums.size() ? m_fnums[std::size_t(row)] : -1;
}

bool PresentAlbumGrid::readonly(int row, int code) const
{
    wxASSERT(row < GetNumberRows());
    wxASSERT(colHeader().col(code) != -1);
    // Duration is always read-only; other fields follow the cell's own flag. The code must have a
    // column.
    if (code == MP3FieldCode::Duration)
        return true;
    return IsReadOnly(row, colHeader().col(code));
}

void PresentAlbumGrid::calcDurations()
{
    checkRows();
    FilesChanger* changer = FilesChanger::Instance();
    const int col = colHeader().col(MP3FieldCode::Duration);
    // Only files whose duration is not exact yet are measured, and only their duration cells are
    // rewritten.
    for (int row = 0; row < GetNumberRows(); ++row) {
        MP3File* file = changer->file(m_fnums[std::size_t(row)]);
        if (file->isDurationExact())
            continue;
        file->calcExactDuration();
        SetCellValue(row, col, changer->get(m_fnums[std::size_t(row)], MP3FieldCode::Duration));
    }
}

std::shared_ptr<CDTocCreator> PresentAlbumGrid::createToc()
{
    // Durations are made exact before the table of contents is built from m_fnums in row order.
    calcDurations();
    auto creator = std::make_shared<CDTocCreator>();
    creator->create(m_fnums);
    return creator;
}

// Rewrites every cell by the current code of its column; it follows each change to the order of
// rows or columns.
void PresentAlbumGrid::updateTableContent()
{
    checkRows();
    FilesChanger* changer = FilesChanger::Instance();
    for (int row = 0; row < GetNumberRows(); ++row) {
        for (int col = 0; col < GetNumberCols(); ++col) {
            const int code = colHeader().code(col);
            // A column the mode does not show stays empty wherever it moved.
            SetCellValue(row, col, isShown(code) ? changer->get(m_fnums[std::size_t(row)], MP3FieldCode(code)) : "");
        }
    }
}

void PresentAlbumGrid::swapRows(int a, int b)
{
    for (int col = 0; col < GetNumberCols(); ++col) {
        const wxString value = GetCellValue(a, col);
        SetCellValue(a, col, GetCellValue(b, col));
        SetCellValue(b, col, value);
    }
    // The fnums swap with the cells so that each row still maps to its file.
    std::swap(m_fnums[std::size_t(a)], m_fnums[std::size_t(b)]);
}

void PresentAlbumGrid::moveRowUp(int row)
{
    wxASSERT(row >= 0 && row < GetNumberRows());
    if (row > 0)
        swapRows(row, row - 1);
}

void PresentAlbumGrid::moveRowDown(int row)
{
    wxASSERT(row >= 0 && row < GetNumberRows());
    if (row + 1 < GetNumberRows())
        swapRows(row, row + 1);
}

std::vector<int> PresentAlbumGrid::selectedRows() const
{
    // Rows selected by their label and blocks that span every column: the
    // framework lists a row in both, and a row moves once.
    std::set<int> rows;
    for (int row : GetSelectedRows())
        rows.insert(row);
    for (const wxGridBlockCoords& block : GetSelectedBlocks()) {
        if (block.GetLeftCol() == 0 && block.GetRightCol() == GetNumberCols() - 1) {
            for (int row = block.GetTopRow(); row <= block.GetBottomRow(); ++row)
                rows.insert(row);
        }
    }
    // With nothing selected the cursor row counts; the set returns the rows sorted and without
    // duplicates.
    if (rows.empty() && GetGridCursorRow() >= 0 && GetGridCursorRow() < GetNumberRows())
        rows.insert(GetGridCursorRow());
    return std::vector<int>(rows.begin(), rows.end());
}

// Rows go up in ascending order, so a block of adjacent rows moves as one: with rows 2 and 3
// chosen, row 2 swaps with row 1, then row 3 with the new row 2, and rows 1 and 2 end up selected.
// If the top row is among them nothing moves, so the block keeps its shape.
void PresentAlbumGrid::moveRowsUp()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty() || rows.front() == 0)
        return;
    // The sort marker is dropped because the manual order no longer follows it.
    UnsetSortingColumn();
    ClearSelection();
    for (int row : rows) {
        moveRowUp(row);
        SelectRow(row - 1, true);
    }
}

void PresentAlbumGrid::moveRowsDown()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty() || rows.back() == GetNumberRows() - 1)
        return;
    UnsetSortingColumn();
    ClearSelection();
    // Rows are taken from the bottom up, the mirror of moveRowsUp, so adjacent rows do not pass
    // over each other.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        moveRowDown(*row);
        SelectRow(*row + 1, true);
    }
}

void PresentAlbumGrid::sortByColumn(int col, bool ascending)
{
    if (col < 0 || col >= GetNumberCols())
        return;
    const int code = colHeader().code(col);
    // The field comparators cover codes 0-42; the unique id has none.
    if (code < 0 || code >= int(LessFuncSize))
        return;
    // Another column's marker is removed before the new one is set.
    if (GetSortingColumn() != col)
        UnsetSortingColumn();
    SetSortingColumn(col, ascending);
    // m_fnums is sorted by the files' values, and then every cell is rewritten from it.
    SortFnumsByField(m_fnums, FileValues(), code, ascending);
    updateTableContent();
}

void PresentAlbumGrid::moveColumn(int col, int pos)
{
    if (col == pos)
        return;
    // Widths are saved by field code and restored by code after the move, so each width stays with
    // its field; the sort marker is likewise kept by code and set again at its column's new index.
    std::map<int, int> widths;
    for (int c = 0; c < GetNumberCols(); ++c)
        widths[colHeader().code(c)] = GetColSize(c);
    clearFixedLook();
    const int sorted = GetSortingColumn();
    const bool sortedAscending = IsSortOrderAscending();
    const int sortedCode = sorted >= 0 ? colHeader().code(sorted) : -1;
    UnsetSortingColumn();

    colHeader().moveCol(col, pos);

    if (sortedCode != -1)
        SetSortingColumn(colHeader().col(sortedCode), sortedAscending);
    updateTableContent();
    for (int c = 0; c < GetNumberCols(); ++c)
        SetColSize(c, widths[colHeader().code(c)]);
    applyFixedLook();
    ForceRefresh();
}

wxMenu* PresentAlbumGrid::createColumnMenu(int col)
{
    // The clicked column is kept in m_sortCol for onMenu, and the caller owns the returned menu.
    m_sortCol = col;
    auto* menu = new wxMenu;
    menu->Append(ID_Menu_SortAsc, "Sort ascending");
    menu->Append(ID_Menu_SortDesc, "Sort descending");
    return menu;
}

wxMenu* PresentAlbumGrid::createRowMenu()
{
    auto* menu = new wxMenu;
    AppendMenuItem(menu, ID_Menu_RowUp);
    AppendMenuItem(menu, ID_Menu_RowDown);
    return menu;
}

void PresentAlbumGrid::onLabelLeftClick(wxGridEvent& event)
{
    // The label windows take no keyboard focus: a row picked by its label
    // would leave Ctrl+J and Ctrl+K with the control that had it.
    if (event.GetRow() >= 0 && !GetGridWindow()->HasFocus())
        GetGridWindow()->SetFocus();
    // On a column label, Alt alone turns column dragging on, a click without Alt turns it off, and
    // Alt+Ctrl leaves it as it was.
    if (event.GetRow() == -1 && event.GetCol() >= 0) {
        if (event.AltDown() && !event.ControlDown())
            EnableDragColMove(true);
        else if (!(event.AltDown() && event.ControlDown()))
            EnableDragColMove(false);
    }
    // Skipped so that the grid's own label handling, such as selection, still runs.
    event.Skip();
}

void PresentAlbumGrid::onLabelRightClick(wxGridEvent& event)
{
    // Column labels get the sort menu and row labels the move menu; the corner gets none, and the
    // menu is freed when the function returns.
    std::unique_ptr<wxMenu> menu;
    if (event.GetRow() == -1 && event.GetCol() >= 0)
        menu.reset(createColumnMenu(event.GetCol()));
    else if (event.GetCol() == -1 && event.GetRow() >= 0)
        menu.reset(createRowMenu());
    if (menu)
        PopupMenu(menu.get());
}

// Gives the column index where a dropped column would go: past a column's middle it moves to the
// next index. Example: with columns 100 wide, x=160 is in column 1 past its middle at 150, so 2.
// Left of the grid gives 0, and past the last column -1.
int PresentAlbumGrid::dropPosition() const
{
    wxWindow* labels = GetGridColLabelWindow();
    const wxPoint client = labels->ScreenToClient(wxGetMousePosition());
    int x = 0, y = 0;
    CalcUnscrolledPosition(client.x, client.y, &x, &y);
    const int col = XToCol(x);
    if (col == wxNOT_FOUND)
        return x < 0 ? 0 : -1;
    const int target = x >= GetColLeft(col) + GetColSize(col) / 2 ? col + 1 : col;
    return target >= GetNumberCols() ? -1 : target;
}

void PresentAlbumGrid::onColMove(wxGridEvent& event)
{
    // The framework would move the display only; the columns move here, data
    // and all.
    event.Veto();
    const int col = event.GetCol();
    int pos = dropPosition();
    if (pos == col + 1 || (pos == -1 && col == GetNumberCols() - 1))
        pos = col;  // dropped onto its own place
    moveColumn(col, pos);
}

void PresentAlbumGrid::onMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_Menu_RowUp:
        moveRowsUp();
        break;
    case ID_Menu_RowDown:
        moveRowsDown();
        break;
    case ID_Menu_SortAsc:
        sortByColumn(m_sortCol, true);
        break;
    case ID_Menu_SortDesc:
        sortByColumn(m_sortCol, false);
        break;
    }
}

void PresentAlbumGrid::keyDown(wxKeyEvent& event)
{
    // With no rows every key is dropped, Tab included, since the event is neither skipped nor
    // passed on.
    if (GetNumberRows() == 0)
        return;
    // Ctrl+J moves the selected rows up and Ctrl+K moves them down; every other key goes to the
    // base grid.
    if (event.GetModifiers() == wxMOD_CONTROL) {
        if (event.GetKeyCode() == 'J') {
            moveRowsUp();
            return;
        }
        if (event.GetKeyCode() == 'K') {
            moveRowsDown();
            return;
        }
    }
    SimpleGrid::keyDown(event);
}
