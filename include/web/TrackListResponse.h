#pragma once

#include "web/ReadResponse.h"

#include <vector>

// The part of an album answer that every service fills alike: the album's
// artist, title and year, and per track a title, an artist and a duration.
// Track numbers run 1, 2, 3 ... unless a service knows better.
class TrackListResponse : public ReadResponse {
public:
    wxString trackArtist(int i) const override { return m_trackArtists.at(std::size_t(i)); }
    wxString artist() const override { return m_artist; }
    wxString album() const override { return m_album; }
    wxString year() const override { return m_year; }
    wxString genre() const override { return wxString(); }
    wxString trackTitle(int i) const override { return m_titles.at(std::size_t(i)); }
    wxString duration(int i) const override { return m_durations.at(std::size_t(i)); }
    int trackNumber(int i) const override
    {
        (void)m_titles.at(std::size_t(i));
        return i + 1;
    }
    int trackCount() const override { return int(m_titles.size()); }
    bool isError() const override { return m_error; }

protected:
    void addTrack(const wxString& title, const wxString& artist, const wxString& duration)
    {
        m_titles.push_back(title);
        m_trackArtists.push_back(artist);
        m_durations.push_back(duration);
    }

    bool m_error = false;
    wxString m_artist;
    wxString m_album;
    wxString m_year;
    std::vector<wxString> m_titles;
    std::vector<wxString> m_trackArtists;
    std::vector<wxString> m_durations;
};
