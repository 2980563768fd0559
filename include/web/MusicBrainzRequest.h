#pragma once

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>

namespace MusicBrainz5 {
class CMetadata;
}

// One request of the MusicBrainz library, made without freezing the window.
//
// The library has its own HTTP layer, which blocks until the answer is in or
// its 120-second read time-out passes, and offers no way to end a request
// early. So run() hands the request to a worker thread of its own and waits for
// its result while the window thread keeps dispatching events (on the window
// thread, when an event loop is active): the wait dialog keeps drawing, and a
// handler may call stop(), which ends the wait at once. The worker then runs on
// until the library returns, and its late result is dropped; it shares nothing
// with this object but the result slot both hold.
//
// A run() started while another one waits on the same object (a second click
// during the wait) returns Busy at once and leaves the first running.
class MusicBrainzRequest {
public:
    enum Outcome {
        Answered,     // metadata() holds the answer
        NotFound,     // the service has no such resource
        LibraryError, // the library's own failure; message() says which
        OtherError,   // anything else thrown
        Stopped,      // stop() ended the wait
        Busy          // another run() of this object is waiting
    };

    using Params = std::map<std::string, std::string>;

    MusicBrainzRequest();
    ~MusicBrainzRequest();
    MusicBrainzRequest(const MusicBrainzRequest&) = delete;
    MusicBrainzRequest& operator=(const MusicBrainzRequest&) = delete;

    // Asks hostAndPort ("name" or "name:port", port 80 when none is given) for
    // /ws/2/<entity>/<id>?<params>, identifying as userAgent. id must already
    // be safe in a path: the library puts it there as it is.
    Outcome run(const wxString& hostAndPort, const wxString& userAgent, const std::string& entity,
                const std::string& id, const Params& params);
    // Ends a waiting run() at once; does nothing when none waits.
    void stop();
    bool isRunning() const { return m_running; }

    // The answer of the last run() that returned Answered; null otherwise.
    const MusicBrainz5::CMetadata* metadata() const { return m_metadata.get(); }
    // The library's message of the last NotFound or LibraryError, as UTF-8.
    const std::string& message() const { return m_message; }

    // The host and port of "name[:port]"; a port that is not a number from 1
    // to 65535 leaves the whole text as the host and the port 80.
    static void SplitHost(const wxString& hostAndPort, std::string& host, int& port);

    // Where the worker leaves its result.
    struct Slot;

private:

    std::unique_ptr<MusicBrainz5::CMetadata> m_metadata;
    std::string m_message;
    bool m_running = false;
    bool m_stopped = false;
};
