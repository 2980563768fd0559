/*
 * Keeps the sort field and direction in step with the row order in FTRowHeader, the sort mark on
 * the grid, and a popup menu of sort choices. sort reorders the rows, marks the column, refreshes
 * the grid and rechecks the menu. When the tag mode or the visible columns change, the mark is
 * redrawn and the menu rebuilt whole, because its column items follow the visible columns. The
 * tag-mode connection is held for the object's life and dropped in the destructor.
 */
#include "filetable/FTGridSortController.h"

#include "core/TagModeHolder.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FTGridMenus.h"
#include "filetable/FTRowHeader.h"

#include <wx/menu.h>

FTGridSortController::FTGridSortController(FTRowHeader* rowHdr, FTColumnHeader* colHdr, FTGrid* grid)
    : m_rowHdr(rowHdr), m_colHdr(colHdr), m_grid(grid), m_field(MP3FieldCode::None), m_ascending(true),
      m_menu(new wxMenu)
{
    buildMenu();
    m_onModeChanged =
        TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
}

FTGridSortController::~FTGridSortController()
{
    m_onModeChanged.disconnect();
}

void FTGridSortController::sort(MP3FieldCode field, bool ascending)
{
    // Repeating the current sort, or sorting an empty table, returns at once without even
    // rechecking the menu.
    if ((field == m_field && ascending == m_ascending) || m_grid->GetNumberRows() == 0)
        return;
    // A field with no visible column changes nothing in the state, but the menu is still rechecked
    // below.
    const int col = m_colHdr->current()->colMgr().visIndexOf(field);
    if (col != -1) {
        m_field = field;
        m_ascending = ascending;
        // What was typed belongs to the row it was typed in.
        m_grid->endEdit();
        // Mark, rows and repaint follow the new state in this order, so the view never shows a
        // stale order with the new mark.
        m_grid->SetSortingColumn(col, ascending);
        m_rowHdr->sort(field, ascending);
        m_grid->ForceRefresh();
        // The cursor stays on its row number: the file there is another now.
        m_grid->updateCurrentFile();
    }
    updateMenu();
}

void FTGridSortController::sortByColumn(int visIndex)
{
    const MP3FieldCode field = m_colHdr->current()->colMgr().visCol(visIndex)->code;
    // Clicking the sorted column flips its direction; any other column starts ascending.
    sort(field, field == m_field ? !m_ascending : true);
}

void FTGridSortController::reset()
{
    m_field = MP3FieldCode::None;
    m_ascending = true;
    m_grid->UnsetSortingColumn();
    updateMenu();
}

void FTGridSortController::markColumn()
{
    const int col = m_colHdr->current()->colMgr().visIndexOf(m_field);
    // The sorted field may have lost its column after a mode or column change. Then the mark goes,
    // while m_field still remembers the field.
    if (col == -1 || m_field == MP3FieldCode::None)
        m_grid->UnsetSortingColumn();
    else
        m_grid->SetSortingColumn(col, m_ascending);
}

void FTGridSortController::onTagModeChanged(TagMode)
{
    markColumn();
    buildMenu();
}

void FTGridSortController::onColumnsChanged()
{
    markColumn();
    buildMenu();
}

void FTGridSortController::buildMenu()
{
    wxMenuItem* asc = m_menu->FindItem(ID_Menu_SortAsc);
    // The enabled state survives a rebuild: it is read off the old Ascending item. On the first
    // build there is no item yet, so everything is enabled.
    const bool enabled = !asc || asc->IsEnabled();
    clearMenu();
    m_menu->AppendCheckItem(ID_Menu_SortAsc, "Ascending")->Check(m_ascending);
    m_menu->AppendCheckItem(ID_Menu_SortDesc, "Descending")->Check(!m_ascending);
    m_menu->AppendSeparator();
    m_menu->Enable(ID_Menu_SortAsc, enabled);
    m_menu->Enable(ID_Menu_SortDesc, enabled);
    ColumnsManager& mgr = m_colHdr->current()->colMgr();
    // Column items take consecutive ids from ID_Menu_ColMin; columns past ID_Menu_ColMax get no
    // item.
    for (int v = 0; v < mgr.visCount() && ID_Menu_ColMin + v <= ID_Menu_ColMax; ++v) {
        wxMenuItem* item = m_menu->AppendCheckItem(ID_Menu_ColMin + v, mgr.visCol(v).title());
        item->Check(mgr.visCol(v)->code == m_field);
        item->Enable(enabled);
    }
}

void FTGridSortController::updateMenu()
{
    ColumnsManager& mgr = m_colHdr->current()->colMgr();
    for (wxMenuItem* item : m_menu->GetMenuItems()) {
        // Only items whose id maps to a visible column index are rechecked.
        const int v = item->GetId() - ID_Menu_ColMin;
        if (v >= 0 && v < mgr.visCount())
            item->Check(mgr.visCol(v)->code == m_field);
    }
    m_menu->Check(ID_Menu_SortAsc, m_ascending);
    m_menu->Check(ID_Menu_SortDesc, !m_ascending);
}

void FTGridSortController::clearMenu()
{
    // Items are removed from position 0 until none are left.
    while (m_menu->GetMenuItemCount() > 0)
        m_menu->Destroy(m_menu->FindItemByPosition(0));
}

void FTGridSortController::onSortEvent(wxCommandEvent& evt)
{
    if (evt.GetId() == ID_Menu_SortAsc) {
        sort(m_field, true);
        return;
    }
    if (evt.GetId() == ID_Menu_SortDesc) {
        sort(m_field, false);
        return;
    }
    // Any id other than the two direction items must be a column item.
    wxCHECK_RET(evt.GetId() >= ID_Menu_ColMin && evt.GetId() <= ID_Menu_ColMax,
                "evt.GetId() >= ID_Menu_ColMin && evt.GetId() <= ID_Menu_ColMax");
    const int v = evt.GetId() - ID_Menu_ColMin;
    ColumnsManager& mgr = m_colHdr->current()->colMgr();
    if (v < mgr.visCount())
        sort(mgr.visCol(v)->code, m_ascending);
}
