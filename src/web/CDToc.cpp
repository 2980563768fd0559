/*
 * Builds a CD table of contents, either from frame offsets or from track playing times, and turns
 * it into freedb and MusicBrainz disc identifiers and query texts. The last entry of m_entries
 * marks the lead-out, after the track starts, and m_length holds the playing time in seconds.
 * problem() and musicBrainzProblem() say in words why a table cannot be looked up; an empty text
 * means it can.
 */
#include "web/CDToc.h"

#include <discid/discid.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

const int FramesPerSecond = 75;
const int FramesPerMinute = 60 * FramesPerSecond;
// A minute is 4500 frames; the first track starts 150 frames in.
const int LeadIn = 2 * FramesPerSecond;

// 1234 gives 10; zero and negative numbers give 0.
int digitSum(int n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

int seconds(const CDTocEntry& entry)
{
    return entry.min * 60 + entry.sec;
}

} // namespace

// A position of 150 gives 0:02.00, and 4650 gives 1:02.00.
CDTocEntry::CDTocEntry(int position)
    : min(position / FramesPerMinute),
      sec(position % FramesPerMinute / FramesPerSecond),
      frame(position % FramesPerSecond),
      offset(position)
{
}

CDToc CDToc::FromOffsets(const std::vector<int>& offsets)
{
    CDToc toc;
    for (int offset : offsets)
        toc.m_entries.emplace_back(offset);
    if (!offsets.empty()) {
        const long long frames = (long long)offsets.back() - offsets.front();
        // The span is rounded up to whole seconds: offsets 150 to 4651 are 4501 frames, which
        // makes 61 seconds.
        toc.m_length = int((frames + FramesPerSecond - 1) / FramesPerSecond);
    }
    return toc;
}

CDToc CDToc::FromDurations(const std::vector<int>& milliseconds)
{
    CDToc toc;
    long long total = 0;
    // Each later entry is the lead-in plus the running total, so it is where the next track, or
    // finally the lead-out, begins; a negative duration counts as zero.
    toc.m_entries.emplace_back(LeadIn);
    for (int ms : milliseconds) {
        // Each track rounded up to whole frames; a playing time too long for any
        // disc stops growing the table (problem() then refuses it).
        const long long frames = (std::max(ms, 0) * 75LL + 999) / 1000;
        total = std::min<long long>(total + frames, INT32_MAX - LeadIn);
        toc.m_entries.emplace_back(int(LeadIn + total));
    }
    toc.m_length = int((total + FramesPerSecond - 1) / FramesPerSecond);
    return toc;
}

wxString CDToc::problem() const
{
    if (count() == 0)
        return "The selected files make no track of a disc.";
    if (count() > MaxTracks)
        return wxString::Format("A disc holds at most %d tracks; %d files are selected.", MaxTracks, count());
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        // Offsets must never fall and never be negative.
        if (m_entries[i].offset < m_entries[i - 1].offset || m_entries[i - 1].offset < 0)
            return "The table of contents of the files lists its tracks out of order.";
    }
    // The freedb identifier keeps the playing time in 16 bits.
    if (seconds(m_entries.back()) - seconds(m_entries.front()) > MaxFreedbSeconds)
        return "The selected files play longer than any disc.";
    return wxString();
}

wxString CDToc::musicBrainzProblem() const
{
    const wxString general = problem();
    if (!general.empty())
        return general;
    if (m_entries.back().offset > MaxLeadOut)
        return "The selected files play longer than 90 minutes: MusicBrainz knows no such disc.";
    return wxString();
}

wxString CDToc::freedbDiscId() const
{
    const int n = count();
    if (n == 0)
        return wxString::Format("%08x", 0u);
    long long sum = 0;
    for (int i = 0; i < n; ++i)
        sum += digitSum(seconds(m_entries[std::size_t(i)]));
    const std::uint32_t t = std::uint32_t(seconds(m_entries.back()) - seconds(m_entries.front()));
    // The digit sum mod 255 goes in the top byte, then the seconds shifted by 8, then the track
    // count in the low byte. A sum of 20, 600 seconds and 3 tracks gives "14025803".
    const std::uint32_t id = (std::uint32_t(sum % 255) << 24) | (t << 8) | std::uint32_t(n);
    return wxString::Format("%08x", unsigned(id));
}

wxString CDToc::freedbQuery() const
{
    // The query is the count, each track offset, then the total seconds, all joined by "+".
    wxString text = wxString::Format("%d", count());
    for (int i = 0; i < count(); ++i)
        text += wxString::Format("+%d", m_entries[std::size_t(i)].offset);
    text += wxString::Format("+%d", m_length);
    return text;
}

wxString CDToc::musicBrainzDiscId() const
{
    // discid_put would refuse these too; the array has room for 99 tracks only.
    if (count() == 0 || count() > MaxTracks)
        return wxString();
    std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    if (!disc)
        return wxString();
    int offsets[100] = {};
    // libdiscid expects the lead-out at index 0 and track 1 at index 1.
    offsets[0] = m_entries.back().offset;
    for (int i = 0; i < count(); ++i)
        offsets[i + 1] = m_entries[std::size_t(i)].offset;
    if (!discid_put(disc.get(), 1, count(), offsets))
        return wxString();
    const char* id = discid_get_id(disc.get());
    return id ? wxString::FromAscii(id) : wxString();
}

wxString CDToc::musicBrainzToc() const
{
    // An empty table gives "1+0+0".
    wxString text = wxString::Format("1+%d+%d", count(), m_entries.empty() ? 0 : m_entries.back().offset);
    for (int i = 0; i < count(); ++i)
        text += wxString::Format("+%d", m_entries[std::size_t(i)].offset);
    return text;
}
