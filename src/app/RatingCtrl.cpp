#include "app/RatingCtrl.h"

#include "app/ResourceImages.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(UpdatedRatingCtrlEvent, wxNotifyEvent);
wxDEFINE_EVENT(EVT_UPDATED_RATING_CTRL, UpdatedRatingCtrlEvent);

UpdatedRatingCtrlEvent::UpdatedRatingCtrlEvent() : wxNotifyEvent(EVT_UPDATED_RATING_CTRL, 0) {}

UpdatedRatingCtrlEvent::UpdatedRatingCtrlEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}

wxIMPLEMENT_DYNAMIC_CLASS(RatingCtrl, wxControl);

wxBEGIN_EVENT_TABLE(RatingCtrl, wxControl)
    EVT_PAINT(RatingCtrl::OnPaint)
    EVT_MOUSE_EVENTS(RatingCtrl::OnMouse)
    EVT_KEY_DOWN(RatingCtrl::OnKeyDown)
    EVT_KILL_FOCUS(RatingCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

RatingCtrl::RatingCtrl()
{
    Init();
}

RatingCtrl::RatingCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos)
{
    Init();
    Create(parent, id, pos);
}

void RatingCtrl::Init()
{
    m_imgRating = LoadPngResource("rating_16.png");
    m_imgRatingBlank = LoadPngResource("ratingblank_16.png");
    m_rating = 0;
    wxASSERT(m_imgRating.IsOk());
    wxASSERT(m_imgRatingBlank.IsOk());
}

bool RatingCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos)
{
    // GTK 3 erases a window's background on its own unless told that every
    // pixel is painted here.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                           "control"))
        return false;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetInitialSize(GetBestSize());
    return true;
}

int RatingCtrl::StarsOf(unsigned rating)
{
    const int stars = int(rating / StarStep) + (rating % StarStep > 20 ? 1 : 0);
    // Only a rating above 255, which no tag holds, could give a sixth star.
    return stars > MaxStars ? MaxStars : stars;
}

unsigned RatingCtrl::ParseRating(const wxString& text)
{
    if (text.empty())
        return 0;
    unsigned long value = 0;
    for (wxUniChar ch : text) {
        if (ch < '0' || ch > '9')
            return 0;
        value = value * 10 + unsigned(ch.GetValue() - '0');
        if (value > 255)
            value = 256; // keeps a long number from overflowing
    }
    return value > 255 ? 255 : unsigned(value);
}

wxString RatingCtrl::getValueAsString() const
{
    return m_rating == 0 ? wxString() : wxString::Format("%d", int(m_rating));
}

void RatingCtrl::setValueFromString(const wxString& text)
{
    m_rating = static_cast<unsigned char>(ParseRating(text));
    // A control that kept showing the old stars would contradict its value.
    Refresh();
    sendUpdated();
}

void RatingCtrl::useStarImages(const wxBitmap& full, const wxBitmap& blank)
{
    m_imgRating = full;
    m_imgRatingBlank = blank;
    SetMinSize(wxDefaultSize);
    InvalidateBestSize();
    SetInitialSize(GetBestSize());
    Refresh();
}

wxSize RatingCtrl::DoGetBestSize() const
{
    if (!m_imgRating.IsOk())
        return wxSize(2, 0);
    return wxSize(MaxStars * m_imgRating.GetWidth() + 2, m_imgRating.GetHeight());
}

void RatingCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxRect client = GetClientRect();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxWHITE_BRUSH);
    // Only the top and left edges of this rectangle fall inside the window:
    // they draw the thin grey frame that sets the stars off from a grid cell.
    dc.DrawRectangle(client.x, client.y, client.width + 2, client.height + 2);
    if (!m_imgRating.IsOk() || !m_imgRatingBlank.IsOk())
        return;
    const int stars = StarsOf(m_rating);
    int x = client.x + 3;
    const int y = client.y + 1;
    for (int i = 0; i < stars; ++i, x += m_imgRating.GetWidth())
        dc.DrawBitmap(m_imgRating, x, y, true);
    for (int i = stars; i < MaxStars; ++i, x += m_imgRatingBlank.GetWidth())
        dc.DrawBitmap(m_imgRatingBlank, x, y, true);
}

void RatingCtrl::OnMouse(wxMouseEvent& event)
{
    // Focus and the other default handling still happen.
    event.Skip();
    // GTK reports the second of two quick presses as a double click: it is
    // a press on a star all the same.
    if (event.GetEventType() != wxEVT_LEFT_DOWN && event.GetEventType() != wxEVT_LEFT_DCLICK)
        return;
    const int width = m_imgRating.IsOk() ? m_imgRating.GetWidth() : 0;
    // Without a star there is nothing to press, and the width divides below.
    if (width <= 0)
        return;
    const int x = event.GetX() < 0 ? 0 : event.GetX();
    int stars = x / width + (x % width > 4 ? 1 : 0);
    if (stars > MaxStars)
        stars = MaxStars;
    m_rating = static_cast<unsigned char>(stars * StarStep);
    sendUpdated();
    Refresh();
}

void RatingCtrl::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        m_rating = static_cast<unsigned char>(m_rating > StarStep ? m_rating - StarStep : 0);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        m_rating = static_cast<unsigned char>(m_rating < 255 - StarStep ? m_rating + StarStep : 255);
        break;
    default:
        event.Skip();
        return;
    }
    Refresh();
    sendUpdated();
}

void RatingCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
}

void RatingCtrl::sendUpdated()
{
    UpdatedRatingCtrlEvent event(EVT_UPDATED_RATING_CTRL, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}
