#pragma once

#include "web/WebTransfer.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Cover;
class wxInputStream;
class wxMBConv;
class wxXmlDocument;

// The one HTTP transport of the web clients: a GET to one host, whose answer
// comes back as decoded text, an XML document or a JPEG/PNG picture.
//
// The host is a host setting's text: "name" or "name:port" (plain HTTP, port
// 80 when none is given), "http://name[:port]" or "https://name[:port]" (TLS
// with the certificate checked, port 443 when none is given). "name[:port]" is
// sent as the Host header as it is written. Every request connects anew and
// starts from a clean error state, so isError() and errorText() always
// describe the last request. Request headers are set through SetHeader before
// every request and go out with that request alone; once it is sent,
// GetHeader() and GetResponse() see the answer's headers and status, or none
// when it failed. A request that sets "Accept-Encoding" to a value naming gzip
// gets a gzip body inflated; no other body is.
//
// Nothing from the network is trusted: the time-out of the web settings is the
// deadline of the whole request, a body is kept to at most its limit plus one
// unit (a server sending gigabytes, or a small gzip body that inflates to
// gigabytes, costs no more than the limit), and the path and header values
// cannot add lines to the request.
//
// The request runs on a worker thread while the calling thread keeps
// dispatching the window events (on the GUI thread, when an event loop runs),
// and a handler may call stop() on the same client, which ends the running
// request at once with StoppedText. A text answer is decoded, and an XML
// answer read into its document, on that worker as well, so that a stop ends
// that reading at once too. A request started while another runs on the same
// client (a second click during the wait) fails at once and leaves the first
// running.
//
// The texts of a failed connection, a time-out and a bad answer name the
// server and say what failed: WithHost(ConnectText, host, failure), as
// "Could not connect to the server! (name:port: connection refused)".
class HttpClient {
public:
    // A text answer may hold this many characters; an XML answer this many
    // characters of UTF-8 at most (four bytes each); a picture this many bytes.
    static constexpr std::size_t MaxTextLength = 0x80000;
    static constexpr std::size_t MaxXmlBytes = 4 * MaxTextLength;
    static constexpr std::size_t MaxPictureSize = 0x80000;
    // The most pixels a received picture may decode to.
    static constexpr std::uint64_t MaxPicturePixels = 4096 * 4096;

    static const wxString ConnectText;          // refused, unreachable, unknown host, TLS refused
    static const wxString DataText;             // no answer, refused status, cut body
    static const wxString TooLargeText;         // a text or XML answer over its limit
    static const wxString ParseText;            // XML without a root element
    static const wxString PictureTooBigText;
    static const wxString PictureFormatText;    // not exactly image/jpeg or image/png
    static const wxString PictureIncorrectText; // bytes that do not decode
    static const wxString TimeoutText;          // the deadline of the request passed
    static const wxString StoppedText;          // stop() ended the request

    // text followed by the server's name and what failed:
    // "text (name[:port]: failure)", "text (name[:port])" without a failure.
    static wxString WithHost(const wxString& text, const wxString& host, const WebFailure& failure = WebFailure());
    // How every message names the server of a host setting: "name[:port]",
    // without the scheme; the text itself when it names no usable host.
    static wxString HostName(const wxString& host);

    explicit HttpClient(const wxString& host);
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    virtual void setHost(const wxString& host);
    const wxString& host() const { return m_host; }
    // "http://name[:port]" or "https://name[:port]" of the host; "" when the
    // host text is unusable.
    wxString origin() const;

    // The body of the answer to GET path (path and query), or null on failure.
    // The caller deletes the stream. The body is bounded as an XML answer.
    wxInputStream* open(const wxString& path);

    // Reads a decoded text answer on the transfer's worker, given its
    // Content-Type. It keeps what it reads in state it shares with the caller
    // and refers to nothing the caller may delete (see WebTransfer::run).
    using TextReader = std::function<void(const wxString& text, const wxString& contentType)>;

    // The answer decoded with conv; text is set only on success. The text is
    // decoded on the transfer's worker, and read there by read when given.
    bool getText(wxString& text, const wxString& path, const wxMBConv& conv, const TextReader& read = TextReader());
    bool getXml(wxXmlDocument& document, const wxString& path);
    // A JPEG or PNG picture, checked by the installed picture decoder. The
    // Content-Type received is stored in contentType even when the picture is
    // refused for its format; a numeric Content-Length is stored in *size.
    // The picture is kept as its bytes (nothing decoded stays in memory); one
    // whose header declares more than maxPixels pixels is refused as too big
    // before it is decoded.
    bool getImage(Cover& picture, const wxString& path, wxString& contentType, int* size = nullptr,
                  std::uint64_t maxPixels = MaxPicturePixels);

    bool isError() const { return m_error; }
    const wxString& errorText() const { return m_errorText; }
    // Whether the last request was ended by stop().
    bool isStopped() const { return m_stopped; }

    // Ends the running request, if any (from a handler that runs during its
    // wait): its connection is closed and it fails with StoppedText.
    void stop();
    // The same, reported as a failure to get data.
    void Close();
    // Deletes the client, or, when a request of it is still waiting (its owner
    // went from a handler during the wait), stops it and lets it delete the
    // client when the wait is over.
    void Destroy();

    // A header of the next request.
    void SetHeader(const wxString& name, const wxString& value);
    // A header of the last answer (any case of the name); "" when absent.
    wxString GetHeader(const wxString& name) const;
    // The status of the last answer; 0 when none came.
    int GetResponse() const { return int(m_answer.status); }

private:
    bool fail(const wxString& text);
    bool failWithHost(const wxString& text, const WebFailure& failure);
    // Runs the request for path, keeping at most maxBytes of the body. False
    // with the error set when nothing usable came (the picture checks of the
    // head come after, see getImage); a too large body is left to the caller.
    // A reader reads the whole answer on the transfer's worker (see
    // WebTransfer::run), when it came with a usable head.
    WebTransfer::Outcome transfer(const wxString& path, std::size_t maxBytes,
                                  WebTransfer::Reader reader = WebTransfer::Reader());
    // The error of a transfer that did not complete; false.
    bool failed(WebTransfer::Outcome outcome);
    // Whether an answer came with a usable head.
    static bool HasHead(const WebTransfer::Answer& answer) { return answer.status >= 100 && answer.status < 400; }
    // Whether a failed transfer came with a usable head.
    bool hasHead() const { return HasHead(m_answer); }

    bool m_error = false;
    wxString m_errorText;
    // The failure of the last transfer; none when the host setting was
    // unusable and nothing was sent.
    WebFailure m_transferFailure;
    wxString m_host;

    std::vector<std::pair<wxString, wxString>> m_requestHeaders;
    WebTransfer::Answer m_answer;
    WebTransfer m_transfer;
    bool m_busy = false;
    bool m_stopped = false;
    bool m_closed = false;
    bool m_destroyWhenDone = false;
};
