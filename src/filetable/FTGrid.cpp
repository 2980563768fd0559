/*
 * Shows the loaded files as a wxGrid whose rows follow the row header's list of file numbers and
 * whose columns come from the current tag mode's column set. Edits never write into the grid
 * directly. Menu items, keys and finished cell edits become commands submitted to UndoHistory,
 * each built with a selection made from the grid's cursor and selected blocks. Tag mode changes
 * arrive in two steps: first any open edit is closed, then the table is reloaded with the new
 * columns. The key, mouse and focus handlers fit wxGrid to the program's menus, shortcuts and file
 * dragging.
 */
#include "filetable/FTGrid.h"

#include "core/CommandDragAndDrop.h"
#include "core/CommandGrid.h"
#include "core/CommandMain.h"
#include "core/CommandPlaylist.h"
#include "core/CommandRows.h"
#include "core/CommandTag.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/ProcessorPages.h"
#include "core/TagClipboard.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "core/WaitProgress.h"
#include "filetable/FTColumnHeader.h"
#include "app/GridLook.h"
#include "app/Menu.h"
#include "app/PermanentScrollbars.h"
#include "filetable/FTGridCellRenderer.h"
#include "filetable/FTGridCellTextEditor.h"
#include "filetable/FTGridMenus.h"
#include "filetable/FTGridTable.h"
#include "filetable/FTRowHeader.h"
#include "filetable/GridSel.h"
#include "tags/Id3v2TagView.h"
#include "tags/Mcdi.h"
#include "tags/MP3File.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <memory>
#include <vector>
#include <unordered_set>

namespace {

// A cell edit ended by a change of the tag mode is written in the mode it was
// typed in, not in the new one.
class EditAssignValue : public CommandAssignValue {
public:
    // m_tagMode is replaced after the base is built, so the command writes in the mode passed
    // here.
    EditAssignValue(SelFields* sel, const wxString& value, TagMode mode) : CommandAssignValue(sel, value)
    {
        m_tagMode = mode;
    }
};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(FTGrid, wxGrid)
    EVT_CHAR(FTGrid::OnChar)
    EVT_KEY_DOWN(FTGrid::OnKeyDown)
    EVT_GRID_CELL_LEFT_CLICK(FTGrid::OnCellLeftClick)
    EVT_GRID_CELL_LEFT_DCLICK(FTGrid::OnCellLeftDClick)
    EVT_GRID_CELL_RIGHT_CLICK(FTGrid::OnCellRightClick)
    EVT_GRID_LABEL_LEFT_CLICK(FTGrid::OnLabelLeftClick)
    EVT_GRID_LABEL_RIGHT_CLICK(FTGrid::OnLabelRightClick)
    EVT_GRID_SELECT_CELL(FTGrid::OnSelectCell)
    EVT_GRID_CELL_CHANGING(FTGrid::OnCellChanging)
    EVT_GRID_COL_MOVE(FTGrid::OnColMove)
    EVT_CONTEXT_MENU(FTGrid::OnContextMenu)
    EVT_MENU(ID_Menu_PlayFiles, FTGrid::OnPlay)
    EVT_MENU_RANGE(ID_Menu_CaseUpper, ID_Menu_CaseAllWords, FTGrid::OnChangeRegister)
    EVT_MENU_RANGE(ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, FTGrid::OnModify)
    EVT_MENU_RANGE(ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, FTGrid::OnEdit)
    EVT_MENU(wxID_CUT, FTGrid::OnEdit)
    EVT_MENU(wxID_COPY, FTGrid::OnCopy)
    EVT_MENU(wxID_PASTE, FTGrid::OnEdit)
    EVT_MENU(wxID_CLEAR, FTGrid::OnEdit)
    EVT_MENU(ID_Menu_RowNumber, FTGrid::OnEdit)
    EVT_MENU(ID_Menu_RelNumber, FTGrid::OnEdit)
    EVT_MENU(ID_Menu_CutTag, FTGrid::OnEdit)
    EVT_MENU(ID_Menu_CopyTag, FTGrid::OnCopyTag)
    EVT_MENU(ID_Menu_PasteTag, FTGrid::OnEdit)
    EVT_MENU_RANGE(ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, FTGrid::OnDeleleTag)
    EVT_MENU_RANGE(ID_Menu_SyncV1ToV2, ID_Menu_SyncMutual, FTGrid::OnSyncTag)
    EVT_MENU(ID_Menu_GoUrl, FTGrid::OnGoUrl)
    EVT_MENU(ID_Menu_Apply, FTGrid::OnApply)
    EVT_MENU_RANGE(ID_Menu_EditorWindow, ID_Menu_FillTagWindow, FTGrid::OnShowPage)
    EVT_MENU(ID_Menu_RowUp, FTGrid::OnMoveRowsUp)
    EVT_MENU(ID_Menu_RowDown, FTGrid::OnMoveRowsDown)
    EVT_MENU(ID_Menu_DeleteRows, FTGrid::OnEdit)
wxEND_EVENT_TABLE()
// clang-format on

FTGrid::FTGrid(wxWindow* parent, const wxPoint& pos, const wxSize& size, FTColumnHeader* colHeader,
               FTRowHeader* rowHeader, const wxString& name)
    : wxGrid(parent, wxID_ANY, pos, size, wxWANTS_CHARS | wxBORDER_NONE, name),
      m_colHeader(colHeader),
      m_rowHeader(rowHeader),
      m_cellMenu(new wxMenu),
      m_rowMenu(new wxMenu),
      m_tagMode(TagModeHolder::Instance()->mode())
{
    TagModeHolder::ModeSignal& modeSignal = TagModeHolder::Instance()->sigModeChanged();
    // at_front puts this slot ahead of the column header's, which connected when the header was
    // built. The open edit therefore ends while the old column set is still current. The second
    // slot is appended, so it runs after the header has switched sets.
    m_onModeChanging = modeSignal.connect([this](TagMode mode) { onTagModeChanging(mode); }, boost::signals2::at_front);
    m_onModeChanged = modeSignal.connect([this](TagMode mode) { onTagModeChanged(mode); });
    // Both sets get the grid, so each has its width manager and menu before it is ever attached.
    m_colHeader->v1()->setGrid(this);
    m_colHeader->v2()->setGrid(this);
    // Column resize events go straight to the header, which records the new width in the current
    // set.
    Bind(wxEVT_GRID_COL_SIZE, &FTColumnHeader::onColSize, m_colHeader);
    m_onNoColumns = m_colHeader->noColumns.connect([this](bool none) { onNoColumns(none); });

    SetDefaultEditor(new FTGridCellTextEditor);
    SetDefaultRenderer(new FTGridCellRenderer);
    // No cell text spills into its neighbours, the same rule setColAttr gives each column.
    SetDefaultCellOverflow(false);
    ApplyGridLook(*this);
    SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);

    GetGridWindow()->Bind(wxEVT_MOTION, &FTGrid::onGridMotion, this);
    // Thousands of rows in several scripts make every paint of the table
    // cost: it is painted when something in it changes, not for the frames
    // of a fading scroll indicator.
    UsePermanentScrollbars(this);

    // A closed editor's control stays a hidden child of the grid window, and
    // GTK complains about every hidden child each time the window scrolls
    // ("gtk_widget_set_allocation" criticals): the control goes once the
    // edit has ended, and the next edit makes a new one.
    Bind(wxEVT_GRID_EDITOR_SHOWN, [this](wxGridEvent& evt) {
        // Holding the editor keeps it alive after the grid hides it, so its control can be
        // destroyed later.
        m_openedEditor = wxGridCellEditorPtr(GetCellEditor(evt.GetRow(), evt.GetCol()));
        evt.Skip();
    });
    Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& evt) {
        // Deferred until the hide event has been handled. destroyClosedEditor then acts only if no
        // editor is shown by that time.
        CallAfter([this] { destroyClosedEditor(); });
        evt.Skip();
    });

    buildCellMenu();
    buildRowMenu();
    setEncodingItem(m_tagMode);
}

void FTGrid::destroyClosedEditor()
{
    // A new edit may have opened in between; its control is left alone.
    if (!m_openedEditor || IsCellEditControlShown())
        return;
    if (m_openedEditor->IsCreated())
        m_openedEditor->Destroy();
    m_openedEditor.reset(nullptr);
}

FTGrid::~FTGrid()
{
    // Before the grid window's children go: the control carries the
    // editor's event handler.
    if (m_openedEditor && m_openedEditor->IsCreated())
        m_openedEditor->Destroy();
    m_openedEditor.reset(nullptr);
    m_onNoColumns.disconnect();
    m_onModeChanging.disconnect();
    m_onModeChanged.disconnect();
    delete m_rowMenu;
    delete m_cellMenu;
}

FTColumnHeaderBase* FTGrid::currentBase() const
{
    return m_colHeader->current();
}

// ---------------------------------------------------------------- table

void FTGrid::reloadTable(FTGridTable* table, int row)
{
    // The table is kept so reloadTable(int) can set it again. The grid does not take ownership of
    // it.
    m_table = table;
    SetTable(table, false, wxGridSelectCells);
    // The row labels first: fitted columns are measured against the room
    // left beside them.
    if (GetNumberRows() > 0)
        // Wide enough for the longest label, its unsaved mark included.
        SetRowLabelSize(GetTextExtent(wxString::Format("%d *", GetNumberRows())).x + 12);
    else
        SetRowLabelSize(15);
    // The widths are fitted first, then each shown column gets its editor, renderer and read-only
    // look.
    currentBase()->fitSize();
    currentBase()->applyColumnAttrs();
    if (GetNumberRows() > 0) {
        // A row out of range falls back to the first row.
        const int r = row >= 0 && row < GetNumberRows() ? row : 0;
        if (GetNumberCols() > 0)
            moveCursor(r, 0);
    } else {
        FilesChanger::Instance()->setCurrentFile(-1);
    }
    // Tells the grid and its listeners whether any column is shown, which decides the cursor and
    // the current file.
    onNoColumns(GetNumberCols() == 0);
    ForceRefresh();
}

void FTGrid::reloadTable(int row)
{
    reloadTable(m_table, row);
}

bool FTGrid::clearTable()
{
    // Returns false when there is no table or it is already empty, so the caller can tell nothing
    // was cleared.
    if (!m_table || GetNumberRows() == 0)
        return false;
    // Any typed text is saved before the rows go.
    endEdit();
    m_rowHeader->clear();
    ClearGrid();
    SetTable(m_table, false, wxGridSelectCells);
    currentBase()->fitSize();
    currentBase()->applyColumnAttrs();
    FilesChanger::Instance()->setCurrentFile(-1);
    return true;
}

void FTGrid::RefreshCell(int row, int col)
{
    // -1 stands for no cell, as with an unset cursor, and is ignored.
    if (row == -1 || col == -1)
        return;
    wxCHECK_RET(row >= 0 && row < GetNumberRows(), "row >= 0 && row < GetNumberRows()");
    wxCHECK_RET(col >= 0 && col < GetNumberCols(), "col >= 0 && col < GetNumberCols()");
    if (GetTable()) {
        if (!IsVisible(row, col, false))
            return;
        // Nothing is repainted during a batch of changes.
        if (!GetBatchCount()) {
            wxRect rect = CellToRect(row, col);
            CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
            GetGridWindow()->RefreshRect(rect);
        }
    }
    // Hiding and showing the editor again reloads it with the cell's new value.
    if (row == GetGridCursorRow() && col == GetGridCursorCol() && IsCellEditControlShown()) {
        HideCellEditControl();
        ShowCellEditControl();
    }
    // The row label is repainted with the cell, since the label shows the unsaved mark.
    RefreshRowLabel(row);
}

void FTGrid::RefreshRow(int row)
{
    if (row == -1)
        return;
    if (GetNumberCols() > 0 && GetTable()) {
        wxCHECK_RET(row >= 0 && row < GetNumberRows(), "row >= 0 && row < GetNumberRows()");
        if (!GetBatchCount()) {
            int x, y;
            CalcScrolledPosition(0, GetRowTop(row), &x, &y);
            // The whole visible width of the row is repainted.
            GetGridWindow()->RefreshRect(wxRect(0, y, GetGridWindow()->GetClientSize().x, GetRowHeight(row)));
        }
        if (row == GetGridCursorRow() && IsCellEditControlShown()) {
            HideCellEditControl();
            ShowCellEditControl();
        }
    }
    RefreshRowLabel(row);
}

void FTGrid::RefreshRowLabel(int row)
{
    if (row == -1 || !GetTable() || GetBatchCount())
        return;
    wxCHECK_RET(row >= 0 && row < GetNumberRows(), "row >= 0 && row < GetNumberRows()");
    // A row of zero height is not drawn, so there is nothing to repaint.
    if (GetRowHeight(row) <= 0)
        return;
    int x, y;
    CalcScrolledPosition(0, GetRowTop(row), &x, &y);
    GetGridRowLabelWindow()->RefreshRect(wxRect(0, y, GetRowLabelSize(), GetRowHeight(row)));
}

void FTGrid::endEdit()
{
    if (!IsCellEditControlEnabled())
        return;
    // Saving first: disabling alone may drop what was typed.
    SaveEditControlValue();
    DisableCellEditControl();
}

void FTGrid::updateCurrentFile()
{
    FilesChanger* changer = FilesChanger::Instance();
    const int row = GetGridCursorRow();
    if (GetNumberRows() > 0 && row != -1 && GetGridCursorCol() != -1) {
        // The current file is set only when it differs, so the same file is not announced again.
        const int fnum = fnumOfRow(row);
        if (CurrentFileHub::Instance()->fnum() != fnum)
            changer->setCurrentFile(fnum);
    } else {
        changer->setCurrentFile(-1);
    }
}

void FTGrid::onNoColumns(bool none)
{
    if (none) {
        // Without columns there is no cell for a cursor, so the cursor, the selection and the
        // current file all go.
        FilesChanger::Instance()->setCurrentFile(-1);
        SetGridCursor(-1, -1);
        ClearSelection();
        noColumns(true);
        return;
    }
    if (GetNumberRows() > 0) {
        // When the first column appears, the cursor comes back at the top-left cell and its file
        // becomes current.
        if (GetGridCursorRow() == -1 || GetGridCursorCol() == -1)
            SetGridCursor(0, 0);
        FilesChanger::Instance()->setCurrentFile(fnumOfRow(GetGridCursorRow()));
    }
    noColumns(false);
}

void FTGrid::onTagModeChanging(TagMode)
{
    // Runs before the column header switches sets: the edit still belongs to
    // the column and the mode it was opened in.
    if (IsCellEditControlEnabled())
        endEdit();
}

void FTGrid::onTagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    // An empty table has no columns to rebuild; the new mode is kept for the next edit.
    if (GetNumberRows() == 0)
        return;
    // The header has switched sets by now, so the reload brings the new mode's columns and keeps
    // the cursor row.
    reloadTable(m_table, GetGridCursorRow());
    setEncodingItem(mode);
}

void FTGrid::setEncodingItem(TagMode mode)
{
    if (!m_encodingItem)
        return;
    // Disabled in the general mode. The label names a charset for ID3v2 and an encoding otherwise.
    m_encodingItem->Enable(mode != GeneralTag);
    m_encodingItem->SetItemLabel(mode == Id3v2Tag ? "Change &Charset" : "Change &Encoding");
}

MP3File* FTGrid::file(int row) const
{
    // Rows map to files through the row header's list, so the row must be a valid index into it.
    return FilesChanger::Instance()->file(fnumOfRow(row));
}

std::vector<int> FTGrid::selectedRows() const
{
    // Only blocks spanning every column count as selected rows. Overlapping blocks are counted
    // once, in the order the blocks give. For example, with 5 columns, blocks over rows 2 to 3 and
    // rows 3 to 6 give 2, 3, 4, 5, 6.
    std::vector<int> rows;
    const int cols = GetNumberCols();
    const int count = GetNumberRows();
    if (cols == 0 || count == 0)
        return rows;
    std::vector<bool> seen(std::size_t(count), false);
    for (const wxGridBlockCoords& b : GetSelectedBlocks()) {
        if (b.GetLeftCol() != 0 || b.GetRightCol() != cols - 1)
            continue;
        for (int row = b.GetTopRow(); row <= b.GetBottomRow(); ++row)
            if (!seen[std::size_t(row)]) {
                seen[std::size_t(row)] = true;
                rows.push_back(row);
            }
    }
    return rows;
}

bool FTGrid::isRowSelected(int row) const
{
    const int cols = GetNumberCols();
    for (const wxGridBlockCoords& b : GetSelectedBlocks())
        if (b.GetLeftCol() == 0 && b.GetRightCol() == cols - 1 && row >= b.GetTopRow() && row <= b.GetBottomRow())
            return true;
    return false;
}

bool FTGrid::isColSelected(int col) const
{
    const int rows = GetNumberRows();
    // A column counts as selected only inside a block spanning every row.
    for (const wxGridBlockCoords& b : GetSelectedBlocks())
        if (b.GetTopRow() == 0 && b.GetBottomRow() == rows - 1 && col >= b.GetLeftCol() && col <= b.GetRightCol())
            return true;
    return false;
}

int FTGrid::firstSelectedRow() const
{
    // Returns 0 when a block covers every row. Otherwise it returns the lowest of the cursor row
    // and the blocks' top rows: with the cursor on row 7 and blocks starting at rows 3 and 9, the
    // result is 3.
    const int rows = GetNumberRows();
    int first = GetGridCursorRow();
    for (const wxGridBlockCoords& b : GetSelectedBlocks()) {
        if (rows > 0 && b.GetTopRow() == 0 && b.GetBottomRow() == rows - 1)
            return 0;
        if (first == -1 || b.GetTopRow() < first)
            first = b.GetTopRow();
    }
    return first;
}

// ---------------------------------------------------------------- selections

GridSelCursor* FTGrid::createSelCursor()
{
    // Each factory returns a new selection that the caller owns and must delete.
    return new GridSelCursor(this);
}

GridSelFields* FTGrid::createSelFields()
{
    return new GridSelFields(this);
}

SelFnums* FTGrid::createSelFnums(int threshold, int step, int waitKind, StopFunctor* stopFunctor)
{
    // The wait parameters pass through unchanged to GridSelFnums.
    return new GridSelFnums(this, threshold, step, waitKind, stopFunctor);
}

SelFnums* FTGrid::createSelFnumsWithoutWait()
{
    return new GridSelFnumsWithoutWait(this);
}

GridSelAllFnums* FTGrid::createSelAllFnums(int threshold, int step)
{
    return new GridSelAllFnums(this, threshold, step);
}

SelFnums* FTGrid::createSelCurFnum()
{
    return new GridSelCurFnum(this);
}

SelRows* FTGrid::createSelRows()
{
    return new GridSelRows(this);
}

SelRows* FTGrid::createSelCurRow()
{
    return new GridSelCurRow(this);
}

// ---------------------------------------------------------------- FileTable

int FTGrid::rowCount() const
{
    // Counted from the row header's list of file numbers, which is parallel to the grid's rows.
    return int(m_rowHeader->m_fnums.size());
}

std::int32_t FTGrid::fnumOfRow(int row) const
{
    return m_rowHeader->m_fnums[std::size_t(row)];
}

std::int32_t FTGrid::rowOf(std::int32_t fnum)
{
    // The row header answers for the reverse lookup from file number to row.
    return m_rowHeader->rowOfFnum(fnum);
}

void FTGrid::resetSort()
{
    resetSortSignal();
}

void FTGrid::resetRows()
{
    m_rowHeader->reset();
}

void FTGrid::refreshAll()
{
    ForceRefresh();
}

void FTGrid::selectCursorRow()
{
    if (GetGridCursorRow() != -1)
        SelectRow(GetGridCursorRow(), false);
}

int FTGrid::colCount() const
{
    return GetNumberCols();
}

MP3FieldCode FTGrid::fieldCodeOfCol(int col) const
{
    return m_colHeader->current()->colMgr().visCol(col)->code;
}

bool FTGrid::isColReadOnly(int col) const
{
    return m_colHeader->current()->colMgr().visCol(col)->readOnly;
}

wxString FTGrid::cellText(int row, int col) const
{
    // GetCellValue is not const in wxGrid, hence the cast.
    return const_cast<FTGrid*>(this)->GetCellValue(row, col);
}

int FTGrid::cursorRow() const
{
    return GetGridCursorRow();
}

int FTGrid::cursorCol() const
{
    return GetGridCursorCol();
}

void FTGrid::goToCell(int row, int col)
{
    moveCursor(row, col);
}

bool FTGrid::isInSelection(int row, int col) const
{
    return IsInSelection(row, col);
}

void FTGrid::clearSelection()
{
    ClearSelection();
}

void FTGrid::selectCell(int row, int col)
{
    // Adds the cell to the existing selection rather than replacing it.
    SelectBlock(row, col, row, col, true);
}

void FTGrid::deselectCell(int row, int col)
{
    DeselectCell(row, col);
}

void FTGrid::selectRow(int row)
{
    SelectRow(row, true);
}

void FTGrid::deselectRow(int row)
{
    DeselectRow(row);
}

void FTGrid::removeRow(int row)
{
    // The row header's list goes first, so the table and the row header agree on the row count
    // when the grid asks.
    m_rowHeader->removeRow(row);
    GetTable()->DeleteRows(std::size_t(row), 1);
}

int FTGrid::insertFnum(int row, std::int32_t fnum)
{
    // The row header picks the position, which may differ from the row asked for; the table row is
    // inserted there and that position is returned.
    const int at = m_rowHeader->insertFnum(row, fnum);
    GetTable()->InsertRows(std::size_t(at), 1);
    return at;
}

void FTGrid::moveRowUp(int row)
{
    m_rowHeader->moveRowUp(row);
}

void FTGrid::moveRowDown(int row)
{
    m_rowHeader->moveRowDown(row);
}

void FTGrid::refreshRow(int row)
{
    RefreshRow(row);
}

void FTGrid::emitTableEmpty(bool empty)
{
    tableEmpty(empty);
}

// ---------------------------------------------------------------- drawing

void FTGrid::DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr)
{
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    // Nothing is drawn when there is no cursor or its cell is hidden.
    if (row == -1 || col == -1 || GetColWidth(col) <= 0 || GetRowHeight(row) <= 0)
        return;
    // Read-only cells use their own pen width, and a width of 0 draws no frame.
    const int penWidth = attr->IsReadOnly() ? GetCellHighlightROPenWidth() : GetCellHighlightPenWidth();
    if (penWidth <= 0)
        return;
    wxRect rect = CellToRect(row, col);
    // The rectangle is inset by half the pen so the line stays inside the cell. For example, a
    // 3-pixel pen moves x and y by 1 and shrinks width and height by 2.
    rect.x += penWidth / 2;
    rect.y += penWidth / 2;
    rect.width -= penWidth - 1;
    rect.height -= penWidth - 1;
    // On a selected cell, the selection's text colour keeps the frame visible against the
    // selection background.
    wxColour colour = IsInSelection(row, col) ? GetSelectionForeground() : GetCellHighlightColour();
    // Also without the focus, in grey: the user keeps seeing which file is
    // current while working in a panel.
    if (!HasFocus())
        colour = wxColour(140, 140, 140);
    dc.SetPen(wxPen(colour, penWidth));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

// ---------------------------------------------------------------- keys

void FTGrid::OnChar(wxKeyEvent& evt)
{
    // An empty table handles no keys itself, but it passes on the window's shortcuts.
    if (GetNumberRows() == 0 || GetNumberCols() == 0) {
        if (isWindowShortcut(evt))
            evt.Skip();
        return;
    }
    switch (evt.GetKeyCode()) {
    case WXK_DELETE: {
        // Delete goes the same way as the Clear menu item, through the undo history.
        runEdit(wxID_CLEAR);
        return;
    }
    case WXK_INSERT:
    // Insert and the Windows keys are swallowed, so they reach no other handler.
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
        return;
    default:
        // F1 and F3-F12 open no editor; passed on, they reach the window's
        // accelerators (F3 find next, F7 and F8 the panes), which on GTK come
        // after the focused grid.
        evt.Skip();
    }
}

bool FTGrid::isWindowShortcut(const wxKeyEvent& evt)
{
    // Function keys always pass. Without Ctrl or Alt, no other key counts as a shortcut.
    const int key = evt.GetKeyCode();
    if (key >= WXK_F1 && key <= WXK_F24)
        return true;
    if (!evt.ControlDown() && !evt.AltDown())
        return false;
    // Modified navigation keys count as grid moves, not shortcuts. For example, Ctrl+S passes on,
    // while Ctrl+C and Alt+Left do not.
    switch (key) {
    case WXK_HOME:
    case WXK_END:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
        return false;
    default:
        break;
    }
    // Cut, copy and paste have nothing to act on in an empty table.
    const bool chord = evt.ControlDown() && !evt.AltDown() && (key == 'C' || key == 'X' || key == 'V');
    return !chord;
}

void FTGrid::OnKeyDown(wxKeyEvent& evt)
{
    const int key = evt.GetKeyCode();
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    if (key == WXK_TAB) {
        // Only Shift alone goes backwards; Ctrl+Shift+Tab counts as forward.
        const bool back = evt.GetModifiers() == wxMOD_SHIFT;
        const int col = GetGridCursorCol();
        // With 3 columns, Tab in column 1 moves to column 2 inside the grid, and Tab in column 2
        // leaves the grid.
        if (rows > 0 && cols > 0 && (back ? col > 0 : col < cols - 1))
            evt.Skip();
        else
            moveFocusOut(!back);
        return;
    }
    // An empty table has nothing to move over or edit, but the window's
    // shortcuts still pass: on GTK they reach the menus only after the grid.
    if (rows == 0 || cols == 0) {
        if (isWindowShortcut(evt))
            evt.Skip();
        return;
    }
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    switch (key) {
    case WXK_HOME:
        // Ctrl+Home goes to the row's first column, Shift+Home to the top-left cell, and plain
        // Home to the top of the current column; End mirrors this.
        if (evt.ControlDown())
            moveCursor(row, 0);
        else if (evt.ShiftDown())
            moveCursor(0, 0);
        else
            moveCursor(0, col);
        return;
    case WXK_END:
        if (evt.ControlDown())
            moveCursor(row, cols - 1);
        else if (evt.ShiftDown())
            moveCursor(rows - 1, cols - 1);
        else
            moveCursor(rows - 1, col);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter toggles editing instead of the grid's usual move down a row.
        OnEnterKeyDown(evt);
        return;
    case WXK_MENU:
    case WXK_WINDOWS_MENU:
        popup(m_cellMenu, evt.GetPosition());
        return;
    default:
        break;
    }
    // The grid sees these keys before the menu accelerators: each chord runs
    // the command its label names, once, and never reaches the menus too.
    if (evt.ControlDown() && !evt.AltDown() && (key == 'C' || key == 'X' || key == 'V')) {
        const bool tag = evt.ShiftDown();
        // Shift picks the tag commands: Ctrl+Shift+X sends ID_Menu_CutTag, while Ctrl+X sends
        // wxID_CUT.
        const int id = tag ? int(key == 'C' ? ID_Menu_CopyTag : key == 'X' ? ID_Menu_CutTag : ID_Menu_PasteTag)
                           : int(key == 'C' ? wxID_COPY : key == 'X' ? wxID_CUT : wxID_PASTE);
        wxCommandEvent cmd(wxEVT_MENU, id);
        // Sent through the grid's own event table, where the handler listed for that ID takes it.
        ProcessWindowEvent(cmd);
        return;
    }
    switch (key) {
    // Keypad keys are turned into the plain arrow and page keys before Skip hands the event to the
    // grid's default handling.
    case WXK_NUMPAD_UP: evt.m_keyCode = WXK_UP; break;
    case WXK_NUMPAD_DOWN: evt.m_keyCode = WXK_DOWN; break;
    case WXK_NUMPAD_LEFT: evt.m_keyCode = WXK_LEFT; break;
    case WXK_NUMPAD_RIGHT: evt.m_keyCode = WXK_RIGHT; break;
    case WXK_NUMPAD_PAGEUP: evt.m_keyCode = WXK_PAGEUP; break;
    case WXK_NUMPAD_PAGEDOWN: evt.m_keyCode = WXK_PAGEDOWN; break;
    default: break;
    }
    evt.Skip();
}

namespace {

// The windows that take the focus from the keyboard, in the order of the
// window tree; at the grid's place the index where it stands is noted.
void collectFocusable(wxWindow* parent, const wxWindow* grid, std::vector<wxWindow*>& order, int& gridAt)
{
    // The grid and everything inside it, its editor controls included, are left out. gridAt counts
    // the focusable windows that come before it.
    for (wxWindow* child : parent->GetChildren()) {
        if (child == grid) {
            gridAt = int(order.size());
            continue;
        }
        // A top-level, hidden or disabled window is skipped together with all of its children.
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child->AcceptsFocusFromKeyboard())
            order.push_back(child);
        collectFocusable(child, grid, order, gridAt);
    }
}

} // namespace

void FTGrid::moveFocusOut(bool forward)
{
    // The grid keeps Tab for its cells, and on GTK wxWindow::Navigate leaves
    // the focus to the toolkit, which never sees this key: the grid hands the
    // focus to its neighbour in the window's tab order itself.
    std::vector<wxWindow*> order;
    int gridAt = -1;
    collectFocusable(wxGetTopLevelParent(this), this, order, gridAt);
    if (order.empty() || gridAt < 0)
        return;
    const int n = int(order.size());
    // The grid is not in the list, so order[gridAt] is the window after it and gridAt - 1 the one
    // before, both wrapping around. For example, with 4 windows and gridAt 4, forward gives
    // order[0] and backward gives order[3].
    wxWindow* next = forward ? order[std::size_t(gridAt % n)] : order[std::size_t((gridAt - 1 + n) % n)];
    next->SetFocus();
}

void FTGrid::OnEnterKeyDown(wxKeyEvent& evt)
{
    // m_inOnKeyDown marks the handler as running and is cleared before it returns.
    wxCHECK_RET(!m_inOnKeyDown, "wxGrid::OnKeyDown called while already active");
    m_inOnKeyDown = true;
    // Ctrl+Enter goes on to the grid's default handling.
    if (evt.ControlDown()) {
        evt.Skip();
    } else if (IsCellEditControlEnabled()) {
        // With an editor open, Enter saves its text and closes it.
        endEdit();
    } else if (GetGridCursorRow() != -1 && GetGridCursorCol() != -1 &&
               !IsReadOnly(GetGridCursorRow(), GetGridCursorCol())) {
        // Otherwise Enter opens the editor, but only on a writable cell.
        EnableCellEditControl();
    }
    m_inOnKeyDown = false;
}

void FTGrid::moveCursor(int row, int col)
{
    // A negative row or column, as from an empty table, leaves the cursor alone.
    if (row < 0 || col < 0)
        return;
    // The move raises the grid's select-cell event, so OnSelectCell updates the current file.
    SetGridCursor(row, col);
    // A vetoed move leaves the view where it was.
    if (GetGridCursorRow() == row && GetGridCursorCol() == col)
        MakeCellVisible(row, col);
}

// ---------------------------------------------------------------- mouse

void FTGrid::onGridMotion(wxMouseEvent& evt)
{
    // Skipped first so the grid still gets the motion.
    evt.Skip();
    const wxPoint pos = CalcUnscrolledPosition(evt.GetPosition());
    const int row = YToRow(pos.y);
    const int col = XToCol(pos.x);
    // A text cut at the cell's border (an autosized column stays within a
    // third of the table) shows whole as the cell's tooltip.
    wxString tip;
    if (row != -1 && col != -1) {
        const wxString text = GetCellValue(row, col);
        if (!text.empty()) {
            wxClientDC dc(GetGridWindow());
            dc.SetFont(GetDefaultCellFont());
            // The text is measured in the cell font against the column width less 4 pixels. For
            // example, a 130-pixel text in a 120-pixel column exceeds 116, so it becomes the tip.
            if (dc.GetTextExtent(text).x > GetColSize(col) - 4)
                tip = text;
        }
    }
    // The tip is set only when its text changes, not on every motion event.
    if (tip.empty())
        GetGridWindow()->UnsetToolTip();
    else if (GetGridWindow()->GetToolTipText() != tip)
        GetGridWindow()->SetToolTip(tip);
}

void FTGrid::OnCellLeftClick(wxGridEvent& evt)
{
    // Only Alt+click is taken here; any other click gets the grid's usual behaviour.
    if (!evt.AltDown()) {
        evt.Skip();
        return;
    }
    endEdit();
    // The cursor moves to the clicked cell before the file drag starts.
    moveCursor(evt.GetRow(), evt.GetCol());
    CommandDragAndDrop(this).execute();
}

void FTGrid::OnCellLeftDClick(wxGridEvent& evt)
{
    // Alt+double-click is swallowed, so it opens no editor.
    if (!evt.AltDown())
        evt.Skip();
}

void FTGrid::OnCellRightClick(wxGridEvent& evt)
{
    endEdit();
    moveCursor(evt.GetRow(), evt.GetCol());
    // Kept for OnGoUrl, which opens the text of the clicked cell.
    m_url = GetCellValue(evt.GetRow(), evt.GetCol());
    const int code = fieldCodeOfCol(evt.GetCol());
    wxMenuItem* urlItem = nullptr;
    // The Go to URL item appears only in web page columns, and is disabled on an empty cell.
    if (code >= MP3FieldCode::AudioFileWebPage && code <= MP3FieldCode::PaymentWebPage) {
        urlItem = InsertGoUrlMenuItem(m_cellMenu);
        urlItem->Enable(!m_url.empty());
    }
    popup(m_cellMenu, evt.GetPosition());
    // The item is removed once popup returns, so other columns never show it.
    if (urlItem)
        m_cellMenu->Destroy(urlItem);
}

void FTGrid::OnContextMenu(wxContextMenuEvent& evt)
{
    // Only the keyboard's request (Shift+F10, the menu key where the toolkit
    // sends it this way): a right click has shown its own menu already.
    if (evt.GetPosition() != wxDefaultPosition) {
        evt.Skip();
        return;
    }
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    // The keyboard's menu opens at the grid's top-left corner.
    popup(m_cellMenu, wxPoint(0, 0));
}

void FTGrid::OnLabelLeftClick(wxGridEvent& evt)
{
    if (evt.GetRow() != -1)
        OnRowLabelLeftClick(evt);
    else if (evt.GetCol() != -1)
        OnColLabelLeftClick(evt);
    else
        evt.Skip();
}

void FTGrid::OnRowLabelLeftClick(wxGridEvent& evt)
{
    wxCHECK_RET(evt.GetRow() != -1, "evt.GetRow() != -1");
    // Ctrl+click on a selected row's label deselects that row. Every other label click goes to the
    // grid.
    if (evt.ControlDown() && isRowSelected(evt.GetRow())) {
        DeselectRow(evt.GetRow());
        return;
    }
    evt.Skip();
}

void FTGrid::OnColLabelLeftClick(wxGridEvent& evt)
{
    wxCHECK_RET(evt.GetCol() != -1, "evt.GetCol() != -1");
    if (evt.AltDown()) {
        // Alt+drag on a label moves the column. Otherwise dragging is turned off again, so a plain
        // click never moves one.
        EnableDragColMove(true);
        evt.Skip();
        return;
    }
    EnableDragColMove(false);
    if (evt.ControlDown() && isColSelected(evt.GetCol())) {
        DeselectCol(evt.GetCol());
        return;
    }
    // Ctrl and Shift extend the selection by the column, as the grid does.
    if (evt.ControlDown() || evt.ShiftDown()) {
        evt.Skip();
        return;
    }
    // A plain click sorts (when the button is released) and selects nothing:
    // a whole column selected would take every file of the folder into the
    // next command. What was selected goes, as with any plain click, all the
    // more as the sorted rows show other files.
    ClearSelection();
}

void FTGrid::OnLabelRightClick(wxGridEvent& evt)
{
    endEdit();
    if (evt.GetRow() != -1) {
        // Row commands need columns to act on.
        const bool hasCols = GetNumberCols() > 0;
        for (int id : {int(ID_Menu_RowUp), int(ID_Menu_RowDown), int(ID_Menu_DeleteRows)})
            m_rowMenu->Enable(id, hasCols);
        // Apply and the pages act only while the processor has those pages.
        for (int id : {int(ID_Menu_Apply), int(ID_Menu_EditorWindow), int(ID_Menu_RenameWindow),
                       int(ID_Menu_FillTagWindow)})
            m_rowMenu->Enable(id, (hasCols || id != ID_Menu_Apply) && ProcessorPages::IsCommandEnabled(id));
        popup(m_rowMenu, evt.GetPosition());
        return;
    }
    // Recorded before the popup so OnSort knows which column to sort by.
    currentBase()->setClickedCol(evt.GetCol());
    if (wxMenu* menu = currentBase()->menu())
        popup(menu, evt.GetPosition());
}

void FTGrid::OnSelectCell(wxGridEvent& evt)
{
    evt.Skip();
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    // The new cursor row's file becomes current, or none when the event has no row.
    FilesChanger::Instance()->setCurrentFile(evt.GetRow() == -1 ? -1 : fnumOfRow(evt.GetRow()));
}

void FTGrid::OnCellChanging(wxGridEvent& evt)
{
    const wxString value = evt.GetString();
    // The selection is taken from the grid now and freed when the handler returns.
    std::unique_ptr<GridSelFields> sel(createSelFields());
    // When onTagModeChanging ends an edit, m_tagMode still holds the old mode, because
    // onTagModeChanged updates it later.
    runCommand(new EditAssignValue(sel.get(), value, m_tagMode));
    // The command wrote the value; the grid must not store it again.
    evt.Veto();
}

void FTGrid::OnColMove(wxGridEvent& evt)
{
    endEdit();
    // The grid's own column move is vetoed; the manager reorders the columns and the grid is
    // rebuilt from it.
    evt.Veto();
    const int col = evt.GetCol();
    // The gap the label was dropped on: before the column under the pointer,
    // or after the last one.
    int pos = -1;
    // The row label width is taken off so the x position is measured in the cell area. Past the
    // last column XToCol finds nothing, and pos stays -1, meaning the end.
    const int x = CalcUnscrolledPosition(ScreenToClient(wxGetMousePosition())).x - GetRowLabelSize();
    const int under = XToCol(x);
    if (under != wxNOT_FOUND)
        pos = under;
    // moveCol returns false when the column is dropped on its own place; then nothing is rebuilt.
    if (!currentBase()->colMgr().moveCol(col, pos))
        return;
    currentBase()->fitSize();
    currentBase()->applyColumnAttrs();
    columnsChanged();
    ForceRefresh();
}

void FTGrid::popup(wxMenu* menu, const wxPoint& pos)
{
    // When set, m_menuPopper is used in place of wxWidgets' PopupMenu.
    if (m_menuPopper)
        m_menuPopper(menu, pos);
    else
        PopupMenu(menu, pos);
}

// ---------------------------------------------------------------- handlers

namespace {

// What an undoable edit of the menus works on.
enum class EditTarget {
    Cells,      // the selected cells, and the cursor cell outside them
    CursorCell, // the cursor cell alone
    CursorFile, // the file of the cursor row
    Files,      // the selected files, else the cursor row's file
    Rows,       // the selected rows, which the command takes from the grid
};

// The selection is lent to the command while it runs; the command keeps no
// pointer to it.
struct EditArgs {
    FTGrid& grid;
    int id;
    // cells is set only for the Cells and CursorCell targets, and files only for CursorFile and
    // Files. The other pointer is null.
    SelFields* cells;
    SelFnums* files;
};

// Makes the command of a menu item, or nothing when it has nothing to do.
using MakeEdit = std::unique_ptr<Command> (*)(const EditArgs& args);

struct EditItem {
    // firstId and lastId bound an inclusive range; One makes a range of a single ID.
    int firstId;
    int lastId;
    EditTarget target;
    MakeEdit make;
};

constexpr EditItem One(int id, EditTarget target, MakeEdit make)
{
    return EditItem{id, id, target, make};
}

template <class C>
std::unique_ptr<Command> ChangeText(const EditArgs& args)
{
    return std::make_unique<C>(args.cells);
}

std::unique_ptr<Command> ChangeEncoding(const EditArgs& args)
{
    // The menu ID picks the charset. A converter that fails to set up produces no command.
    const CharsetConv conv(GetChangeEncoding(args.id));
    if (!conv.IsOk())
        return nullptr;
    return std::make_unique<CommandEncoding>(args.cells, conv);
}

std::unique_ptr<Command> CutCell(const EditArgs& args)
{
    // The cell is cleared only once its text is safe on the clipboard.
    if (!args.grid.copyCursorCell())
        return nullptr;
    return std::make_unique<CommandAssignValue>(args.cells, wxString());
}

wxString ClipboardText()
{
    // Returns an empty string when the clipboard cannot be opened or holds no text; Close runs
    // only after a successful Open.
    wxString text;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText();
        }
        wxTheClipboard->Close();
    }
    return text;
}

std::unique_ptr<Command> PasteText(const EditArgs& args)
{
    const wxString text = ClipboardText();
    // An empty clipboard leaves the cells untouched, with no entry in the undo history.
    if (text.empty())
        return nullptr;
    return std::make_unique<CommandAssignValue>(args.cells, text);
}

std::unique_ptr<Command> ClearCells(const EditArgs& args)
{
    return std::make_unique<CommandAssignValue>(args.cells, wxString());
}

std::unique_ptr<Command> RowNumber(const EditArgs& args)
{
    return std::make_unique<CommandRowNumber>(args.cells, &args.grid);
}

std::unique_ptr<Command> RelNumber(const EditArgs& args)
{
    // Relative numbering starts from the first selected row.
    return std::make_unique<CommandRelNumber>(args.cells, &args.grid, args.grid.firstSelectedRow());
}

std::unique_ptr<Command> CutTag(const EditArgs& args)
{
    return std::make_unique<CommandTagCut>(args.files);
}

std::unique_ptr<Command> PasteTag(const EditArgs& args)
{
    // Nothing is pasted until OnCopyTag has marked the clipboard as holding a tag.
    if (!TagClipboard::Instance()->isModified())
        return nullptr;
    return std::make_unique<CommandTagPaste>(args.files);
}

template <TagMode mode>
std::unique_ptr<Command> DeleteTag(const EditArgs& args)
{
    return std::make_unique<CommandTagDelete>(args.files, mode);
}

template <TagSyncWay way>
std::unique_ptr<Command> SyncTags(const EditArgs& args)
{
    return std::make_unique<CommandTagSync>(args.files, way, true);
}

std::unique_ptr<Command> RemoveRows(const EditArgs& args)
{
    // Takes the grid itself, since the Rows target builds no selection.
    return std::make_unique<CommandDeleteRows>(&args.grid);
}

using T = EditTarget;

// findEditItem checks these entries in order, and the first range holding the ID wins.
const EditItem EditItems[] = {
    One(ID_Menu_CaseUpper, T::Cells, ChangeText<CommandUpper>),
    One(ID_Menu_CaseLower, T::Cells, ChangeText<CommandLower>),
    One(ID_Menu_CaseFirst, T::Cells, ChangeText<CommandCapitalized>),
    One(ID_Menu_CaseAllWords, T::Cells, ChangeText<CommandAllCapitalized>),
    One(ID_Menu_TrimStart, T::Cells, ChangeText<CommandRemoveLeftSpaces>),
    One(ID_Menu_TrimEnd, T::Cells, ChangeText<CommandRemoveRightSpaces>),
    One(ID_Menu_SpacesToUnderscores, T::Cells, ChangeText<CommandReplaceSpaces>),
    One(ID_Menu_UnderscoresToSpaces, T::Cells, ChangeText<CommandReplaceUnderscores>),
    EditItem{ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, T::Cells, ChangeEncoding},
    One(wxID_CUT, T::CursorCell, CutCell),
    One(wxID_PASTE, T::Cells, PasteText),
    One(wxID_CLEAR, T::Cells, ClearCells),
    One(ID_Menu_RowNumber, T::Cells, RowNumber),
    One(ID_Menu_RelNumber, T::Cells, RelNumber),
    One(ID_Menu_CutTag, T::CursorFile, CutTag),
    One(ID_Menu_PasteTag, T::Files, PasteTag),
    One(ID_Menu_DeleteAllTags, T::Files, DeleteTag<GeneralTag>),
    One(ID_Menu_DeleteId3v1Tag, T::Files, DeleteTag<Id3v1Tag>),
    One(ID_Menu_DeleteId3v2Tag, T::Files, DeleteTag<Id3v2Tag>),
    One(ID_Menu_SyncV1ToV2, T::Files, SyncTags<SyncId3v1ToId3v2>),
    One(ID_Menu_SyncV2ToV1, T::Files, SyncTags<SyncId3v2ToId3v1>),
    One(ID_Menu_SyncMutual, T::Files, SyncTags<SyncBothWays>),
    One(ID_Menu_DeleteRows, T::Rows, RemoveRows),
};

const EditItem* findEditItem(int id)
{
    for (const EditItem& item : EditItems)
        if (id >= item.firstId && id <= item.lastId)
            return &item;
    return nullptr;
}

} // namespace

bool FTGrid::guard() const
{
    return GetNumberRows() > 0 && GetNumberCols() > 0;
}

void FTGrid::runCommand(Command* command)
{
    // The undo history takes ownership of the command.
    UndoHistory::Instance()->submit(std::unique_ptr<Command>(command));
}

SelFnums* FTGrid::filesSelection()
{
    // When no files are selected, the cursor row's file is used. The returned selection belongs to
    // the caller.
    SelFnums* sel = createSelFnums(-1, -1, WaitProcessing, nullptr);
    if (sel->isEmpty()) {
        delete sel;
        sel = createSelCurFnum();
    }
    return sel;
}

void FTGrid::OnPlay(wxCommandEvent&)
{
    PlayFilesCommand command;
    // Run at once, not submitted to the undo history.
    command.execute();
}

void FTGrid::OnApply(wxCommandEvent&)
{
    CommandApply command;
    command.execute();
}

void FTGrid::OnShowPage(wxCommandEvent& evt)
{
    switch (evt.GetId()) {
    case ID_Menu_EditorWindow: CommandShowEditorWindow().execute(); break;
    case ID_Menu_RenameWindow: CommandShowRenameWindow().execute(); break;
    // Any other ID in the range opens the fill-tag page.
    default: CommandShowFillTagWindow().execute(); break;
    }
    // The main window above makes a hidden processor pane visible as well.
    evt.Skip();
}

void FTGrid::runEdit(int id)
{
    const EditItem* item = findEditItem(id);
    // An ID without a table entry, or a table with no rows or no columns, does nothing.
    if (!item || !guard())
        return;
    // Typed text is saved before the selection is taken, so the command sees it.
    endEdit();
    std::unique_ptr<SelFields> cells;
    std::unique_ptr<SelFnums> files;
    switch (item->target) {
    case EditTarget::Cells: cells.reset(createSelFields()); break;
    case EditTarget::CursorCell: cells.reset(createSelCursor()); break;
    case EditTarget::CursorFile:
        if (GetGridCursorRow() == -1)
            return;
        files.reset(createSelCurFnum());
        break;
    case EditTarget::Files:
        files.reset(filesSelection());
        if (files->isEmpty())
            return;
        break;
    case EditTarget::Rows: break;
    }
    // The command borrows the selections. They are freed when runEdit returns, and a null command
    // leaves the undo history untouched.
    if (std::unique_ptr<Command> command = item->make(EditArgs{*this, id, cells.get(), files.get()}))
        UndoHistory::Instance()->submit(std::move(command));
}

bool FTGrid::copyCursorCell()
{
    endEdit();
    // Returns false whenever nothing was copied, which keeps CutCell from clearing the cell.
    if (!guard() || GetGridCursorRow() == -1 || GetGridCursorCol() == -1)
        return false;
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object.
    wxTheClipboard->SetData(new wxTextDataObject(GetCellValue(GetGridCursorRow(), GetGridCursorCol())));
    wxTheClipboard->Close();
    return true;
}

void FTGrid::OnCopy(wxCommandEvent&)
{
    copyCursorCell();
}

void FTGrid::OnCopyTag(wxCommandEvent&)
{
    if (!guard())
        return;
    endEdit();
    if (GetGridCursorRow() == -1)
        return;
    MP3File* clipboard = TagClipboard::Instance();
    // The cursor row's file is copied into the clipboard file in the general tag mode.
    clipboard->copyTag(GeneralTag, *file(GetGridCursorRow()));
    // The copy must not share the CD table of contents with the file.
    Id3v2TagView& view = clipboard->id3v2().view();
    if (view.mcdi())
        view.setMcdi(std::make_shared<Mcdi>(*view.mcdi()));
    // PasteTag checks this mark before making a command.
    clipboard->setModified(true);
}

void FTGrid::OnGoUrl(wxCommandEvent&)
{
    GoUrlCommand command(m_url);
    command.execute();
}

void FTGrid::OnMoveRowsUp(wxCommandEvent&)
{
    if (!guard())
        return;
    endEdit();
    // Row moves run at once, outside the undo history.
    CommandRowUp command(this);
    command.execute();
}

void FTGrid::OnMoveRowsDown(wxCommandEvent&)
{
    if (!guard())
        return;
    endEdit();
    CommandRowDown command(this);
    command.execute();
}

// ---------------------------------------------------------------- drag

void FTGrid::dragFiles(const wxArrayString& paths)
{
    // When set, m_dragStarter replaces the system drag.
    if (m_dragStarter) {
        m_dragStarter(paths);
        return;
    }
    wxFileDataObject data;
    for (const wxString& path : paths)
        data.AddFile(path);
    wxDropSource source(data, this);
    // The drop may only copy, so files are never moved away by it.
    source.DoDragDrop(wxDrag_CopyOnly);
}

// ---------------------------------------------------------------- menus

void FTGrid::buildCellMenu()
{
    // Keeps the encoding item that setEncodingItem enables and relabels for each tag mode.
    m_encodingItem = BuildCellMenu(m_cellMenu);
}

void FTGrid::buildRowMenu()
{
    BuildRowMenu(m_rowMenu);
}
