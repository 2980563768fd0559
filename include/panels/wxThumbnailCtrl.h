#pragma once

#include "panels/wxThumbnailEvent.h"
#include "panels/wxThumbnailItem.h"

#include <wx/dynarray.h>
#include <wx/scrolwin.h>

class wxDC;

// Style bits of the control (the low byte of its window style).
enum {
    TC_MULTI_SELECT = 0x10,
    TC_LABELS_BELOW = 0x20,
    TC_LABELS_ABOVE = 0x80,
};

// A scrolled window that lays items out as thumbnails in rows and columns,
// keeps their selection, and reports clicks, keys and selection changes as
// wxThumbnailEvents. The items draw their own images and supply their texts.
class wxThumbnailCtrl : public wxScrolledWindow {
public:
    static const int WindowId = 21503;

    wxThumbnailCtrl(wxWindow* parent, long style = TC_MULTI_SELECT | TC_LABELS_BELOW | TC_LABELS_ABOVE);
    ~wxThumbnailCtrl() override;

    virtual bool drawItemImage(int n, wxDC& dc, const wxRect& rect, int style);
    virtual bool drawItemCell(int n, wxDC& dc, const wxRect& rect, const wxRect& imageRect, int style);
    // The control takes the item; returns its index.
    virtual int Append(wxThumbnailItem* item);
    virtual int Insert(wxThumbnailItem* item, int pos);
    virtual void Clear();
    virtual void Delete(int n);
    virtual int GetCount() const { return int(m_items.size()); }
    // Keyboard movement of the focus and the selection; false without items.
    virtual bool moveFocus(int keyCode, int flags);

    wxThumbnailItem* GetItem(int n) const;
    // The cell of item n; transform: in window coordinates, else logical.
    bool GetItemRect(int n, wxRect& rect, bool transform = true) const;
    bool GetItemRectImage(int n, wxRect& rect, bool transform = true) const;
    bool GetRowCol(int item, const wxSize& clientSize, int& row, int& col) const;
    // The item under a point of the window; false for none.
    bool HitTest(const wxPoint& pt, int& n) const;

    // Adds n to the selection or removes it, without events.
    void Select(int n, bool select = true);
    void SetFocusItem(int item);
    void SelectAll();
    void clearSelection();
    int GetSelection() const { return m_selected.empty() ? -1 : m_selected[0]; }
    const wxArrayInt& GetSelections() const { return m_selected; }
    bool IsSelected(int n) const { return m_selected.Index(n) != wxNOT_FOUND; }
    int GetFocusItem() const { return m_focusIndex; }

    void setImageSize(const wxSize& size);
    const wxSize& GetImageSize() const { return m_imageSize; }
    const wxSize& GetCellSize() const { return m_cellSize; }
    void setGap(int gap) { m_gap = gap; }
    int GetGap() const { return m_gap; }
    int GetMargin() const { return m_margin; }
    int GetTextHeight() const { return m_textHeight; }

    // While frozen, changes neither lay out nor paint; the last Thaw sets up
    // the scroll bars and repaints.
    void Freeze() { ++m_freezeCount; }
    void Thaw();
    bool isFrozen() const { return m_freezeCount > 0; }

    void EnsureVisible(int n);
    void updateScrollbars();
    // Columns for the current client width, at least 1.
    int columns() const;

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnLeftClick(wxMouseEvent& event);
    void OnRightClick(wxMouseEvent& event);
    void OnMiddleClick(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetCursor(wxSetCursorEvent& event) { event.Skip(); }
    void OnSelectAll(wxCommandEvent& event) { SelectAll(); }
    void OnUpdateSelectAll(wxUpdateUIEvent& event) { event.Enable(GetCount() > 0); }

private:
    void computeCellSize();
    void PaintBackground(wxDC& dc);
    void applySelection(int n, int flags);
    void scrollToItem(int n, int keyCode);
    // Scrolls so that the cell [top, bottom) is in view; bottomFirst: the
    // test for a cell below the view comes first.
    void scrollCellIntoView(const wxRect& cell, bool bottomFirst);
    void refreshItem(int n);
    void resetIndices() { m_anchor = m_lastPicked = m_focusIndex = -1; }
    void changed(); // scroll bars and repaint, unless frozen
    void sendEvent(wxEventType type, int index, int flags);
    static int Modifiers(const wxKeyboardState& state);

    wxThumbnailItemArray m_items;
    wxArrayInt m_selected;
    wxSize m_cellSize{-1, -1};
    wxSize m_imageSize{80, 80};
    int m_gap = 3;
    int m_margin = 3;
    int m_textHeight = 0;
    int m_freezeCount = 0;
    int m_anchor = -1;
    int m_lastPicked = -1;
    int m_focusIndex = -1;
    bool m_inScrollUpdate = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxThumbnailCtrl);
    wxDECLARE_EVENT_TABLE();

    wxThumbnailCtrl() = default;
};
