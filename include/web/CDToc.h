#pragma once

#include <wx/string.h>

#include <vector>

// One position on a compact disc, in CD frames of 1/75 s counted from the
// start of the disc including its 2-second lead-in (the first track starts at
// frame 150), with its minute, second and frame parts.
struct CDTocEntry {
    int min = 0;
    int sec = 0;
    int frame = 0;
    int offset = 0;

    explicit CDTocEntry(int position = 0);
};

// The table of contents of a disc: the start of every track and the lead-out,
// and the keys the album services know a disc by.
class CDToc {
public:
    // The most tracks a disc holds; the longest disc the MusicBrainz
    // identifier accepts (90 minutes, in frames; freedb knows longer discs);
    // the longest playing time the freedb identifier can hold, in seconds.
    static constexpr int MaxTracks = 99;
    static constexpr int MaxLeadOut = 90 * 60 * 75;
    static constexpr int MaxFreedbSeconds = 0xFFFF;

    CDToc() = default;
    // From an MCDI frame: the track starts, then the lead-out.
    static CDToc FromOffsets(const std::vector<int>& offsets);
    // From the playing times of consecutive tracks, in milliseconds.
    static CDToc FromDurations(const std::vector<int>& milliseconds);

    const std::vector<CDTocEntry>& entries() const { return m_entries; }
    // The playing time in whole seconds, rounded up.
    int length() const { return m_length; }
    int count() const { return m_entries.empty() ? 0 : int(m_entries.size()) - 1; }

    // Why no album service can be asked about this disc (no track, too many
    // tracks, longer than any identifier holds, positions out of order), or
    // "" when it can.
    wxString problem() const;
    // Why MusicBrainz cannot be asked (a problem(), or a disc over 90
    // minutes), or "" when it can.
    wxString musicBrainzProblem() const;

    wxString freedbDiscId() const;
    // Track count, track offsets and playing time joined by "+".
    wxString freedbQuery() const;
    // The MusicBrainz identifier; "" when the table cannot give one.
    wxString musicBrainzDiscId() const;
    // "1", track count, lead-out and track offsets joined by "+".
    wxString musicBrainzToc() const;

private:
    std::vector<CDTocEntry> m_entries;
    int m_length = 0;
};
