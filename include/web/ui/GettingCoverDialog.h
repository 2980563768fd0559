#pragma once

#include "tags/Cover.h"

#include <wx/dialog.h>

#include <cstdint>
#include <memory>
#include <vector>

class CoverClient;

// The small modal window shown while the pictures of one file are looked up
// on the web: "Getting pictures..." and a "Stop" button. The look-up starts at
// the first idle event of the modal loop and the window closes itself when it
// returns: wxID_OK with the pictures found (possibly none), or wxID_CANCEL
// when "Stop" was pressed, whatever was found.
//
// "Stop" is pressed while the look-up runs (its network and tool waits
// dispatch the window events): it asks the finder to stop, once.
class GettingCoverDialog : public wxDialog {
public:
    GettingCoverDialog(wxWindow* parent, std::int32_t fnum);
    // With a finder of the caller's own.
    GettingCoverDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<CoverClient> finder);
    ~GettingCoverDialog() override;

    // The pictures of the look-up, read after ShowModal.
    const std::vector<Cover>& covers() const { return m_covers; }

private:
    void createLayout();
    void OnIdle(wxIdleEvent& event);
    void OnStop(wxCommandEvent& event);

    wxWindow* m_parent;
    bool m_started = false;
    bool m_stopped = false;
    std::int32_t m_fnum;
    std::unique_ptr<CoverClient> m_finder;
    std::vector<Cover> m_covers;

    wxDECLARE_EVENT_TABLE();
};
