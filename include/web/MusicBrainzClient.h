#pragma once

#include "web/CDDBClient.h"
#include "web/MusicBrainzRequest.h"

#include <functional>
#include <memory>
#include <string>

class MusicBrainzReadCDStubResponse;
class MusicBrainzReadResponse;

// The album look-up of the MusicBrainz web service, through the MusicBrainz
// client library: the releases (or the CD stub) of a disc identifier, then one
// release with the tracks of the medium that matches the disc and the pictures
// its Amazon and Discogs relations lead to. The host ("name[:port]") and the
// client name come from the web settings at each request.
//
// Requests run on a worker thread while the window keeps its events, so stop()
// from the wait dialog ends a waiting query() or read() at once; the request's
// late answer is dropped. Library failures become errorText(); no exception
// leaves the client.
class MusicBrainzClient : public CDDBClient {
public:
    static const wxString DataText;    // an answer without a usable album
    static const wxString ConnectText; // a failure the library did not name
    static const wxString StoppedText; // stop() ended the request
    // What read() asks the service to include about a release.
    static const char* const ReleaseIncludes;

    MusicBrainzClient();
    ~MusicBrainzClient() override;

    // The host is a web setting: the freedb servers of the album dialog do not
    // apply.
    void setServer(const wxString& host) override {}
    void setToc(std::shared_ptr<CDTocCreator> creator) override;
    wxString discId() const override { return m_discId; }
    QueryResponse* query() override;
    // A release, or, after a query that found a CD stub, that stub's album
    // (once, whatever the id). With the category "covers" the response holds
    // only the release's relations, labels and pictures.
    ReadResponse* read(const wxString& id, const wxString& category) override;
    wxString errorText() const override { return m_errorText; }
    // Also ends a read that is fetching the release's pictures, once the
    // picture request under way is over.
    void stop() override;

    // The text of the table of contents sent with a query.
    const wxString& toc() const { return m_toc; }
    int trackCount() const { return m_trackCount; }

private:
    // A look-up of this client waits (a handler runs inside its wait): a
    // second one fails at once and leaves it running.
    bool busy() const { return m_request.isRunning() || m_collecting; }
    MusicBrainzRequest::Outcome request(const std::string& entity, const wxString& id,
                                        const MusicBrainzRequest::Params& params);
    // The error text of a request that gave no answer.
    void failed(MusicBrainzRequest::Outcome outcome);
    // DataText naming the service's host.
    wxString dataText() const;
    // The pictures of the release's Discogs release, else of its cover
    // product, and the ids the release names, kept in the release cache;
    // false when stop() came meanwhile.
    bool collectCovers(MusicBrainzReadResponse& response, const wxString& releaseId);

    wxString m_discId;
    wxString m_toc;
    wxString m_errorText;
    // Why the current table of contents cannot be looked up; "" when it can.
    wxString m_tocProblem;
    std::string m_requestDiscId;
    int m_trackCount = 0;
    bool m_collecting = false;
    bool m_coversStopped = false;
    // Stops the picture source being asked while covers are collected.
    std::function<void()> m_stopCovers;
    std::unique_ptr<MusicBrainzReadCDStubResponse> m_stubResponse;
    MusicBrainzRequest m_request;
};
