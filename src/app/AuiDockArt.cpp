/*
 * Draws the AUI pane captions and close buttons with the program's own PNG icons. The constructor
 * loads them. DrawCaption paints the background, picks an icon from the caption text, and cuts the
 * text with "..." so it ends before the pane's buttons. DrawPaneButton draws the close button from
 * the lit and unlit bitmaps, and hands every other button, or a close button whose bitmaps failed
 * to load, to the default art.
 */
#include "app/AuiDockArt.h"

#include "app/ResourceImages.h"

#include <wx/dc.h>

AuiDockArt::AuiDockArt()
    : m_folderIcon(LoadPngResource("dirtree_16.png"))
    , m_processorIcon(LoadPngResource("processor_16.png"))
    , m_promptIcon(LoadPngResource("help_16.png"))
    , m_tagIcon(LoadPngResource("tag_16.png"))
    , m_activeClose(LoadPngResource("close_16.png"))
    , m_inactiveClose(LoadPngResource("closeinactive_16.png"))
{
    // Each close bitmap replaces the base class's only when it loaded; otherwise the default one
    // stays.
    if (m_activeClose.IsOk())
        m_activeCloseBitmap = m_activeClose;
    if (m_inactiveClose.IsOk())
        m_inactiveCloseBitmap = m_inactiveClose;
}

AuiDockArt::~AuiDockArt() = default;

const wxBitmap& AuiDockArt::captionIcon(const wxString& caption) const
{
    // An empty bitmap returned by reference; it fails IsOk, so DrawCaption draws no icon.
    static const wxBitmap none;
    if (caption == "Folders")
        return m_folderIcon;
    if (caption == "Processor")
        return m_processorIcon;
    if (caption == "Patterns prompt")
        return m_promptIcon;
    // Any caption starting with "Tag", such as "Tags", gets the tag icon.
    if (caption.StartsWith("Tag"))
        return m_tagIcon;
    return none;
}

wxString AuiDockArt::ShortenText(wxDC& dc, const wxString& text, int width)
{
    if (dc.GetTextExtent(text).x <= width)
        return text;
    size_t length = text.length();
    // Drops one character at a time, measuring each try; when nothing fits, only "..." is
    // returned.
    while (length > 0 && dc.GetTextExtent(text.Left(length) + "...").x > width)
        --length;
    return text.Left(length) + "...";
}

void AuiDockArt::DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                             wxAuiPaneInfo& pane)
{
    const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetFont(m_captionFont);
    DrawCaptionBackground(dc, rect, active);
    dc.SetTextForeground(active ? m_activeCaptionTextColour : m_inactiveCaptionTextColour);

    // A sample with tall and descending letters gives the line height used to centre the text.
    const int h = dc.GetTextExtent("ABCDEFHXfgkj").y;
    const int buttonSize = window ? window->FromDIP(m_buttonSize) : m_buttonSize;
    // For example, a 200-pixel caption with close and pin buttons 14 wide clips at 200-5-28=167,
    // and the text is cut to fit 153.
    wxRect clip = rect;
    clip.width -= 5;
    if (pane.HasCloseButton())
        clip.width -= buttonSize;
    if (pane.HasPinButton())
        clip.width -= buttonSize;
    if (pane.HasMaximizeButton())
        clip.width -= buttonSize;
    const wxString shown = ShortenText(dc, text, clip.width - 14);

    wxDCClipper clipper(dc, clip);
    const int y = rect.y + rect.height / 2 - h / 2 - 1;
    const wxBitmap& icon = captionIcon(text);
    if (icon.IsOk())
        dc.DrawBitmap(icon, rect.x + 3, y, true);
    dc.DrawText(shown, rect.x + TextIndent, y);
}

void AuiDockArt::DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                                wxAuiPaneInfo& pane)
{
    if (button != wxAUI_BUTTON_CLOSE || !m_activeClose.IsOk() || !m_inactiveClose.IsOk()) {
        wxAuiDefaultDockArt::DrawPaneButton(dc, window, button, buttonState, rect, pane);
        return;
    }
    // Hover and pressed both light the button; pressed also shifts it one pixel right and down.
    const bool lit = buttonState == wxAUI_BUTTON_STATE_HOVER || buttonState == wxAUI_BUTTON_STATE_PRESSED;
    const wxBitmap& bitmap = lit ? m_activeClose : m_inactiveClose;
    int x = rect.x;
    int y = rect.y + rect.height / 2 - bitmap.GetHeight() / 2;
    if (buttonState == wxAUI_BUTTON_STATE_PRESSED) {
        ++x;
        ++y;
    }
    if (lit) {
        const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
        const wxColour caption = active ? m_activeCaptionColour : m_inactiveCaptionColour;
        // As the framework's own buttons step their colours: 120 lightens, 70 darkens.
        dc.SetBrush(wxBrush(caption.ChangeLightness(120)));
        dc.SetPen(wxPen(caption.ChangeLightness(70)));
        // A 15-pixel square behind the bitmap.
        dc.DrawRectangle(x, y, 15, 15);
    }
    dc.DrawBitmap(bitmap, x, y, true);
}
