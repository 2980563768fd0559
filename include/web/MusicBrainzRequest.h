#pragma once

#include "web/WebTransfer.h"

#include <wx/string.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace MusicBrainz5 {
class CMetadata;
}

// One request of the MusicBrainz web service (ws/2), made without freezing the
// window: the XML answer is fetched through the common transport (the whole
// request bounded by the time-out of the web settings, the answer by
// MaxAnswerBytes) and read by the MusicBrainz library's parser on the
// transfer's worker thread.
//
// run() waits for the answer, and for its reading, while the window thread
// keeps dispatching events; a handler may call stop(), which ends the request
// and its connection, or the wait for the reading, at once.
// A run() started while another one waits on the same object (a second click
// during the wait) returns Busy at once and leaves the first running.
class MusicBrainzRequest {
public:
    enum Outcome {
        Answered, // metadata() holds the answer
        NotFound, // the service has no such resource
        Failed,   // no usable answer (none, cut, not the service's XML); errorText() says why
        Stopped,  // stop() ended the request
        Busy      // another run() of this object is waiting
    };

    // A ws/2 answer of a release with every include is some hundred KB; a
    // box set a few MB.
    static constexpr std::size_t MaxAnswerBytes = 16u << 20;

    using Params = std::map<std::string, std::string>;

    MusicBrainzRequest();
    ~MusicBrainzRequest();
    MusicBrainzRequest(const MusicBrainzRequest&) = delete;
    MusicBrainzRequest& operator=(const MusicBrainzRequest&) = delete;

    // Asks host (a host setting: "[https://|http://]name[:port]") for
    // /ws/2/<entity>/<id>?<params>, identifying as userAgent. id must already
    // be safe in a path: it is put there as it is.
    Outcome run(const wxString& host, const wxString& userAgent, const std::string& entity, const std::string& id,
                const Params& params);
    // Ends a waiting run() at once; does nothing when none waits.
    void stop();
    bool isRunning() const { return m_transfer.isRunning(); }

    // The answer of the last run() that returned Answered; null otherwise.
    const MusicBrainz5::CMetadata* metadata() const { return m_metadata.get(); }
    // Why the last run() Failed.
    const wxString& errorText() const { return m_errorText; }

    // The request's query: the parameters in order, their values
    // percent-encoded.
    static std::string Query(const Params& params);
    // The metadata of a ws/2 answer body; null when the body is not the
    // service's document (empty, white space, not XML, another root element,
    // nested too deep, wider than XmlAnswer::MaxAttributes attributes on an
    // element, XmlAnswer::MaxNamespaces namespaces in scope or
    // XmlAnswer::MaxNames names, or one the library throws on); never throws
    // what the library throws.
    static std::unique_ptr<MusicBrainz5::CMetadata> ReadAnswer(const std::string& body);
    // The identification sent: the setting's last "-" becomes "/" (service
    // style "name/version") and the reading library's name follows.
    static std::string UserAgent(const wxString& setting);

private:
    std::unique_ptr<MusicBrainz5::CMetadata> m_metadata;
    wxString m_errorText;
    WebTransfer m_transfer;
};
