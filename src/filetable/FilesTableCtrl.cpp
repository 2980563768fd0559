/*
 * Owns the file table as one process-wide object. It creates the row header, column header, grid
 * table, grid and sort controller, and wires the signals of the grid, the column header and
 * FilesChanger to repaints and sort changes. It also registers the grid as the FileTable instance.
 * Create must run before Instance, and Destroy deletes the object. A file change repaints its row;
 * a field change repaints just the field's cell, or only the row label when the field has no
 * visible column.
 */
#include "filetable/FilesTableCtrl.h"

#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FTGridSortController.h"
#include "filetable/FTGridTable.h"
#include "filetable/FTRowHeader.h"

#include <wx/utils.h>

FilesTableCtrl* FilesTableCtrl::m_instance = nullptr;

void FilesTableCtrl::Create(wxWindow* parent)
{
    // A second Create keeps the first object and ignores the new parent.
    if (!m_instance)
        m_instance = new FilesTableCtrl(parent);
}

FilesTableCtrl* FilesTableCtrl::Instance()
{
    wxASSERT_MSG(m_instance, "m_instance");
    return m_instance;
}

void FilesTableCtrl::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

FilesTableCtrl::FilesTableCtrl(wxWindow* parent) : m_parent(parent)
{
    m_rowHeader = new FTRowHeader;
    m_colHeader = new FTColumnHeader(parent);
    m_table = new FTGridTable(m_colHeader, m_rowHeader);
    m_grid = new FTGrid(parent, wxPoint(0, 0), wxSize(150, 250), m_colHeader, m_rowHeader, "FilesTable");
    m_grid->reloadTable(m_table, 0);
    // The sort controller is built last because it needs the row header, the column header and the
    // grid.
    m_sortController = new FTGridSortController(m_rowHeader, m_colHeader, m_grid);

    // Every connection is kept in m_connections so the destructor can drop them before the objects
    // they call into are deleted.
    m_connections.emplace_back(m_grid->resetSortSignal.connect([this] { resetSort(); }));
    m_connections.emplace_back(m_grid->columnsChanged.connect([this] { onColumnsChanged(); }));
    m_connections.emplace_back(m_grid->tableEmpty.connect([this](bool empty) { tableEmpty(empty); }));
    m_connections.emplace_back(m_grid->noColumns.connect([this](bool none) { noColumns(none); }));
    m_connections.emplace_back(m_colHeader->sortRequest.connect(
        [this](MP3FieldCode field, bool ascending) { m_sortController->sort(field, ascending); }));
    // A column change can reach the sort controller both here and through the grid's
    // columnsChanged; both paths run the same remark and rebuild.
    m_connections.emplace_back(m_colHeader->columnsChanged.connect([this] { m_sortController->onColumnsChanged(); }));
    FilesChanger* changer = FilesChanger::Instance();
    m_connections.emplace_back(changer->fileChanged.connect([this](int fnum) { onFileChanged(fnum); }));
    m_connections.emplace_back(changer->fileReloaded.connect([this](int fnum) { onFileChanged(fnum); }));
    m_connections.emplace_back(
        changer->fieldChanged.connect([this](int fnum, MP3FieldCode field) { onFieldChanged(fnum, field); }));
    m_connections.emplace_back(changer->fileModified.connect([this](int fnum) { onFileModified(fnum); }));
    m_grid->Bind(wxEVT_GRID_COL_SORT, &FilesTableCtrl::onColSort, this);

    // The folder, save and web commands reach the table through the core's
    // interface.
    FileTable::SetInstance(m_grid);
}

FilesTableCtrl::~FilesTableCtrl()
{
    // The FileTable slot is cleared only if it still points at this grid.
    if (FileTable::Instance() == m_grid)
        FileTable::SetInstance(nullptr);
    m_grid->Unbind(wxEVT_GRID_COL_SORT, &FilesTableCtrl::onColSort, this);
    m_connections.clear();
    // An open editor is closed while the table is still attached, so its value can still reach it.
    if (m_grid->IsCellEditControlEnabled())
        m_grid->endEdit();
    // Grid and table are detached from each other before either is deleted, and the sort
    // controller, which uses the grid, goes first.
    m_grid->SetTable(nullptr);
    m_table->SetView(nullptr);
    delete m_sortController;
    delete m_table;
    delete m_grid;
    delete m_colHeader;
    delete m_rowHeader;
}

int FilesTableCtrl::rowOf(int fnum)
{
    return m_grid->rowOf(fnum);
}

void FilesTableCtrl::onFileChanged(int fnum)
{
    m_grid->RefreshRow(rowOf(fnum));
}

void FilesTableCtrl::onFieldChanged(int fnum, MP3FieldCode field)
{
    const int col = m_colHeader->current()->colMgr().visIndexOf(field);
    const int row = rowOf(fnum);
    // For a field with no visible column, only the row label is repainted; that is where
    // FTGridTable shows the "*" of a modified file.
    if (row != -1 && col != -1)
        m_grid->RefreshCell(row, col);
    else if (row != -1)
        m_grid->RefreshRowLabel(row);
}

void FilesTableCtrl::onFileModified(int fnum)
{
    m_grid->RefreshRowLabel(rowOf(fnum));
}

void FilesTableCtrl::resetSort()
{
    m_sortController->reset();
}

void FilesTableCtrl::onColumnsChanged()
{
    m_sortController->onColumnsChanged();
}

void FilesTableCtrl::onColSort(wxGridEvent& evt)
{
    // The grid's own mark would disagree with the sort controller's state.
    evt.Veto();
    // Ctrl and Shift clicks extend or trim the selection of columns, Alt
    // drags a column: none of them sorts.
    const wxMouseState state = wxGetMouseState();
    // A negative column means the event named no column, so there is nothing to sort.
    if (state.ControlDown() || state.ShiftDown() || state.AltDown() || evt.GetCol() < 0)
        return;
    m_sortController->sortByColumn(evt.GetCol());
}
