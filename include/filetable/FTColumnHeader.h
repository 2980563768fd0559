#pragma once

#include "filetable/FTColumnHeaderBase.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <vector>

class ColumnsDialog;
class wxGridSizeEvent;
class wxWindow;

// The file table's column model as the rest of the table sees it: owns the
// bases of both column sets ("v1" for the ID3v1 mode, "v2" for the others),
// makes the one of the tag mode current, passes their signals on, records
// the widths the user drags, and owns the columns dialog in which the user
// picks the columns of both sets at once.
class FTColumnHeader {
public:
    explicit FTColumnHeader(wxWindow* parent);
    ~FTColumnHeader();
    FTColumnHeader(const FTColumnHeader&) = delete;
    FTColumnHeader& operator=(const FTColumnHeader&) = delete;

    FTColumnHeaderBase::SortSignal sortRequest;
    FTColumnHeaderBase::VoidSignal columnsChanged;
    FTColumnHeaderBase::BoolSignal noColumns;

    FTColumnHeaderBase* current() const { return m_current; }
    FTColumnHeaderBase* v1() const { return m_v1; }
    FTColumnHeaderBase* v2() const { return m_v2; }
    // Null until first needed.
    ColumnsDialog* dialog() const { return m_dialog; }

    void setTagMode(TagMode mode);
    // Creates the dialog when there is none, then shows it modally.
    void showColumnsDialog();
    void createColumnsDialog();
    // The user dragged a column border of the grid.
    void onColSize(wxGridSizeEvent& event);

private:
    wxWindow* m_parent;
    FTColumnHeaderBase* m_current = nullptr;
    FTColumnHeaderBase* m_v1 = nullptr;
    FTColumnHeaderBase* m_v2 = nullptr;
    ColumnsDialog* m_dialog = nullptr;

    std::vector<boost::signals2::scoped_connection> m_connections;
    std::vector<boost::signals2::scoped_connection> m_dialogConnections;
};
