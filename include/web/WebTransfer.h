#pragma once

#include "web/WebFailure.h"
#include "web/WebHost.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One HTTP(S) request of the web clients, made without freezing the window.
//
// run() hands the request to a worker thread of its own (one libcurl easy
// handle, one connection, closed when the request ends) and waits for the
// result while the window thread keeps dispatching events (on the window
// thread, when an event loop is active). A handler that runs meanwhile may call
// stop(): the transfer is ended at once and its connection closed before run()
// returns. A run() started while another waits on the same object (a second
// click during the wait) returns Busy at once and leaves the first running.
//
// A reader given to run() reads the answer on the worker too, once the whole
// answer arrived and its connection is closed: parsing a large answer can take
// long, and the window thread keeps dispatching events meanwhile, so that
// stop() ends that stage at once as well. A stopped run() does not wait for the
// reader: it finishes on the worker, which then drops it with what it captured,
// so a reader keeps its result in state it shares with the caller (a
// shared_ptr) and refers to nothing the caller may delete.
//
// Nothing in an answer is trusted: the timeout is the deadline of the whole
// request (connect, head and body), the body is kept to maxBytes (a longer one,
// declared or sent, ends the transfer as TooLarge), and a gzip body is inflated
// only when the request asked for gzip, the bound applying to what was
// inflated. Certificates are checked against the system's store, or against
// the CA file of the web settings when it names one; proxies come from the
// environment (http_proxy, https_proxy, no_proxy). Redirections are never
// followed here: callers that follow them read the answer's Location.
//
// While a GivenUpHosts scope lives (a batch of look-ups), a host that could not
// be reached is not asked again: a later run() for it fails at once, as the
// first one did, without a connection.
class WebTransfer {
public:
    enum Outcome {
        Complete,      // the whole answer arrived (any status)
        ConnectFailed, // no connection: refused, unknown host, TLS refused
        TimedOut,      // the deadline passed
        Failed,        // an answer that is no HTTP answer, cut, badly encoded, or a status of 400 and above
        TooLarge,      // the body passed maxBytes
        Stopped,       // stop() ended it
        Busy           // another run() of this object is waiting
    };

    struct Request {
        WebHost host;
        // The request target as it goes on the request line: "/path?query",
        // or an absolute address. Must hold no space or control character.
        std::string target;
        // "Name: value" lines, without line breaks; a Host line replaces the
        // host's own, "Accept:" alone sends none.
        std::vector<std::string> headers;
        bool http10 = true;
        // Accept-Encoding: gzip was sent: a gzip body is inflated.
        bool gzip = false;
        std::size_t maxBytes = 0;
        int timeoutMs = 60000;
        // Statuses of 400 and above end the transfer after the head.
        bool failOnError = true;
    };

    struct Answer {
        long status = 0;
        std::vector<std::pair<std::string, std::string>> headers;
        // At most maxBytes + 1 bytes: one more than the bound tells TooLarge.
        std::string body;
        // The value of the first header of that name (any case); "" if none.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    // Reads a complete answer (any status) on the worker thread.
    using Reader = std::function<void(const Answer&)>;

    WebTransfer();
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // With a reader, a Complete outcome means that the reader has run.
    Outcome run(const Request& request, Answer& answer, Reader reader = Reader());
    // What made the last run() fail: the kind of connection failure, the
    // status of a refused answer, an answer that could not be read. None
    // after a complete answer, a stop or a body over its bound (their
    // outcomes say it all).
    const WebFailure& failure() const { return m_failure; }
    // Ends a running run() at once; does nothing when none runs.
    void stop();
    bool isRunning() const { return m_running; }

    // Waits at most timeout for the readers that run on workers, stopped
    // ones included, to end: they use objects of the framework that go when
    // the program ends. True when none runs any more.
    static bool WaitForReadings(std::chrono::milliseconds timeout);

    // For tests, whose parsers read every answer quickly: each reading of an
    // answer starts this many milliseconds late, as a slow parse would end
    // late (a stop meanwhile ends the pause and skips the reading, as a stop
    // before any reading does); and how many readings have started in the
    // process.
    static void SetReadingPause(int milliseconds);
    static int ReadingsStarted();

    // text as one header value: line breaks and other control characters
    // would start another header, and are dropped.
    static std::string HeaderValue(const std::string& text);
    // path as a request target: spaces, control characters, "#" and bytes
    // beyond ASCII are percent-encoded; "" becomes "/".
    static std::string Target(const std::string& path);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    WebFailure m_failure;
    bool m_running = false;
    bool m_stopped = false;
};
