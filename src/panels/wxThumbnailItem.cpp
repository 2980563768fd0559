/*
 * Draws the frame, label lines and focus mark of one thumbnail cell, and keeps the item array that
 * the thumbnail control indexes. The cell is filled in a selected or a plain colour. Labels below
 * are centred and labels above are left-aligned, each clipped to its own box in the band between
 * the cell edge and the image. Selected cells draw all labels in white.
 */
#include "panels/wxThumbnailItem.h"

#include "panels/wxThumbnailCtrl.h"

#include <wx/dc.h>
#include <wx/debug.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxThumbnailItem, wxObject);

namespace {

const wxColour CellFill(255, 255, 255);
const wxColour CellOutline(128, 128, 128);
const wxColour SelectedFill(193, 210, 237);
const wxColour SelectedOutline(49, 106, 197);
const wxColour CaptionColour(196, 30, 51);
const wxColour AboveColour(0, 0, 200);
const wxColour FocusColour(100, 80, 80);

// One line of text in box, clipped to it: centred, or left-aligned when it
// is wider than the box or centring is not asked for.
void drawLine(wxDC& dc, const wxString& text, const wxRect& box, const wxColour& colour, bool centre)
{
    // Empty text or a box with no area draws nothing; the boxes below can go to zero or negative
    // height in small cells.
    if (text.empty() || box.width <= 0 || box.height <= 0)
        return;
    dc.SetTextForeground(colour);
    wxDCClipper clip(dc, box);
    int x = box.x;
    if (centre) {
        const int w = dc.GetTextExtent(text).x;
        if (w < box.width)
            x += (box.width - w) / 2;
    }
    dc.DrawText(text, x, box.y);
}

} // namespace

bool wxThumbnailItem::drawCell(wxDC& dc, wxThumbnailCtrl* ctrl, const wxRect& rect, const wxRect& imageRect,
                               int style, int index)
{
    const bool selected = (style & TC_STATE_SELECTED) != 0;
    dc.SetPen(wxPen(selected ? SelectedOutline : CellOutline, 1));
    dc.SetBrush(wxBrush(selected ? SelectedFill : CellFill));
    dc.DrawRoundedRectangle(rect, 3);

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(ctrl->GetFont());
    const long ctrlStyle = ctrl->GetWindowStyle();
    const int margin = ctrl->GetMargin();
    const int th = ctrl->GetTextHeight();
    // d is the band above and below the centred image. Example: a cell 157 high with a 100-high
    // image gives d = 28. With margin 3 and text height 14, the first label box is 22 high and the
    // second is 5.
    const int d = (rect.height - imageRect.height) / 2;
    const int x = rect.x + margin;
    const int w = rect.width - 2 * margin;
    const wxColour white = *wxWHITE;
    if (ctrlStyle & TC_LABELS_BELOW) {
        // The labels below start d above the cell's bottom edge; the second line sits one text
        // height plus a margin lower.
        const int y = rect.y + rect.height - d;
        drawLine(dc, m_lineBelow, wxRect(x, y + margin, w, d - 2 * margin), selected ? white : CaptionColour, true);
        drawLine(dc, m_lineBelow2, wxRect(x, y + 2 * margin + th, w, d - 3 * margin - th),
                 selected ? white : *wxBLACK, true);
    }
    if (ctrlStyle & TC_LABELS_ABOVE) {
        drawLine(dc, m_lineAbove, wxRect(x, rect.y + margin, w, d - 2 * margin), selected ? white : AboveColour,
                 false);
        drawLine(dc, m_lineAbove2, wxRect(x, rect.y + 2 * margin + th, w, d - 3 * margin - th),
                 selected ? white : AboveColour, false);
    }
    // A dotted rectangle one pixel outside the image marks the focus item.
    if (style & TC_STATE_FOCUS_ITEM) {
        dc.SetPen(wxPen(FocusColour, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxRect focus(imageRect);
        focus.Inflate(1);
        dc.DrawRectangle(focus);
    }
    return true;
}

void wxThumbnailItemArray::Insert(wxThumbnailItem* item, std::size_t pos)
{
    // Positions past the end append instead of failing.
    m_items.emplace(m_items.begin() + std::ptrdiff_t(std::min(pos, m_items.size())), item);
}

void wxThumbnailItemArray::RemoveAt(std::size_t uiIndex)
{
    // An out-of-range index fails the check and returns without changing anything.
    wxCHECK_RET(uiIndex < size(), "bad index in wxThumbnailItemArray::RemoveAt()");
    m_items.erase(m_items.begin() + std::ptrdiff_t(uiIndex));
}
