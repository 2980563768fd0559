#pragma once

#include <wx/string.h>

#include <memory>

class CDTocCreator;
class QueryResponse;
class ReadResponse;

// An album service that finds discs by their table of contents. Per look-up:
// setServer (where the service has a choice), setToc, query, then read for the
// matches the user picks. The caller owns and deletes every response. stop()
// may come from an event handler while query or read waits for the network;
// the waiting call then fails.
class CDDBClient {
public:
    virtual ~CDDBClient() = default;
    virtual void setServer(const wxString& host) = 0;
    // Computes at once the identifiers the service needs.
    virtual void setToc(std::shared_ptr<CDTocCreator> creator) = 0;
    virtual wxString discId() const = 0;
    // Zero or more matches; null on failure, with errorText() saying why.
    virtual QueryResponse* query() = 0;
    // One match's album (id and category from the query's discId and genre);
    // null on failure. A response returned is no error answer and, unless the
    // category is "covers", has at least one track.
    virtual ReadResponse* read(const wxString& id, const wxString& category) = 0;
    // The English text of the last failure.
    virtual wxString errorText() const = 0;
    virtual void stop() = 0;
};
