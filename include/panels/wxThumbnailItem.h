#pragma once

#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <vector>

class wxDC;
class wxThumbnailCtrl;

// State flags passed to the drawing operations of an item.
enum {
    TC_STATE_SELECTED = 1,
    TC_STATE_CTRL_FOCUSED = 4,
    TC_STATE_FOCUS_ITEM = 8,
};

// One item of a thumbnail control: it loads and draws its own image and
// supplies up to four lines of text; the control paints the cell around it.
class wxThumbnailItem : public wxObject {
public:
    explicit wxThumbnailItem(const wxString& lineBelow = wxString()) : m_lineBelow(lineBelow) {}

    // Draws the image into rect; the base has none.
    virtual bool Draw(wxDC& dc, wxThumbnailCtrl* ctrl, const wxRect& rect, int style) { return false; }
    // Paints the cell: background, outline, text lines and the focus mark.
    virtual bool drawCell(wxDC& dc, wxThumbnailCtrl* ctrl, const wxRect& rect, const wxRect& imageRect, int style,
                          int index);
    // Prepares the image; the base has none.
    virtual bool Load(wxThumbnailCtrl* ctrl, bool forceLoad) { return false; }

    wxString m_lineBelow;
    wxString m_lineAbove;
    wxString m_lineBelow2;
    wxString m_lineAbove2;

private:
    wxDECLARE_DYNAMIC_CLASS(wxThumbnailItem);
};

// The items of a control, owned: removing one deletes it.
class wxThumbnailItemArray {
public:
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    wxThumbnailItem* operator[](std::size_t i) const { return m_items[i].get(); }
    void Add(wxThumbnailItem* item) { m_items.emplace_back(item); }
    void Insert(wxThumbnailItem* item, std::size_t pos);
    void RemoveAt(std::size_t uiIndex);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<wxThumbnailItem>> m_items;
};
