/*
 * A scrolled window that lays thumbnail items out in a grid of equal cells, paints them, and turns
 * mouse clicks and navigation keys into selection changes and thumbnail events. The items, the
 * selected indices, the shift-range anchor and the focus index are shared state that insertion and
 * deletion shift to keep consistent. All geometry comes from the cell size, the gap and the client
 * width. Scrolling is vertical only, in steps of ScrollPixels. A freeze count holds back repaints
 * and scrollbar updates until the last Thaw().
 */
#include "panels/wxThumbnailCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(wxThumbnailCtrl, wxScrolledWindow);
wxIMPLEMENT_DYNAMIC_CLASS(wxThumbnailEvent, wxNotifyEvent);

wxDEFINE_EVENT(wxEVT_THUMB_SELECTED, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_DESELECTED, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_LEFT_CLICK, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_MIDDLE_CLICK, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_RIGHT_CLICK, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_LEFT_DCLICK, wxThumbnailEvent);
wxDEFINE_EVENT(wxEVT_THUMB_RETURN, wxThumbnailEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(wxThumbnailCtrl, wxScrolledWindow)
    EVT_PAINT(wxThumbnailCtrl::OnPaint)
    EVT_ERASE_BACKGROUND(wxThumbnailCtrl::OnEraseBackground)
    EVT_LEFT_DOWN(wxThumbnailCtrl::OnLeftClick)
    EVT_RIGHT_DOWN(wxThumbnailCtrl::OnRightClick)
    EVT_MIDDLE_DOWN(wxThumbnailCtrl::OnMiddleClick)
    EVT_LEFT_DCLICK(wxThumbnailCtrl::OnLeftDClick)
    EVT_CHAR(wxThumbnailCtrl::OnChar)
    EVT_SIZE(wxThumbnailCtrl::OnSize)
    EVT_SET_FOCUS(wxThumbnailCtrl::OnSetFocus)
    EVT_KILL_FOCUS(wxThumbnailCtrl::OnKillFocus)
    EVT_SET_CURSOR(wxThumbnailCtrl::OnSetCursor)
    EVT_MENU(wxID_SELECTALL, wxThumbnailCtrl::OnSelectAll)
    EVT_UPDATE_UI(wxID_SELECTALL, wxThumbnailCtrl::OnUpdateSelectAll)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The pixels in one vertical scroll unit. View-start values are multiplied by this to get pixel
// offsets.
const int ScrollPixels = 10;

// Removes the first occurrence only and ignores absent values. The selection never holds
// duplicates, because Select() checks before adding.
void removeValue(wxArrayInt& array, int value)
{
    const int at = array.Index(value);
    if (at != wxNOT_FOUND)
        array.RemoveAt(std::size_t(at));
}

} // namespace

// The window adds both scrollbars, a static border, full repaint on resize, and wxWANTS_CHARS so
// that arrow keys and Enter reach OnChar.
wxThumbnailCtrl::wxThumbnailCtrl(wxWindow* parent, long style)
    : wxScrolledWindow(parent, WindowId, wxDefaultPosition, wxDefaultSize,
                       style | wxVSCROLL | wxHSCROLL | wxBORDER_STATIC | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
                       "panel")
{
    if (!GetFont().IsOk())
        SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The control paints every pixel itself; GTK must not erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(wxDefaultSize);
    // Cell height depends on the font's text height, so it is computed only after the font is set.
    computeCellSize();
}

wxThumbnailCtrl::~wxThumbnailCtrl() = default;

// Cell width is the image width plus a margin on each side. Height adds room for label lines, and
// doubles that room when labels go above. Example: image 100x100, margin 3 and text height 14 give
// a 106x157 cell, or 106x208 with labels above.
void wxThumbnailCtrl::computeCellSize()
{
    int w = 0;
    GetTextExtent("X", &w, &m_textHeight);
    const int th = m_textHeight;
    m_cellSize.x = m_imageSize.x + 2 * m_margin;
    m_cellSize.y = (GetWindowStyle() & TC_LABELS_ABOVE) ? m_imageSize.y + 8 * m_margin + 6 * th
                                                        : m_imageSize.y + 5 * m_margin + 3 * th;
}

// Rescrolls and repaints only when there are items and the control is not frozen; a frozen control
// catches up in Thaw().
void wxThumbnailCtrl::setImageSize(const wxSize& size)
{
    m_imageSize = size;
    computeCellSize();
    if (GetCount() > 0 && !isFrozen()) {
        updateScrollbars();
        Refresh();
    }
}

// A call at count zero is ignored. Only the call that brings the count to zero updates the
// scrollbars and repaints.
void wxThumbnailCtrl::Thaw()
{
    if (m_freezeCount > 0 && --m_freezeCount == 0) {
        updateScrollbars();
        Refresh();
    }
}

// Every item change ends here, so a frozen control defers the whole rescroll and repaint.
void wxThumbnailCtrl::changed()
{
    if (isFrozen())
        return;
    updateScrollbars();
    Refresh();
}

// ---------------------------------------------------------------- items

int wxThumbnailCtrl::Append(wxThumbnailItem* item)
{
    m_items.Add(item);
    resetIndices();
    item->Load(this, false);
    changed();
    // The index of the new item is the old count.
    return GetCount() - 1;
}

int wxThumbnailCtrl::Insert(wxThumbnailItem* item, int pos)
{
    // pos is clamped into [0, count], so -5 inserts at the front and a value past the end appends.
    pos = std::clamp(pos, 0, GetCount());
    m_items.Insert(item, std::size_t(pos));
    resetIndices();
    // Selected indices at or past pos shift up so they keep naming the same items. Example:
    // selection {1,4} with an insert at 2 becomes {1,5}.
    for (int& i : m_selected)
        if (i >= pos)
            ++i;
    item->Load(this, false);
    changed();
    return pos;
}

void wxThumbnailCtrl::Clear()
{
    resetIndices();
    m_items.Clear();
    m_selected.Clear();
    changed();
}

void wxThumbnailCtrl::Delete(int n)
{
    // An out-of-range n is ignored.
    if (n < 0 || n >= GetCount())
        return;
    // Anchor, last picked and focus drop to -1 only when they name the deleted item. Indices above
    // n are not shifted.
    for (int* index : {&m_anchor, &m_lastPicked, &m_focusIndex})
        if (*index == n)
            *index = -1;
    removeValue(m_selected, n);
    m_items.RemoveAt(std::size_t(n));
    // Selected indices above n shift down by one. Example: selection {2,5,7} with 5 deleted
    // becomes {2,6}.
    for (int& i : m_selected)
        if (i > n)
            --i;
    changed();
}

wxThumbnailItem* wxThumbnailCtrl::GetItem(int n) const
{
    wxCHECK_MSG(n >= 0 && n < GetCount(), nullptr, "n < GetCount()");
    return m_items[std::size_t(n)];
}

// ---------------------------------------------------------------- geometry

int wxThumbnailCtrl::columns() const
{
    // At least one column, even when the client is narrower than one cell plus gap.
    return std::max(1, GetClientSize().x / (m_gap + m_cellSize.x));
}

// Places items in rows, left to right. Example: width 350, gap 5 and cell width 106 give 3
// columns, so item 7 is in row 2, column 1.
bool wxThumbnailCtrl::GetRowCol(int item, const wxSize& clientSize, int& row, int& col) const
{
    wxCHECK_MSG(item >= 0 && item < GetCount(), false, "item < GetCount()");
    const int perRow = std::max(1, clientSize.x / (m_gap + m_cellSize.x));
    row = item / perRow;
    col = item % perRow;
    return true;
}

// The rectangle has a gap before every column and row, in virtual coordinates. With transform, it
// is shifted into client coordinates by the scroll position.
bool wxThumbnailCtrl::GetItemRect(int n, wxRect& rect, bool transform) const
{
    wxCHECK_MSG(n >= 0 && n < GetCount(), false, "n < GetCount()");
    int row = 0, col = 0;
    GetRowCol(n, GetClientSize(), row, col);
    rect = wxRect(m_gap + col * (m_gap + m_cellSize.x), m_gap + row * (m_gap + m_cellSize.y), m_cellSize.x,
                  m_cellSize.y);
    if (transform) {
        int x = 0, y = 0;
        CalcScrolledPosition(rect.x, rect.y, &x, &y);
        rect.SetPosition(wxPoint(x, y));
    }
    return true;
}

// The image is centred in the cell and then raised by half a text line when labels are not above,
// leaving more room below.
bool wxThumbnailCtrl::GetItemRectImage(int n, wxRect& rect, bool transform) const
{
    wxCHECK_MSG(n >= 0 && n < GetCount(), false, "n < GetCount()");
    wxRect cell;
    GetItemRect(n, cell, transform);
    rect = wxRect(cell.x + (m_cellSize.x - m_imageSize.x) / 2, cell.y + (m_cellSize.y - m_imageSize.y) / 2,
                  m_imageSize.x, m_imageSize.y);
    if (!(GetWindowStyle() & TC_LABELS_ABOVE))
        rect.y -= m_textHeight / 2;
    return true;
}

// Turns the client point into a row using the vertical scroll offset and computes a candidate
// index. The cell's client rectangle then confirms the hit, so points in gaps or past the last
// item miss. n is written even on a miss.
bool wxThumbnailCtrl::HitTest(const wxPoint& pt, int& n) const
{
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    const int col = pt.x / (m_cellSize.x + m_gap);
    const int row = (pt.y + viewY * ScrollPixels) / (m_gap + m_cellSize.y);
    n = col + std::max(columns(), 1) * row;
    wxRect rect;
    return n >= 0 && n < GetCount() && GetItemRect(n, rect, true) && rect.Contains(pt);
}

// ---------------------------------------------------------------- scrolling

void wxThumbnailCtrl::updateScrollbars()
{
    // Scroll bars that come or go resize the client area, which comes back
    // here through OnSize.
    if (m_inScrollUpdate)
        return;
    // The range covers every row plus its gaps. The current position is kept, but capped at the
    // last position that still fills the client. Example: 10 rows of cell height 157 with gap 5
    // give 5 + 162*10 = 1625 pixels, or 162 units. An empty control gets no scrollbars.
    m_inScrollUpdate = true;
    if (GetCount() == 0) {
        SetScrollbars(0, 0, 0, 0, 0, 0);
    } else {
        int row = 0, col = 0;
        GetRowCol(GetCount() - 1, GetClientSize(), row, col);
        const int totalHeight = m_gap + (m_gap + m_cellSize.y) * (row + 1);
        int viewX = 0, viewY = 0;
        GetViewStart(&viewX, &viewY);
        const int maxPos = std::max(0, totalHeight - GetClientSize().y) / ScrollPixels;
        SetScrollbars(0, ScrollPixels, 0, totalHeight / ScrollPixels, 0, std::min(viewY, maxPos));
    }
    m_inScrollUpdate = false;
}

// cell is in virtual coordinates. With bottomFirst, a cell that reaches below the view is scrolled
// up to sit at the bottom edge. Otherwise, a cell below the view is handled that way only if it
// does not also start above the view. A cell that starts above the view is scrolled to the top
// edge.
void wxThumbnailCtrl::scrollCellIntoView(const wxRect& cell, bool bottomFirst)
{
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    const int top = viewY * ScrollPixels;
    const int height = GetClientSize().y;
    const bool below = cell.y + m_gap + m_cellSize.y > top + height;
    const bool above = cell.y < top;
    if (bottomFirst ? below : !above && below)
        Scroll(-1, (cell.y + m_gap + m_cellSize.y - height) / ScrollPixels);
    else if (above)
        Scroll(-1, cell.y / ScrollPixels);
}

void wxThumbnailCtrl::EnsureVisible(int n)
{
    wxRect cell;
    // Indices out of range do nothing.
    if (n >= 0 && n < GetCount() && GetItemRect(n, cell, false))
        scrollCellIntoView(cell, true);
}

void wxThumbnailCtrl::scrollToItem(int n, int keyCode)
{
    wxRect cell;
    if (n < 0 || n >= GetCount() || !GetItemRect(n, cell, false))
        return;
    // Forward keys align the target to the bottom edge first and backward keys to the top; any
    // other key leaves the view as it is.
    switch (keyCode) {
    case WXK_END:
    case WXK_RIGHT:
    case WXK_DOWN:
    case WXK_PAGEDOWN:
        scrollCellIntoView(cell, true);
        break;
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_PAGEUP:
        scrollCellIntoView(cell, false);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- painting

void wxThumbnailCtrl::PaintBackground(wxDC& dc)
{
    wxColour colour = GetBackgroundColour();
    if (!colour.IsOk())
        colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    int x = 0, y = 0;
    // Fills the whole client area plus two pixels past each edge. The corner is converted to
    // logical coordinates because the DC is prepared for scrolling.
    CalcUnscrolledPosition(-2, -2, &x, &y);
    const wxSize client = GetClientSize();
    dc.DrawRectangle(x, y, client.x + 4, client.y + 4);
}

void wxThumbnailCtrl::OnPaint(wxPaintEvent&)
{
    // The paint DC is made and prepared even when frozen, because a paint event must always create
    // one before returning.
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    if (isFrozen())
        return;
    PaintBackground(dc);
    const bool focused = HasFocus();
    const wxRegion& update = GetUpdateRegion();
    // Only cells that meet the update region are drawn. The state flags come from the selection
    // and from whether the control has keyboard focus.
    for (int i = 0; i < GetCount(); ++i) {
        wxRect cell;
        GetItemRect(i, cell, true);
        if (update.Contains(cell) == wxOutRegion)
            continue;
        int state = IsSelected(i) ? TC_STATE_SELECTED : 0;
        if (focused) {
            state |= TC_STATE_CTRL_FOCUSED;
            if (i == m_focusIndex)
                state |= TC_STATE_FOCUS_ITEM;
        }
        // Drawing uses logical rectangles because the DC is already scroll-prepared; the client
        // rectangle above serves only the region test.
        wxRect logical, image;
        GetItemRect(i, logical, false);
        GetItemRectImage(i, image, false);
        drawItemCell(i, dc, logical, image, state);
        drawItemImage(i, dc, image, state);
    }
}

// Both draw helpers hand off to the item and return false for an out-of-range index.
bool wxThumbnailCtrl::drawItemImage(int n, wxDC& dc, const wxRect& rect, int style)
{
    if (n < 0 || n >= GetCount())
        return false;
    return m_items[std::size_t(n)]->Draw(dc, this, rect, style);
}

bool wxThumbnailCtrl::drawItemCell(int n, wxDC& dc, const wxRect& rect, const wxRect& imageRect, int style)
{
    if (n < 0 || n >= GetCount())
        return false;
    return m_items[std::size_t(n)]->drawCell(dc, this, rect, imageRect, style, n);
}

// Repaints one cell. -1 and other out-of-range indices are ignored, so callers may pass a focus
// index that is unset.
void wxThumbnailCtrl::refreshItem(int n)
{
    wxRect rect;
    if (isFrozen() || n < 0 || n >= GetCount() || !GetItemRect(n, rect, true))
        return;
    RefreshRect(rect);
}

// ---------------------------------------------------------------- selection

void wxThumbnailCtrl::Select(int n, bool select)
{
    // Adds or removes n without duplicates, then moves anchor, last picked and focus all to n,
    // even when deselecting. Repaints n, and the old focus cell if it differs.
    wxCHECK_RET(n >= 0 && n < GetCount(), "n < GetCount()");
    const int previousFocus = m_focusIndex;
    if (select) {
        if (!IsSelected(n))
            m_selected.Add(n);
    } else {
        removeValue(m_selected, n);
    }
    m_anchor = m_lastPicked = m_focusIndex = n;
    refreshItem(n);
    if (previousFocus != n)
        refreshItem(previousFocus);
}

void wxThumbnailCtrl::SetFocusItem(int item)
{
    wxCHECK_RET(item >= 0 && item < GetCount(), "item < GetCount()");
    // Changes only the focus mark: the selection and the anchor stay as they are.
    const int previous = m_focusIndex;
    m_focusIndex = item;
    refreshItem(previous);
    refreshItem(item);
}

void wxThumbnailCtrl::SelectAll()
{
    // Freezing makes the per-item refreshes in Select() no-ops, so Thaw() repaints once. Focus
    // ends on the last item, and no selection events are sent.
    Freeze();
    for (int i = 0; i < GetCount(); ++i)
        Select(i, true);
    m_focusIndex = GetCount() > 0 ? GetCount() - 1 : -1;
    Thaw();
}

void wxThumbnailCtrl::clearSelection()
{
    m_selected.Clear();
    resetIndices();
    // The repaint is skipped when the control is empty or frozen.
    if (GetCount() > 0 && !isFrozen())
        Refresh();
}

// Ctrl toggles n. Shift selects the range from the anchor to n, replacing the old selection. A
// plain click selects only n. Ctrl and Shift count only with TC_MULTI_SELECT. The items to report
// are collected, and one selected or deselected event goes out for each after all state is set.
void wxThumbnailCtrl::applySelection(int n, int flags)
{
    const bool wasSelected = IsSelected(n);
    wxArrayInt changedItems;
    const bool multi = (GetWindowStyle() & TC_MULTI_SELECT) != 0;
    if (multi && (flags & TC_KEY_CTRL)) {
        Select(n, !wasSelected);
        changedItems.Add(n);
    } else if (multi && (flags & TC_KEY_SHIFT)) {
        // Example: with anchor 2, a Shift-click on 5 adds 2, 3 and 4 in the loop, and Select()
        // adds 5; a click on 0 walks 2, 1 and then selects 0. Old items outside the range are
        // repainted but not reported.
        const wxArrayInt old = m_selected;
        m_selected.Clear();
        int anchor = -1;
        if (m_anchor >= 0 && m_anchor < GetCount() && m_anchor != n) {
            anchor = m_anchor;
            const int step = n < anchor ? -1 : 1;
            for (int i = anchor; i != n; i += step) {
                if (!IsSelected(i)) {
                    m_selected.Add(i);
                    changedItems.Add(i);
                }
                refreshItem(i);
            }
        }
        for (int i : old)
            if (!IsSelected(i))
                refreshItem(i);
        Select(n, true);
        if (changedItems.Index(n) == wxNOT_FOUND)
            changedItems.Add(n);
        // Select() moved the anchor to n; it is put back so the next Shift-click extends from the
        // same start.
        if (anchor >= 0)
            m_anchor = anchor;
    } else {
        // Every previously selected item is reported. If n was among them, it is reported once, as
        // selected.
        for (int i : m_selected) {
            refreshItem(i);
            changedItems.Add(i);
        }
        m_selected.Clear();
        Select(n, true);
        if (changedItems.Index(n) == wxNOT_FOUND)
            changedItems.Add(n);
    }
    for (int i : changedItems)
        sendEvent(IsSelected(i) ? wxEVT_THUMB_SELECTED : wxEVT_THUMB_DESELECTED, i, 0);
}

void wxThumbnailCtrl::sendEvent(wxEventType type, int index, int flags)
{
    wxThumbnailEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetIndex(index);
    event.SetFlags(flags);
    // Handled synchronously, so handlers run before the caller goes on.
    GetEventHandler()->ProcessEvent(event);
}

int wxThumbnailCtrl::Modifiers(const wxKeyboardState& state)
{
    // The modifier keys become TC_KEY_* bits, shared by mouse and key events through
    // wxKeyboardState.
    return (state.ShiftDown() ? TC_KEY_SHIFT : 0) | (state.ControlDown() ? TC_KEY_CTRL : 0) |
           (state.AltDown() ? TC_KEY_ALT : 0);
}

// ---------------------------------------------------------------- mouse and keys

void wxThumbnailCtrl::OnLeftClick(wxMouseEvent& event)
{
    SetFocus();
    int n = -1;
    // A click outside every cell clears the selection and sends no event.
    if (!HitTest(event.GetPosition(), n)) {
        clearSelection();
        return;
    }
    const int flags = Modifiers(event);
    EnsureVisible(n);
    applySelection(n, flags);
    sendEvent(wxEVT_THUMB_LEFT_CLICK, n, flags);
}

void wxThumbnailCtrl::OnRightClick(wxMouseEvent& event)
{
    SetFocus();
    int n = -1;
    if (!HitTest(event.GetPosition(), n))
        return;
    // A right click moves focus to the clicked cell but leaves the selection unchanged.
    if (m_focusIndex != n)
        SetFocusItem(n);
    sendEvent(wxEVT_THUMB_RIGHT_CLICK, n, Modifiers(event));
}

void wxThumbnailCtrl::OnMiddleClick(wxMouseEvent& event)
{
    int n = -1;
    if (HitTest(event.GetPosition(), n))
        sendEvent(wxEVT_THUMB_MIDDLE_CLICK, n, Modifiers(event));
}

void wxThumbnailCtrl::OnLeftDClick(wxMouseEvent& event)
{
    int n = -1;
    if (HitTest(event.GetPosition(), n))
        sendEvent(wxEVT_THUMB_LEFT_DCLICK, n, Modifiers(event));
}

void wxThumbnailCtrl::OnChar(wxKeyEvent& event)
{
    const int flags = Modifiers(event);
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter reports no item index, only the modifiers.
        sendEvent(wxEVT_THUMB_RETURN, -1, flags);
        break;
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        moveFocus(event.GetKeyCode(), flags);
        break;
    default:
        // Keys not handled are skipped so other handlers can see them.
        event.Skip();
    }
}

bool wxThumbnailCtrl::moveFocus(int keyCode, int flags)
{
    const int count = GetCount();
    if (count == 0)
        return false;
    const int perRow = columns();
    const int rowsPerPage = std::max(1, GetClientSize().y / (m_gap + m_cellSize.y));
    // Movement starts from the focus item, or from the last picked one when focus is unset. When
    // neither is valid, the first item is selected instead.
    const int current = m_focusIndex >= 0 && m_focusIndex < count ? m_focusIndex : m_lastPicked;
    if (current < 0 || current >= count) {
        m_lastPicked = 0;
        applySelection(0, flags);
        EnsureVisible(0);
        return true;
    }
    int target = -1;
    // Arrow targets past either end do nothing, while page keys clamp to the ends. Example: 3
    // columns, 2 rows per page and current item 7 give Up 4, and PageDown the lesser of count-1
    // and 13.
    switch (keyCode) {
    case WXK_END:
        target = count - 1;
        break;
    case WXK_HOME:
        target = 0;
        break;
    case WXK_LEFT:
        target = current - 1;
        break;
    case WXK_UP:
        target = current - perRow;
        break;
    case WXK_RIGHT:
        target = current + 1;
        break;
    case WXK_DOWN:
        target = current + perRow;
        break;
    case WXK_PAGEUP:
        target = std::max(0, current - rowsPerPage * perRow);
        break;
    case WXK_PAGEDOWN:
        target = std::min(count - 1, current + rowsPerPage * perRow);
        break;
    default:
        return true;
    }
    if (target < 0 || target >= count)
        return true;
    applySelection(target, flags);
    scrollToItem(target, keyCode);
    return true;
}

void wxThumbnailCtrl::OnSize(wxSizeEvent& event)
{
    // The client width sets the column count and so the row count, so the scroll range is
    // recomputed. Skip() lets the base class handle the resize too.
    updateScrollbars();
    event.Skip();
}

void wxThumbnailCtrl::OnSetFocus(wxFocusEvent& event)
{
    // Repaints so the focus flags are drawn or removed. An empty control has nothing to redraw.
    if (GetCount() > 0)
        Refresh();
    event.Skip();
}

void wxThumbnailCtrl::OnKillFocus(wxFocusEvent& event)
{
    if (GetCount() > 0)
        Refresh();
    event.Skip();
}
