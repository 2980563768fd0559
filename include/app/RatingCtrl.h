#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

// Sent by RatingCtrl on every change of its rating, whether the user made it or
// RatingCtrl::setValueFromString did. A command event: it travels up to the
// parent windows when the control does not handle it.
class UpdatedRatingCtrlEvent : public wxNotifyEvent {
public:
    UpdatedRatingCtrlEvent();
    UpdatedRatingCtrlEvent(wxEventType type, int id);

    wxEvent* Clone() const override { return new UpdatedRatingCtrlEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(UpdatedRatingCtrlEvent);
};

wxDECLARE_EVENT(EVT_UPDATED_RATING_CTRL, UpdatedRatingCtrlEvent);

// A popularimeter rating (0-255) shown and edited as five stars. A press on a
// star, or the Left and Right arrows, move the rating in steps of 51.
class RatingCtrl : public wxControl {
public:
    static const int MaxStars = 5;
    static const int StarStep = 51;

    RatingCtrl();
    RatingCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition);

    // The rating in decimal; "" for 0, so that an unrated file keeps an empty
    // field.
    wxString getValueAsString() const;
    // A text that is not a number gives 0, a number above 255 gives 255.
    void setValueFromString(const wxString& text);

    // The stars that a rating shows: 0-20 none, 21-71 one, ..., 225-255 five.
    // The table's renderer and the panels draw ratings by the same rule.
    static int StarsOf(unsigned rating);
    // A rating text as the control reads it: an unsigned decimal number,
    // clamped to 255; anything else is 0.
    static unsigned ParseRating(const wxString& text);

protected:
    wxSize DoGetBestSize() const override;
    // Replaces the star images loaded at construction (a missing image is
    // wxNullBitmap).
    void useStarImages(const wxBitmap& full, const wxBitmap& blank);

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void sendUpdated();

    wxBitmap m_imgRating;
    wxBitmap m_imgRatingBlank;
    unsigned char m_rating = 0;

    wxDECLARE_DYNAMIC_CLASS(RatingCtrl);
    wxDECLARE_EVENT_TABLE();
};
