/*
 * Owns the column sets of both tag modes and keeps the one matching the current mode attached,
 * switching when TagModeHolder signals a new mode. The customize, sort, column-change and
 * no-column signals of either set pass on through this object's own signals. A single columns
 * dialog, made on first use, is kept in step with both sets' header menus.
 */
#include "filetable/FTColumnHeader.h"

#include "app/ColumnsDialog.h"
#include "core/TagModeHolder.h"

#include <wx/grid.h>

FTColumnHeader::FTColumnHeader(wxWindow* parent)
    : m_parent(parent)
{
    m_v1 = new FTColumnHeaderBase("v1", ColumnSetV1());
    m_v2 = new FTColumnHeaderBase("v2", ColumnSetV2());
    // Runs before the mode connection exists, so the sets start attached to the mode current now.
    setTagMode(TagModeHolder::Instance()->mode());

    m_connections.emplace_back(
        TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { setTagMode(mode); }));
    for (FTColumnHeaderBase* base : {m_v1, m_v2}) {
        m_connections.emplace_back(base->customize.connect([this] { showColumnsDialog(); }));
        m_connections.emplace_back(base->sort.connect([this](MP3FieldCode code, bool ascending) {
            sortRequest(code, ascending);
        }));
        m_connections.emplace_back(base->columnsChanged.connect([this] { columnsChanged(); }));
        m_connections.emplace_back(base->noColumns.connect([this](bool none) { noColumns(none); }));
    }
}

FTColumnHeader::~FTColumnHeader()
{
    // The connections are cleared before the dialog and the sets they point into are destroyed.
    m_connections.clear();
    m_dialogConnections.clear();
    if (m_dialog)
        m_dialog->Destroy();
    delete m_v2;
    delete m_v1;
}

void FTColumnHeader::setTagMode(TagMode mode)
{
    const bool v1 = mode == Id3v1Tag;
    // Only the attached set touches the grid in showColumn; the detached set still changes its own
    // rows and menu.
    m_current = v1 ? m_v1 : m_v2;
    m_v1->setAttached(v1);
    m_v2->setAttached(!v1);
    if (m_dialog)
        m_dialog->setMode(mode);
}

void FTColumnHeader::showColumnsDialog()
{
    if (!m_dialog)
        createColumnsDialog();
    // The dialog is reused across openings; only createColumnsDialog replaces it.
    m_dialog->ShowModal();
}

void FTColumnHeader::createColumnsDialog()
{
    // Built from both sets' column lists in the mode current now, before any old dialog is
    // removed.
    ColumnsDialog* dialog =
        new ColumnsDialog(m_parent, TagModeHolder::Instance()->mode(), m_v2->colMgr().columns(), m_v1->colMgr().columns());
    // The old dialog's slots hold its raw pointer, so they are dropped before it is destroyed.
    m_dialogConnections.clear();
    if (m_dialog)
        m_dialog->Destroy();
    m_dialog = dialog;

    // Keeps the dialog's lists and the header menus of both sets in step.
    m_dialogConnections.emplace_back(m_v1->columnShown.connect([dialog](wxString caption, bool shown) {
        dialog->onColumnShown(caption, shown, Id3v1Tag);
    }));
    m_dialogConnections.emplace_back(m_v2->columnShown.connect([dialog](wxString caption, bool shown) {
        dialog->onColumnShown(caption, shown, Id3v2Tag);
    }));
    m_dialogConnections.emplace_back(dialog->columnShownV1.connect([this](wxString caption, bool shown) {
        m_v1->showColumn(caption, shown);
    }));
    m_dialogConnections.emplace_back(dialog->columnShownV2.connect([this](wxString caption, bool shown) {
        m_v2->showColumn(caption, shown);
    }));
}

void FTColumnHeader::onColSize(wxGridSizeEvent& event)
{
    // Only a resize of a shown column in the current set is recorded. Skip lets the grid finish
    // its own handling.
    const int v = event.GetRowOrCol();
    ColumnsManager& columns = m_current->colMgr();
    if (v >= 0 && v < columns.visCount() && m_current->grid())
        columns.visCol(v)->width = m_current->grid()->GetColSize(v);
    event.Skip();
}
