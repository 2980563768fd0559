#pragma once

#include <wx/protocol/http.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

class Cover;
class wxInputStream;
class wxMBConv;
class wxXmlDocument;

// The one HTTP transport of the web clients: a plain GET to one host, whose
// answer comes back as decoded text, an XML document or a JPEG/PNG picture.
//
// The host is "name" or "name:port" (port 80 when none is given) and is sent
// as the Host header as it is written. Every request connects anew and starts
// from a clean error state, so isError() and errorText() always describe the
// last request. Request headers are set through the inherited SetHeader before
// every request and go out with that request alone; once it is sent, the
// inherited header calls see the answer's headers (GetHeader("Location"),
// GetResponse()), or none when it failed.
//
// Nothing from the network is trusted: the answer's head is bounded, a body is
// read to at most its limit plus one unit (a server sending gigabytes, or a
// small gzip body that inflates to gigabytes, costs no more than the limit),
// and the path and header values cannot add lines to the request.
//
// Waits never block the window: the socket dispatches the window events while
// it waits (on the GUI thread, when an event loop runs), and a handler may call
// stop() on the same client, which ends the running request at once with
// StoppedText. Each wait lasts at most the time-out of the web settings (the
// name look-up of a host other than an address is the system's and blocks). A
// request started while another runs on the same client (a second click during
// the wait) fails at once and leaves the first running.
class HttpClient : public wxHTTP {
public:
    // A text answer may hold this many characters; an XML answer this many
    // characters of UTF-8 at most (four bytes each); a picture this many bytes.
    static constexpr std::size_t MaxTextLength = 0x80000;
    static constexpr std::size_t MaxXmlBytes = 4 * MaxTextLength;
    static constexpr std::size_t MaxPictureSize = 0x80000;
    // The most pixels a received picture may decode to.
    static constexpr std::uint64_t MaxPicturePixels = 4096 * 4096;

    static const wxString ConnectText;          // refused, unreachable, unknown host
    static const wxString DataText;             // no answer, refused status, cut body
    static const wxString TooLargeText;         // a text or XML answer over its limit
    static const wxString ParseText;            // XML without a root element
    static const wxString PictureTooBigText;
    static const wxString PictureFormatText;    // not exactly image/jpeg or image/png
    static const wxString PictureIncorrectText; // bytes that do not decode
    static const wxString TimeoutText;          // the server was silent too long
    static const wxString StoppedText;          // stop() ended the request

    explicit HttpClient(const wxString& host);
    ~HttpClient() override;

    virtual void setHost(const wxString& host);
    const wxString& host() const { return m_host; }

    // The body of the answer to GET path (path and query), or null on failure.
    // A gzip body (Content-Encoding holding "gzip") comes back decompressed.
    // The caller deletes the stream, before this client; its reads fail with a
    // read error when the body is cut, times out or is stopped, and readFailure()
    // then says which.
    wxInputStream* open(const wxString& path);

    // The answer decoded with conv; text is set only on success.
    bool getText(wxString& text, const wxString& path, const wxMBConv& conv);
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
    // Why the body stream of the last request failed: DataText, TimeoutText or
    // StoppedText.
    const wxString& readFailure() const { return m_readFailure; }

    // Ends the running request, if any (from a handler that runs during its
    // wait): the socket is closed and the request fails with StoppedText. (The
    // inherited Close() ends it too, as a failure to get data.)
    void stop();

private:
    class BodyStream;
    friend class BodyStream;

    bool fail(const wxString& text);
    // The text for a socket operation that failed just now.
    wxString socketFailure() const;
    bool connectToHost();
    std::string requestText(const wxString& path) const;
    bool send(const std::string& request);
    bool readHead();
    // Up to size bytes of the answer; 0 at its end or on failure (see m_readFailure).
    std::size_t readSome(void* buffer, std::size_t size);
    bool readLine(std::string& line);
    void endRequest();
    // At most limit + 1 bytes of the body of stream, which is deleted.
    bool readBody(wxInputStream* stream, std::size_t limit, std::string& bytes);

    // What the program's pieces rely on: last failure and the host.
    bool m_error = false;
    wxString m_errorText;
    wxString m_host;

    bool m_busy = false;
    bool m_stopped = false;
    wxString m_readFailure;
    // Bytes received after the head, served before the socket is read again.
    std::string m_pending;
    std::size_t m_pendingPos = 0;
};
