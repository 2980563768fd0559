#pragma once

#include "web/QueryResponse.h"

#include <vector>

// A freedb server's answer to "cddb query": 200 one exact match on the status
// line, 202 no match, 211 a list of inexact matches ended by ".". Any other
// answer, and a 211 list line that is not "category discid artist / title",
// is an error answer.
class FreedbQueryResponse : public QueryResponse {
public:
    explicit FreedbQueryResponse(const wxString& text);

    int count() const override { return int(m_categories.size()); }
    wxString genre(int i) const override { return m_categories.at(std::size_t(i)); }
    wxString discId(int i) const override { return m_discIds.at(std::size_t(i)); }
    wxString artist(int i) const override { return m_artists.at(std::size_t(i)); }
    wxString album(int i) const override { return m_albums.at(std::size_t(i)); }
    // freedb answers carry no year.
    wxString year(int) const override { return wxString(); }

    bool isError() const { return m_error; }
    int code() const { return m_code; }

    // The status code of a freedb answer: its first three characters read as
    // a number (0 when they start with none); false for a text shorter than that.
    static bool StatusCode(const wxString& text, int& code);

private:
    // "category discid artist / title" at the start of line.
    bool addMatch(const wxString& line);

    bool m_error = false;
    int m_code = 0;
    std::vector<wxString> m_categories;
    std::vector<wxString> m_discIds;
    std::vector<wxString> m_artists;
    std::vector<wxString> m_albums;
};
