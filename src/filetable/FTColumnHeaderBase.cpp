/*
 * Holds one tag mode's column set: its ColumnsManager, a WidthManager and the right-click header
 * menu through which columns are shown, hidden, sorted and sized. setGrid must run before the menu
 * or width handlers are used, since both objects are made there. Menu events come back through the
 * event table. Changes leave through signals: columnShown tells the dialog, columnsChanged and
 * noColumns tell the grid, and sort and customize go to the owner. showColumn is the way in for
 * changes made elsewhere, and it touches the grid only while the set is attached.
 */
#include "filetable/FTColumnHeaderBase.h"

#include "app/Menu.h"
#include "filetable/WidthManager.h"

#include "filetable/FTGridCellArtRenderer.h"
#include "filetable/FTGridCellRatingRenderer.h"

#include <wx/debug.h>
#include <wx/grid.h>
#include <wx/menu.h>

wxBEGIN_EVENT_TABLE(FTColumnHeaderBase, wxEvtHandler)
    EVT_MENU(ID_Menu_Autosizing, FTColumnHeaderBase::OnAutosizing)
    EVT_MENU(ID_Menu_SizeByDefault, FTColumnHeaderBase::OnSizeByDefault)
    EVT_MENU(ID_Menu_CustomizeColumns, FTColumnHeaderBase::OnCustomize)
    EVT_MENU_RANGE(ID_Menu_ColMin, ID_Menu_ColMax, FTColumnHeaderBase::OnColumnItem)
    EVT_MENU_RANGE(ID_Menu_SortAsc, ID_Menu_SortDesc, FTColumnHeaderBase::OnSort)
wxEND_EVENT_TABLE()

namespace {

// Cells of read-only columns are drawn grey.
const wxColour ReadOnlyText(127, 127, 127);

// Fields with their own look get a renderer; nullptr leaves the grid's default renderer for the
// column.
wxGridCellRenderer* rendererFor(MP3FieldCode code)
{
    switch (int(code)) {
    case MP3FieldCode::Rating:
        return new FTGridCellRatingRenderer;
    case MP3FieldCode::Art:
        return new FTGridCellArtRenderer(FTGridCellArtRenderer::Cover);
    case MP3FieldCode::Lyrics:
        return new FTGridCellArtRenderer(FTGridCellArtRenderer::Lyrics);
    default:
        return nullptr;
    }
}

} // namespace

FTColumnHeaderBase::FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns)
    : m_name(name)
    , m_colMgr(columns, name)
{
}

FTColumnHeaderBase::~FTColumnHeaderBase()
{
    delete m_menu;
    delete m_widthMgr;
}

void FTColumnHeaderBase::setGrid(wxGrid* grid)
{
    m_grid = grid;
    delete m_widthMgr;
    // The width manager is made before initMenu, which reads the autosize state from it.
    m_widthMgr = new WidthManager(grid, m_colMgr, m_name);
    initMenu();
}

void FTColumnHeaderBase::applyColumnAttrs()
{
    for (int v = 0; v < m_colMgr.visCount(); ++v)
        setColAttr(v);
    // Sorting needs rows, so both sort items follow the row count.
    const bool rows = m_grid->GetNumberRows() > 0;
    m_menu->Enable(ID_Menu_SortAsc, rows);
    m_menu->Enable(ID_Menu_SortDesc, rows);
}

void FTColumnHeaderBase::setColAttr(int visIndex)
{
    const FTColumn col = m_colMgr.visCol(visIndex);
    // Each column gets a fresh attribute. SetColAttr takes over its reference, so none is released
    // here.
    wxGridCellAttr* attr = new wxGridCellAttr;
    // A long value is cut at the cell's border instead of spilling into an
    // empty neighbour, which would look like that neighbour's value.
    attr->SetOverflow(false);
    attr->SetEditor(col.createEditor());
    if (wxGridCellRenderer* renderer = rendererFor(col->code))
        attr->SetRenderer(renderer);
    if (col->readOnly) {
        attr->SetReadOnly();
        attr->SetTextColour(ReadOnlyText);
    }
    // The horizontal alignment comes from the row, and text sits at the bottom of the cell.
    attr->SetAlignment(col->alignment, wxALIGN_BOTTOM);
    m_grid->SetColAttr(visIndex, attr);
}

void FTColumnHeaderBase::fitSize()
{
    wxCHECK_RET(m_grid, "m_grid");
    m_widthMgr->fitSize();
}

void FTColumnHeaderBase::initMenu()
{
    // Row i's item has ID ID_Menu_ColMin + i, which is how OnColumnItem finds the row. The ID
    // range must hold every row, separators included, because they use up an index too.
    wxASSERT_MSG((ID_Menu_ColMax - ID_Menu_ColMin + 1) >= (int)m_colMgr.colCount(),
                 "(ID_Menu_ColMax - ID_Menu_ColMin + 1) >= (int)m_colMgr.colCount()");
    delete m_menu;
    m_menu = new wxMenu;
    m_menu->Append(ID_Menu_SortAsc, "Sort ascending", wxString());
    m_menu->Append(ID_Menu_SortDesc, "Sort descending", wxString());
    m_menu->AppendSeparator();

    wxMenu* current = m_menu;
    for (int i = 0; i < m_colMgr.colCount(); ++i) {
        const FTColumn col = m_colMgr.col(i);
        if (col->isSeparator()) {
            current->AppendSeparator();
            // Every column after the "more" row goes into the submenu.
            if (col->caption == "more") {
                wxMenu* more = new wxMenu;
                current->AppendSubMenu(more, "More");
                current = more;
            }
            continue;
        }
        current->AppendCheckItem(ID_Menu_ColMin + i, col->caption, wxString());
        // The item is checked from the row's visible flag, so the menu opens matching the grid.
        current->Check(ID_Menu_ColMin + i, col->visible);
    }

    m_menu->AppendSeparator();
    AppendMenuItemWithLabel(m_menu, ID_Menu_CustomizeColumns, "Customize columns...", "columns16.png");
    m_menu->AppendSeparator();
    m_menu->AppendCheckItem(ID_Menu_Autosizing, "Autosizing", wxString());
    m_menu->Check(ID_Menu_Autosizing, m_widthMgr->isAutosize());
    m_menu->Append(ID_Menu_SizeByDefault, "Size by default", wxString());
    m_menu->Enable(ID_Menu_SizeByDefault, !m_widthMgr->isAutosize());
    // Lets the menu's events go on to this handler's event table.
    m_menu->SetNextHandler(this);
}

void FTColumnHeaderBase::OnColumnItem(wxCommandEvent& event)
{
    const int index = event.GetId() - ID_Menu_ColMin;
    const bool shown = event.IsChecked();
    // The check mark mirrors the row, so a repeated event changes nothing.
    if (m_colMgr.col(index)->visible == shown)
        return;
    // The returned display position is where the grid column is inserted or deleted.
    const int visIndex = m_colMgr.setVisible(index, shown);
    updateGridColumn(visIndex, shown);
    // Only a change made in this menu raises columnShown. showColumn raises nothing, so a change
    // that comes from the dialog is not sent back to it.
    columnShown(m_colMgr.col(index)->caption, shown);
}

void FTColumnHeaderBase::showColumn(wxString caption, bool show)
{
    // The column is found by caption, the key the dialog uses. Separators are skipped because
    // their captions are not column names.
    int index = -1;
    for (int i = 0; i < m_colMgr.colCount() && index < 0; ++i)
        if (!m_colMgr.col(i)->isSeparator() && m_colMgr.col(i)->caption == caption)
            index = i;
    // The check mark mirrors the row, so an unchanged state is left alone.
    if (index < 0 || m_colMgr.col(index)->visible == show)
        return;
    if (m_menu)
        m_menu->Check(ID_Menu_ColMin + index, show);
    const int visIndex = m_colMgr.setVisible(index, show);
    // A detached set changes only its rows and its menu check mark.
    if (m_attached && m_grid)
        updateGridColumn(visIndex, show);
}

void FTColumnHeaderBase::updateGridColumn(int visIndex, bool shown)
{
    if (shown) {
        // Counted before the insert, so noColumns(false) is raised only when the first column
        // appears.
        const int before = m_grid->GetNumberCols();
        m_grid->InsertCols(visIndex, 1, true);
        setColAttr(visIndex);
        m_widthMgr->sizeColumn(visIndex);
        if (before == 0)
            noColumns(false);
    } else {
        m_grid->DeleteCols(visIndex, 1, true);
        if (m_grid->GetNumberCols() == 0)
            noColumns(true);
    }
    columnsChanged();
}

void FTColumnHeaderBase::OnSort(wxCommandEvent& event)
{
    // The grid sets m_clickedCol before the menu pops up; a click outside the shown columns sorts
    // nothing.
    if (m_clickedCol < 0 || m_clickedCol >= m_colMgr.visCount())
        return;
    sort(m_colMgr.visCol(m_clickedCol)->code, event.GetId() == ID_Menu_SortAsc);
}

void FTColumnHeaderBase::OnAutosizing(wxCommandEvent& event)
{
    const bool on = event.IsChecked();
    // Default sizes are offered only while autosizing is off.
    m_menu->Enable(ID_Menu_SizeByDefault, !on);
    m_widthMgr->setAutosize(on);
}

void FTColumnHeaderBase::OnSizeByDefault(wxCommandEvent&)
{
    m_widthMgr->sizeByDefault();
}

void FTColumnHeaderBase::OnCustomize(wxCommandEvent&)
{
    customize();
}
