#pragma once

#include "web/ReadResponse.h"

#include <vector>

class XmcdReader;

// A freedb server's answer to "cddb read": the status 210 and the disc's xmcd
// entry. The fields must come in the xmcd order (DISCID, DTITLE, DYEAR,
// DGENRE, TTITLE0..n, EXTD, EXTT0..n), the track numbers running 0, 1, 2 ...;
// anything else is an error answer. Track durations come from the header's
// frame offsets and disc length.
class FreedbReadResponse : public ReadResponse {
public:
    explicit FreedbReadResponse(const wxString& text);

    wxString trackArtist(int i) const override { return m_trackArtists.at(std::size_t(i)); }
    wxString artist() const override { return m_artist; }
    wxString album() const override { return m_album; }
    wxString year() const override { return m_year; }
    wxString genre() const override { return m_genre; }
    wxString trackTitle(int i) const override { return m_titles.at(std::size_t(i)); }
    wxString duration(int i) const override { return m_durations.at(std::size_t(i)); }
    int trackNumber(int i) const override { return i + 1; }
    int trackCount() const override { return int(m_titles.size()); }
    bool isError() const override { return m_error; }

    int code() const { return m_code; }
    const wxString& discIdText() const { return m_discIdText; }
    const wxString& extd() const { return m_extd; }
    wxString extt(int i) const { return m_extt.at(std::size_t(i)); }
    const wxString& discLength() const { return m_discLength; }
    const std::vector<wxString>& offsets() const { return m_offsets; }

private:
    bool parse(XmcdReader& reader);
    void computeDurations();

    bool m_error = false;
    int m_code = 0;
    wxString m_discIdText;
    wxString m_genre;
    wxString m_artist;
    wxString m_album;
    wxString m_year;
    wxString m_extd;
    wxString m_discLength;
    std::vector<wxString> m_titles;
    std::vector<wxString> m_trackArtists;
    std::vector<wxString> m_extt;
    std::vector<wxString> m_durations;
    std::vector<wxString> m_offsets;
};
