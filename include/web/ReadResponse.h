#pragma once

#include "tags/Cover.h"

#include <wx/string.h>

// The album of one disc as a service returned it. Track indexes run from 0 to
// trackCount() - 1, picture indexes from 0 to coverCount() - 1. What a service
// does not give is "" (an empty picture, no pictures).
class ReadResponse {
public:
    // "" when the track names no artist of its own.
    virtual wxString trackArtist(int i) const = 0;
    virtual wxString artist() const = 0;
    virtual wxString album() const = 0;
    virtual wxString year() const = 0;
    virtual wxString genre() const = 0;
    virtual wxString trackTitle(int i) const = 0;
    // "mm:ss", or "".
    virtual wxString duration(int i) const = 0;
    virtual int trackNumber(int i) const = 0;
    virtual int trackCount() const = 0;
    // The answer could not be used.
    virtual bool isError() const = 0;
    virtual wxString releaseAsin() const { return wxString(); }
    virtual wxString releaseId() const { return wxString(); }
    virtual wxString commercialUrl() const { return wxString(); }
    virtual wxString audioFileUrl() const { return wxString(); }
    virtual wxString publisher() const { return wxString(); }
    virtual wxString uniqueId(int i) const { return wxString(); }
    virtual wxString trackPuid(int i) const { return wxString(); }
    virtual Cover cover(int i) const { return Cover(); }
    virtual int coverCount() const { return 0; }
    virtual ~ReadResponse() = default;
};
