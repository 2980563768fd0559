#include "filetable/FTColumnHeader.h"

#include "core/TagModeHolder.h"

#include <wx/grid.h>
#include <wx/menu.h>

FTColumnHeaderBase::FTColumnHeaderBase(const wxString& name, const FTColHeaderStaticArray& columns)
    : m_name(name), m_colMgr(columns, name)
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
    m_widthMgr = new WidthManager(grid, m_colMgr, m_name);
    delete m_menu;
    m_menu = new wxMenu;
    m_menu->Append(6067, "Sort ascending");
    m_menu->Append(6068, "Sort descending");
}

void FTColumnHeaderBase::applyColumnAttrs()
{
    for (int v = 0; v < m_colMgr.visCount(); ++v)
        setColAttr(v);
}

void FTColumnHeaderBase::setColAttr(int v)
{
    const FTColumn col = m_colMgr.visCol(v);
    auto* attr = new wxGridCellAttr;
    attr->SetOverflow(false);
    attr->SetEditor(col.createEditor());
    if (col->readOnly) {
        attr->SetReadOnly(true);
        attr->SetTextColour(wxColour(127, 127, 127));
    }
    attr->SetAlignment(col->alignment, wxALIGN_BOTTOM);
    m_grid->SetColAttr(v, attr);
}

void FTColumnHeaderBase::fitSize()
{
    m_widthMgr->fitSize();
}

void FTColumnHeaderBase::setColumnVisible(int index, bool shown)
{
    const int had = m_grid->GetNumberCols();
    const int v = m_colMgr.setVisible(index, shown);
    if (shown) {
        m_grid->InsertCols(v, 1);
        setColAttr(v);
        m_widthMgr->sizeColumn(v);
        if (had == 0)
            noColumns(false);
    } else {
        m_grid->DeleteCols(v, 1);
        if (m_grid->GetNumberCols() == 0)
            noColumns(true);
    }
    columnsChanged();
}

FTColumnHeader::FTColumnHeader(wxWindow* parent) : m_parent(parent)
{
    m_v1 = new FTColumnHeaderBase("v1", ColumnSetV1());
    m_v2 = new FTColumnHeaderBase("v2", ColumnSetV2());
    setTagMode(TagModeHolder::Instance()->mode());
    m_modeConn = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode m) { setTagMode(m); });
    for (FTColumnHeaderBase* base : {m_v1, m_v2}) {
        m_conns.emplace_back(base->sort.connect([this](MP3FieldCode f, bool a) { sortRequest(f, a); }));
        m_conns.emplace_back(base->columnsChanged.connect([this] { columnsChanged(); }));
        m_conns.emplace_back(base->noColumns.connect([this](bool n) { noColumns(n); }));
    }
}

FTColumnHeader::~FTColumnHeader()
{
    m_modeConn.disconnect();
    m_conns.clear();
    delete m_v2;
    delete m_v1;
}

void FTColumnHeader::setTagMode(TagMode mode)
{
    m_current = mode == Id3v1Tag ? m_v1 : m_v2;
    m_v1->setAttached(mode == Id3v1Tag);
    m_v2->setAttached(mode != Id3v1Tag);
}

void FTColumnHeader::onColSize(wxGridSizeEvent& event)
{
    event.Skip();
}
