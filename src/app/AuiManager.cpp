#include "app/AuiManager.h"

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

void AuiManager::fitSideDocks()
{
    wxAuiDockInfo* right = firstDock(wxAUI_DOCK_RIGHT);
    wxAuiDockInfo* left = firstDock(wxAUI_DOCK_LEFT);
    wxAuiDockInfo* centre = firstDock(wxAUI_DOCK_CENTER);
    wxWindow* managed = GetManagedWindow();
    if (!left || !right || !managed)
        return;
    const int limit = 9 * managed->GetClientSize().x / 10;
    const int sum = left->size + right->size;
    if (sum <= limit)
        return;
    // Both from the old sizes, so that the proportion between them is kept.
    const int leftSize = left->size * limit / sum;
    const int rightSize = right->size * limit / sum;
    left->size = leftSize;
    right->size = rightSize;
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
