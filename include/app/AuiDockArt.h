#pragma once

#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>
#include <wx/bitmap.h>

// Pane captions with a small picture of what the pane holds, and close buttons
// drawn from the program's own pictures.
class AuiDockArt : public wxAuiDefaultDockArt {
public:
    AuiDockArt();
    ~AuiDockArt() override;

    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;
    void DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                        wxAuiPaneInfo& pane) override;

    // Where a caption's text starts, from the caption's left edge.
    static constexpr int TextIndent = 21;
    // The picture of a caption; invalid for captions that have none.
    const wxBitmap& captionIcon(const wxString& caption) const;
    // The caption cut, with "...", to what fits into width pixels.
    static wxString ShortenText(wxDC& dc, const wxString& text, int width);

private:
    wxBitmap m_folderIcon;
    wxBitmap m_processorIcon;
    wxBitmap m_promptIcon;
    wxBitmap m_tagIcon;
    wxBitmap m_activeClose;
    wxBitmap m_inactiveClose;
};
