#pragma once

#include <wx/event.h>

// Modifier keys at the time of a thumbnail event.
enum {
    TC_KEY_SHIFT = 1,
    TC_KEY_CTRL = 2,
    TC_KEY_ALT = 4,
};

// What the user did in a thumbnail control: the item (-1 for none) and the
// modifier keys. Sent synchronously to the control's own handler chain, with
// the control as the event object.
class wxThumbnailEvent : public wxNotifyEvent {
public:
    explicit wxThumbnailEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }

    wxEvent* Clone() const override { return new wxThumbnailEvent(*this); }

private:
    int m_index = -1;
    int m_flags = 0;

    wxDECLARE_DYNAMIC_CLASS(wxThumbnailEvent);
};

wxDECLARE_EVENT(wxEVT_THUMB_SELECTED, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_DESELECTED, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_LEFT_CLICK, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_MIDDLE_CLICK, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_RIGHT_CLICK, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_LEFT_DCLICK, wxThumbnailEvent);
wxDECLARE_EVENT(wxEVT_THUMB_RETURN, wxThumbnailEvent);

typedef void (wxEvtHandler::*wxThumbnailEventFunction)(wxThumbnailEvent&);
#define wxThumbnailEventHandler(func) wxEVENT_HANDLER_CAST(wxThumbnailEventFunction, func)

#define EVT_THUMB_SELECTED(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_SELECTED, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_DESELECTED(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_DESELECTED, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_LEFT_CLICK(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_LEFT_CLICK, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_MIDDLE_CLICK(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_MIDDLE_CLICK, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_RIGHT_CLICK(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_RIGHT_CLICK, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_LEFT_DCLICK(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_LEFT_DCLICK, id, wxThumbnailEventHandler(fn))
#define EVT_THUMB_RETURN(id, fn) wx__DECLARE_EVT1(wxEVT_THUMB_RETURN, id, wxThumbnailEventHandler(fn))
