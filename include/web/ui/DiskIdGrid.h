#pragma once

#include "web/ui/SimpleGrid.h"

#include <boost/signals2/signal.hpp>

class QueryResponse;

// "Found albums": the discs a service matched, one row each. Selecting a row
// other than the one announced last announces it through diskIdChanged. At
// each answer the columns fit the grid's width, the disc id's narrow (its
// whole text is the tooltip of its cell).
class DiskIdGrid : public SimpleGrid {
public:
    using DiskIdSignal = boost::signals2::signal<void(int row, wxString discId, wxString genre)>;

    DiskIdGrid(wxWindow* parent, const wxSize& size = wxDefaultSize, const wxString& name = "DiskIdGrid");

    // One row per match; with none, one row of the TOC's disc id and "No
    // match found". Row 0 counts as announced.
    void setResponse(const QueryResponse& response, const wxString& discId);

    // While set, selecting a row announces nothing.
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    int lastRow() const { return m_lastRow; }
    // The tooltip over a point of the grid window: the whole disc id over
    // its cell, else nothing.
    wxString toolTipAt(const wxPoint& point) const;

    DiskIdSignal diskIdChanged;

private:
    void onSelectCell(wxGridEvent& event);
    void onMotion(wxMouseEvent& event);

    bool m_busy = false;
    int m_lastRow = -1;
};
