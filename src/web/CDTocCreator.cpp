/*
 * Builds the table of contents for a set of files and keeps it in m_toc. It uses the first file
 * whose Mcdi holds exactly one value more than there are files, and otherwise uses the files'
 * playing times.
 */
#include "web/CDTocCreator.h"

#include "core/FilesChanger.h"
#include "tags/MP3File.h"
#include "tags/Mcdi.h"
#include "web/CDToc.h"

#include <climits>

bool CDTocCreator::createFromMcdi(const std::vector<int>& fnums)
{
    if (fnums.empty())
        return false;
    FilesChanger* changer = FilesChanger::Instance();
    for (int fnum : fnums) {
        const std::shared_ptr<Mcdi> mcdi = changer->file(fnum)->getMcdi();
        // A file with no Mcdi, or with one made for another track count, is passed over.
        if (!mcdi || mcdi->values().size() != fnums.size() + 1)
            continue;
        std::vector<int> offsets;
        offsets.reserve(mcdi->values().size());
        for (std::uint32_t value : mcdi->values())
            offsets.push_back(value > std::uint32_t(INT_MAX) ? INT_MAX : int(value));
        m_toc = std::make_shared<CDToc>(CDToc::FromOffsets(offsets));
        return true;
    }
    return false;
}

void CDTocCreator::createFromDurations(const std::vector<int>& fnums)
{
    std::vector<int> durations;
    durations.reserve(fnums.size());
    FilesChanger* changer = FilesChanger::Instance();
    for (int fnum : fnums)
        durations.push_back(changer->file(fnum)->duration());
    m_toc = std::make_shared<CDToc>(CDToc::FromDurations(durations));
}

// With no files, createFromMcdi fails and the table holds only the lead-in entry, which problem()
// refuses.
void CDTocCreator::create(const std::vector<int>& fnums)
{
    if (!createFromMcdi(fnums))
        createFromDurations(fnums);
}
