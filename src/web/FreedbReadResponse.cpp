/*
 * Reads a freedb read answer with status 210 in xmcd form into the disc fields, one title, artist
 * and playing time per track, and the extended texts. Playing times come from the header offsets
 * and the disc length, and are computed before the keyed lines are parsed.
 */
#include "web/FreedbReadResponse.h"

#include "core/Utilities.h"
#include "web/FreedbQueryResponse.h"
#include "web/XmcdReader.h"

namespace {

// The leading decimal number of text; 0 when it starts with none or the
// number is beyond any disc.
long long leadingNumber(const wxString& text)
{
    long long n = 0;
    std::size_t i = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i].GetValue() - '0');
        if (n > 0x7FFFFFFF)
            return 0;
    }
    return n;
}

} // namespace

FreedbReadResponse::FreedbReadResponse(const wxString& text)
{
    // Only code 210 carries entry data; any other code is an error with no tracks.
    if (!FreedbQueryResponse::StatusCode(text, m_code) || m_code != 210) {
        m_error = true;
        return;
    }
    XmcdReader reader(text);
    m_discLength = reader.discLength();
    m_offsets = reader.offsets();
    computeDurations();
    m_error = !parse(reader);
    // Pads the lists so every title has a playing time and an extended text, even after a parse
    // error.
    if (m_durations.size() < m_titles.size())
        m_durations.resize(m_titles.size());
    if (m_extt.size() < m_titles.size())
        m_extt.resize(m_titles.size());
}

void FreedbReadResponse::computeDurations()
{
    std::vector<long long> frames;
    frames.reserve(m_offsets.size() + 1);
    for (const wxString& offset : m_offsets)
        frames.push_back(leadingNumber(offset));
    // Offsets are in frames and the disc length is in seconds, so the length is scaled to frames.
    // For example, offsets 150 and 22650 with a length of 400 give 300 s and 98 s.
    frames.push_back(leadingNumber(m_discLength) * 75);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const long long seconds = (frames[i + 1] - frames[i]) / 75;
        // A header whose offsets go backwards gives no playing time.
        m_durations.push_back(seconds >= 0 ? FormatDurationSec(long(seconds)) : wxString());
    }
}

// Keys must come in the order DISCID, DTITLE, DYEAR, DGENRE, then TTITLE and EXTT numbered from 0,
// with EXTD in between. At least one title and one EXTT are required.
bool FreedbReadResponse::parse(XmcdReader& reader)
{
    wxString value;
    if (!reader.expect("DISCID", true, m_discIdText))
        return false;
    if (!reader.expect("DTITLE", true, value))
        return false;
    m_artist = reader.artistPart();
    m_album = reader.titlePart();
    if (!reader.expect("DYEAR", true, m_year) || !reader.expect("DGENRE", true, m_genre))
        return false;

    // TTITLE0, TTITLE1, ...: a gap, a repeat or a number out of order is an
    // error answer.
    if (!reader.next())
        return false;
    bool more = true;
    for (int index = 0; more && reader.key() == "TTITLE"; ++index) {
        if (reader.number() != index)
            return false;
        m_trackArtists.push_back(reader.artistPart());
        m_titles.push_back(reader.titlePart());
        more = reader.next();
    }
    if (m_titles.empty())
        return false;

    if (!reader.expect("EXTD", false, m_extd))
        return false;
    // The first key that is not EXTT ends the list of extended track texts.
    for (int index = 0; reader.next(); ++index) {
        if (reader.key() != "EXTT")
            break;
        if (reader.number() != index)
            return false;
        m_extt.push_back(reader.value());
    }
    return !m_extt.empty();
}
