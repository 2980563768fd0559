#pragma once

#include <wx/string.h>

// The discs an album service matched to a table of contents. Indexes run from
// 0 to count() - 1.
class QueryResponse {
public:
    virtual int count() const = 0;
    // The freedb category of the match; "" where the service has none.
    virtual wxString genre(int i) const = 0;
    // What to hand to CDDBClient::read for this match.
    virtual wxString discId(int i) const = 0;
    virtual wxString artist(int i) const = 0;
    virtual wxString album(int i) const = 0;
    // May be "".
    virtual wxString year(int i) const = 0;
    virtual ~QueryResponse() = default;
};
