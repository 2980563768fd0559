#pragma once

#include "tags/Cover.h"
#include "web/ui/GettingDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class CoverClient;

// The window shown while the pictures of one file are looked up on the web:
// "Getting pictures..." and "Stop". It ends with wxID_OK and the pictures
// found (possibly none), or with wxID_CANCEL when "Stop" was pressed,
// whatever was found.
class GettingCoverDialog : public GettingDialog {
public:
    GettingCoverDialog(wxWindow* parent, std::int32_t fnum);
    // With a finder of the caller's own.
    GettingCoverDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<CoverClient> finder);
    ~GettingCoverDialog() override;

    // The pictures of the look-up, read after ShowModal.
    const std::vector<Cover>& covers() const { return m_covers; }

private:
    void lookUp() override;
    void stopLookUp() override;

    std::int32_t m_fnum;
    std::unique_ptr<CoverClient> m_finder;
    std::vector<Cover> m_covers;
};
