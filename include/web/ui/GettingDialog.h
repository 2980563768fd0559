#pragma once

#include <wx/dialog.h>

// The small modal window shown while something is looked up on the web: a
// line of text such as "Getting pictures..." and a "Stop" button. The look-up
// starts at the first idle event of the modal loop and the window closes
// itself when it returns: wxID_OK, or wxID_CANCEL when "Stop" was pressed.
//
// "Stop" is pressed while the look-up runs (its waits dispatch the window
// events): it asks the look-up to stop, once.
class GettingDialog : public wxDialog {
protected:
    GettingDialog() = default;

    // Creates the window with its text and button, centred on parent.
    void create(wxWindow* parent, const wxString& title, const wxString& text);

    // Runs the look-up, inside the modal loop; called once.
    virtual void lookUp() = 0;
    // Asks the running look-up to stop.
    virtual void stopLookUp() = 0;

    bool stopped() const { return m_stopped; }

private:
    void OnIdle(wxIdleEvent& event);
    void OnStop(wxCommandEvent& event);

    bool m_started = false;
    bool m_stopped = false;
};
