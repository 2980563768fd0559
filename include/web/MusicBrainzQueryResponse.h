#pragma once

#include "web/QueryResponse.h"

#include <memory>
#include <vector>

class MusicBrainzReadCDStubResponse;

namespace MusicBrainz5 {
class CMetadata;
}

// The releases MusicBrainz matched to a disc identifier, or its one CD stub.
// discId(i) is the release identifier (the stub's identifier for a stub) to
// hand to MusicBrainzClient::read; genre(i) is always "". An answer without
// usable data is an empty response, never an error.
class MusicBrainzQueryResponse : public QueryResponse {
public:
    // No matches: the service does not know the disc.
    MusicBrainzQueryResponse();
    // From the answer to a "discid" request.
    explicit MusicBrainzQueryResponse(const MusicBrainz5::CMetadata& metadata);
    ~MusicBrainzQueryResponse() override;

    int count() const override { return int(m_ids.size()); }
    wxString genre(int i) const override;
    wxString discId(int i) const override { return m_ids.at(std::size_t(i)); }
    wxString artist(int i) const override { return m_artists.at(std::size_t(i)); }
    wxString album(int i) const override { return m_titles.at(std::size_t(i)); }
    wxString year(int i) const override { return m_years.at(std::size_t(i)); }

    bool isError() const { return m_error; }
    // The answer was a CD stub.
    bool isStub() const { return m_stub; }
    // The stub's album, handed over once: null afterwards, and for an answer
    // that was no stub.
    std::unique_ptr<MusicBrainzReadCDStubResponse> takeStubResponse();

private:
    void add(const wxString& id, const wxString& artist, const wxString& title, const wxString& year);

    bool m_error = false;
    bool m_stub = false;
    std::unique_ptr<MusicBrainzReadCDStubResponse> m_stubResponse;
    std::vector<wxString> m_ids;
    std::vector<wxString> m_artists;
    std::vector<wxString> m_titles;
    std::vector<wxString> m_years;
};
