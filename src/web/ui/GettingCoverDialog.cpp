/*
 * Looks up pictures for one file through a CoverClient, a CoverFinder unless another is passed in;
 * the base dialog runs lookUp inside its modal loop, and its Stop button calls stopLookUp.
 */
#include "web/ui/GettingCoverDialog.h"

#include "core/CoverClient.h"
#include "web/CoverFinder.h"

GettingCoverDialog::GettingCoverDialog(wxWindow* parent, std::int32_t fnum)
    : GettingCoverDialog(parent, fnum, std::make_unique<CoverFinder>())
{
}

GettingCoverDialog::GettingCoverDialog(wxWindow* parent, std::int32_t fnum, std::unique_ptr<CoverClient> finder)
    : m_fnum(fnum), m_finder(std::move(finder))
{
    create(parent, "Get pictures", "Getting pictures...");
}

GettingCoverDialog::~GettingCoverDialog() = default;

void GettingCoverDialog::lookUp()
{
    // Earlier covers are dropped first, so a failed or stopped find leaves the list empty.
    m_covers.clear();
    if (m_finder && m_finder->find(m_fnum))
        m_covers = m_finder->covers();
}

void GettingCoverDialog::stopLookUp()
{
    if (m_finder)
        m_finder->stop();
}
