#pragma once

#include <wx/aui/framemanager.h>

#include <vector>

// The docking manager of the main window.
class AuiManager : public wxAuiManager {
public:
    explicit AuiManager(wxWindow* managed = nullptr, unsigned int flags = wxAUI_MGR_DEFAULT);

    // The width the pane in the centre keeps when more than one dock is on
    // a side: the file table's first column and the start of the next.
    static constexpr int MinCentreWidth = 160;
    // And in a wider window its share of the width then: a third, the
    // file table's first three or four columns. The side docks give way for
    // it down to their narrowest widths.
    static constexpr int CentreShareDivisor = 3;
    // The width a side dock keeps when its panes ask for none: the start of
    // a tag pane's names and its first tool buttons.
    static constexpr int MinDockWidth = 80;

    // Keeps the left and right docks together at no more than 9/10 of the
    // managed window's client width, shrinking all of them in proportion, so
    // that the file table in the centre never disappears when the window
    // narrows. With more than one dock on a side they also leave the centre
    // a third of the width, at least MinCentreWidth pixels, as far as their
    // narrowest widths allow.
    void fitSideDocks();

    // The client width the managed window needs so that every left and
    // right dock keeps its narrowest width, with its sash, beside the centre:
    // narrower, the framework lays them over each other and over the centre.
    // With more than one dock on a side the centre's MinCentreWidth counts
    // too.
    int sideDocksMinWidth() const;

    // The size of the first dock on a side (wxAUI_DOCK_LEFT, ...); -1 when
    // there is none.
    int dockSize(int direction) const;

private:
    wxAuiDockInfo* firstDock(int direction);
    // A size of the dock art (wxAUI_DOCKART_SASH_SIZE, ...); 0 without one.
    int artMetric(int id) const;
    // What the side docks may take together in a client area of the width,
    // with the number of docks on the left and on the right.
    int sideDocksLimit(int width, int left, int right) const;
    // The width a dock is never shrunk below: MinDockWidth at least.
    int narrowestDock(const wxAuiDockInfo& dock) const;
    // The left and right docks, with how many of them are on the left.
    std::vector<wxAuiDockInfo*> sideDocks(int* left);
    // Shrinks the docks in proportion until together they take no more than
    // the limit, none below its narrowest width.
    void shrinkDocks(const std::vector<wxAuiDockInfo*>& docks, int limit) const;
};
