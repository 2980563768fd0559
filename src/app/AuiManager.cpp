#include "app/AuiManager.h"

#include <wx/aui/dockart.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

AuiManager::AuiManager(wxWindow* managed, unsigned int flags)
    : wxAuiManager(managed, flags)
{
}

wxAuiDockInfo* AuiManager::firstDock(int direction)
{
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
        if (m_docks[i].dock_direction == direction)
            return &m_docks[i];
    return nullptr;
}

int AuiManager::dockSize(int direction) const
{
    wxAuiDockInfo* dock = const_cast<AuiManager*>(this)->firstDock(direction);
    return dock ? dock->size : -1;
}

int AuiManager::artMetric(int id) const
{
    wxAuiDockArt* art = const_cast<AuiManager*>(this)->GetArtProvider();
    return art ? art->GetMetric(id) : 0;
}

int AuiManager::sideDocksLimit(int width, int left, int right) const
{
    const int limit = 9 * width / 10;
    if (left <= 1 && right <= 1)
        return limit;
    // Each side dock brings a sash, and the centre pane its border on both
    // sides: without them the table would still end up narrower than its
    // share.
    const int sash = artMetric(wxAUI_DOCKART_SASH_SIZE);
    const int border = artMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    const int centre = std::max(MinCentreWidth, width / CentreShareDivisor);
    const int reserve = centre + (left + right) * sash + 2 * border;
    return std::max(0, std::min(limit, width - reserve));
}

int AuiManager::narrowestDock(const wxAuiDockInfo& dock) const
{
    // A pane given a minimum width of its own is also kept as wide as the
    // controls of its window need: narrower, GTK squeezes them below their
    // natural size and complains.
    const int borders = 2 * artMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    int narrowest = std::max(dock.min_size, MinDockWidth);
    for (size_t i = 0; i < dock.panes.GetCount(); ++i) {
        const wxAuiPaneInfo* pane = dock.panes[i];
        if (pane->min_size.x > 0 && pane->window && pane->window->GetSizer())
            narrowest = std::max(narrowest, pane->window->GetSizer()->CalcMin().x + borders);
    }
    return narrowest;
}

void AuiManager::shrinkDocks(const std::vector<wxAuiDockInfo*>& docks, int limit) const
{
    // In proportion to their old sizes, but none below its narrowest: a dock
    // whose share would pass it keeps its narrowest width, and the others
    // share what is left.
    std::vector<int> minimum;
    for (const wxAuiDockInfo* dock : docks)
        minimum.push_back(narrowestDock(*dock));
    std::vector<bool> atMinimum(docks.size(), false);
    int room = limit, shrinking = 0;
    for (bool pinned = true; pinned;) {
        pinned = false;
        room = limit;
        shrinking = 0;
        for (size_t i = 0; i < docks.size(); ++i) {
            if (atMinimum[i])
                room -= minimum[i];
            else
                shrinking += docks[i]->size;
        }
        for (size_t i = 0; i < docks.size(); ++i)
            if (!atMinimum[i] && (room <= 0 || shrinking <= 0 || docks[i]->size * room / shrinking < minimum[i]))
                atMinimum[i] = pinned = true;
    }
    for (size_t i = 0; i < docks.size(); ++i)
        docks[i]->size = atMinimum[i] ? minimum[i] : docks[i]->size * room / shrinking;
}

std::vector<wxAuiDockInfo*> AuiManager::sideDocks(int* left)
{
    // Every dock on the left and the right counts: each layer and row of
    // panes is a dock of its own, and together they take the centre's width.
    std::vector<wxAuiDockInfo*> sides;
    *left = 0;
    for (size_t i = 0; i < m_docks.GetCount(); ++i) {
        const int direction = m_docks[i].dock_direction;
        if (direction == wxAUI_DOCK_LEFT || direction == wxAUI_DOCK_RIGHT) {
            sides.push_back(&m_docks[i]);
            if (direction == wxAUI_DOCK_LEFT)
                ++*left;
        }
    }
    return sides;
}

int AuiManager::sideDocksMinWidth() const
{
    int left = 0;
    const std::vector<wxAuiDockInfo*> sides = const_cast<AuiManager*>(this)->sideDocks(&left);
    const int right = int(sides.size()) - left;
    const int sash = artMetric(wxAUI_DOCKART_SASH_SIZE);
    const int border = artMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    // The centre's share as fitSideDocks leaves it.
    int width = (left > 1 || right > 1 ? MinCentreWidth : 0) + 2 * border;
    for (const wxAuiDockInfo* dock : sides)
        width += narrowestDock(*dock) + sash;
    return width;
}

void AuiManager::fitSideDocks()
{
    int left = 0;
    const std::vector<wxAuiDockInfo*> sides = sideDocks(&left);
    const int right = int(sides.size()) - left;
    wxAuiDockInfo* centre = firstDock(wxAUI_DOCK_CENTER);
    wxWindow* managed = GetManagedWindow();
    // A single side dock is left as the user made it.
    if (sides.size() < 2 || !managed)
        return;
    const int limit = sideDocksLimit(managed->GetClientSize().x, left, right);
    int sum = 0;
    for (const wxAuiDockInfo* dock : sides)
        sum += dock->size;
    if (sum <= limit || sum <= 0)
        return;
    if (sides.size() == 2 && left == 1) {
        // Both from the old sizes, so that the proportion between them is
        // kept.
        for (wxAuiDockInfo* dock : sides)
            dock->size = dock->size * limit / sum;
    } else {
        shrinkDocks(sides, limit);
    }
    if (centre && !centre->panes.IsEmpty() && centre->panes[0]->window) {
        // The centre grows into the freed width; without the refreshes its
        // old picture stays behind the docks until the next paint.
        wxWindow* window = centre->panes[0]->window;
        window->Refresh(true);
        Update();
        window->Refresh(true);
    } else {
        Update();
    }
}
