#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/panel.h>

class TagPropertyGrid;
class wxSizer;

// The panel of a tag view: its ID3v1 grid and its ID3v2 grid, one shown. A
// view of mode 3 follows the tag mode; the others show the grid of their own.
class TagPropertiesWindow : public wxPanel {
public:
    TagPropertiesWindow(wxWindow* parent, TagMode mode);

    // Lays the two grids (children of this panel) out, showing the one of the
    // view's mode.
    void layout(TagPropertyGrid* v1pg, TagPropertyGrid* v2pg);
    // For a view of mode 3 only: the ID3v1 grid in the ID3v1 mode, else the
    // ID3v2 grid.
    void setMode(TagMode mode);

private:
    TagPropertyGrid* m_v1pg = nullptr;
    TagPropertyGrid* m_v2pg = nullptr;
    wxSizer* m_sizer = nullptr;
    TagMode m_mode;
};
