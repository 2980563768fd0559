#include "web/HttpClient.h"

#include "tags/Cover.h"
#include "tags/PictureHeader.h"
#include "web/WebConfig.h"
#include "web/XmlAnswer.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sckaddr.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include <algorithm>
#include <cstring>
#include <memory>

const wxString HttpClient::ConnectText = "Could not connect to the server!";
const wxString HttpClient::DataText = "Could not get data from the server!";
const wxString HttpClient::TooLargeText = "Size of received response is too large!";
const wxString HttpClient::ParseText = "Could not parse the server response!";
const wxString HttpClient::PictureTooBigText = "Image received from the server is too big!";
const wxString HttpClient::PictureFormatText = "Image received from the server has unsupported format!";
const wxString HttpClient::PictureIncorrectText = "Image received from the server is incorrect!";
const wxString HttpClient::TimeoutText = "The server did not answer in time!";
const wxString HttpClient::StoppedText = "The request was stopped!";

namespace {

// Bounds of an answer's head: a line, and the status line with all headers.
const std::size_t MaxHeadLine = 8192;
const std::size_t MaxHead = 65536;
const std::size_t ReadChunk = 65536;

// A request target with nothing that could end the request line or add a
// header: control characters, spaces and non-ASCII bytes are percent-encoded.
std::string requestTarget(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    std::string target;
    for (std::size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8.data()[i]);
        if (byte <= 0x20 || byte >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            target += '%';
            target += hex[byte >> 4];
            target += hex[byte & 15];
        } else {
            target += char(byte);
        }
    }
    if (target.empty())
        target = "/";
    return target;
}

// A header name or value as one line: line breaks and other control
// characters would start a new header.
std::string headerText(const wxString& text)
{
    std::string line = std::string(text.utf8_str());
    line.erase(std::remove_if(line.begin(), line.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
               line.end());
    return line;
}

bool splitHost(const wxString& host, wxString& name, unsigned short& port)
{
    name = host;
    port = 80;
    const int colon = host.Find(':', true);
    if (colon == wxNOT_FOUND)
        return !name.empty();
    name = host.Left(colon);
    unsigned long number = 0;
    if (!host.Mid(colon + 1).ToULong(&number) || number == 0 || number > 65535)
        return false;
    port = static_cast<unsigned short>(number);
    return !name.empty();
}

bool parseLength(const wxString& text, unsigned long long& value)
{
    if (text.empty() || !text.IsNumber())
        return false;
    return text.ToULongLong(&value);
}

} // namespace

// ---------------------------------------------------------------- body stream

// The body of one answer, read from the client's socket: to Content-Length when
// the answer gives one (a shorter body is a read error), else to the close.
class HttpClient::BodyStream : public wxInputStream {
public:
    BodyStream(HttpClient& client, bool hasLength, unsigned long long length)
        : m_client(client), m_hasLength(hasLength), m_left(length)
    {
    }
    ~BodyStream() override { m_client.endRequest(); }

protected:
    std::size_t OnSysRead(void* buffer, std::size_t size) override
    {
        if (m_hasLength) {
            if (m_left == 0) {
                m_lasterror = wxSTREAM_EOF;
                return 0;
            }
            size = std::size_t(std::min<unsigned long long>(size, m_left));
        }
        const std::size_t got = m_client.readSome(buffer, size);
        if (got == 0) {
            const bool cleanEnd = !m_hasLength && m_client.m_readFailure.empty();
            m_lasterror = cleanEnd ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
            if (!cleanEnd && m_client.m_readFailure.empty())
                m_client.m_readFailure = DataText;
            return 0;
        }
        if (m_hasLength)
            m_left -= got;
        return got;
    }

private:
    HttpClient& m_client;
    bool m_hasLength;
    unsigned long long m_left;
};

// ---------------------------------------------------------------- client

HttpClient::HttpClient(const wxString& host) : m_host(host)
{
    SetDefaultTimeout(WebConfig::Get().timeoutSeconds());
}

HttpClient::~HttpClient() = default;

void HttpClient::setHost(const wxString& host)
{
    m_host = host;
}

void HttpClient::stop()
{
    if (m_busy)
        m_stopped = true;
    Close();
}

bool HttpClient::fail(const wxString& text)
{
    m_error = true;
    m_errorText = text;
    return false;
}

wxString HttpClient::socketFailure() const
{
    if (m_stopped)
        return StoppedText;
    if (LastError() == wxSOCKET_TIMEDOUT)
        return TimeoutText;
    return DataText;
}

void HttpClient::endRequest()
{
    m_busy = false;
    m_pending.clear();
    m_pendingPos = 0;
    Close();
}

wxInputStream* HttpClient::open(const wxString& path)
{
    if (m_busy) {
        // A second request from a handler that runs during the first one's
        // wait: the first keeps its connection and its state.
        return nullptr;
    }
    m_error = false;
    m_errorText.clear();
    m_stopped = false;
    m_readFailure.clear();
    m_pending.clear();
    m_pendingPos = 0;
    m_http_response = 0;
    m_busy = true;

    // The headers set for this request go out with it alone, whatever becomes
    // of it; from here on the header calls see the answer's.
    const std::string request = requestText(path);
    ClearHeaders();
    m_read = true;
    if (!connectToHost() || !send(request) || !readHead()) {
        endRequest();
        return nullptr;
    }
    unsigned long long length = 0;
    const bool hasLength = parseLength(GetHeader("Content-Length"), length);
    wxInputStream* body = new BodyStream(*this, hasLength, length);
    if (GetHeader("Content-Encoding").Find("gzip") != wxNOT_FOUND)
        return new wxZlibInputStream(body, wxZLIB_GZIP);
    return body;
}

bool HttpClient::connectToHost()
{
    wxString name;
    unsigned short port = 80;
    wxIPV4address address;
    if (!splitHost(m_host, name, port) || !address.Hostname(name) || !address.Service(port))
        return fail(ConnectText);
    SetDefaultTimeout(WebConfig::Get().timeoutSeconds());
    // Without wxSOCKET_BLOCK, every wait of the socket dispatches the window
    // events (on the GUI thread, while an event loop runs): the window stays
    // responsive and its Stop can close this socket during a wait.
    SetFlags(wxSOCKET_NONE);
    Notify(false);
    // The wait tells a silent host (false) from a refused connection (true,
    // not connected).
    if (!wxSocketClient::Connect(address, false) && !WaitOnConnect(WebConfig::Get().timeoutSeconds()))
        return fail(m_stopped ? StoppedText : TimeoutText);
    if (IsConnected())
        return true;
    return fail(m_stopped ? StoppedText : ConnectText);
}

std::string HttpClient::requestText(const wxString& path) const
{
    // After an answer, the header calls hold that answer's headers until the
    // caller sets one: those are not sent back.
    std::string request = "GET " + requestTarget(path) + " HTTP/1.0\r\n";
    request += "Host: " + headerText(m_host) + "\r\n";
    if (m_read) {
        request += "User-Agent: " + headerText(wxVERSION_STRING) + "\r\n\r\n";
        return request;
    }
    if (GetHeader("User-Agent").empty())
        request += "User-Agent: " + headerText(wxVERSION_STRING) + "\r\n";
    for (const auto& header : m_headers) {
        if (header.first.CmpNoCase("Host") == 0)
            continue;
        request += headerText(header.first) + ": " + headerText(header.second) + "\r\n";
    }
    request += "\r\n";
    return request;
}

bool HttpClient::send(const std::string& request)
{
    std::size_t sent = 0;
    while (sent < request.size()) {
        Write(request.data() + sent, request.size() - sent);
        if (LastCount() == 0)
            return fail(socketFailure());
        sent += LastCount();
    }
    return true;
}

std::size_t HttpClient::readSome(void* buffer, std::size_t size)
{
    if (m_pendingPos < m_pending.size()) {
        const std::size_t n = std::min(size, m_pending.size() - m_pendingPos);
        std::memcpy(buffer, m_pending.data() + m_pendingPos, n);
        m_pendingPos += n;
        return n;
    }
    if (m_stopped) {
        m_readFailure = StoppedText;
        return 0;
    }
    Read(buffer, size);
    const std::size_t got = LastCount();
    if (got == 0) {
        // The peer's close ends a body without a length; anything else fails it.
        if (m_stopped || (Error() && !IsClosed()))
            m_readFailure = socketFailure();
    }
    return got;
}

bool HttpClient::readLine(std::string& line)
{
    line.clear();
    while (true) {
        if (m_pendingPos == m_pending.size()) {
            char chunk[4096];
            m_pending.clear();
            m_pendingPos = 0;
            const std::size_t got = readSome(chunk, sizeof chunk);
            if (got == 0)
                return false;
            m_pending.assign(chunk, got);
        }
        const char* start = m_pending.data() + m_pendingPos;
        const std::size_t available = m_pending.size() - m_pendingPos;
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t take = newline ? std::size_t(static_cast<const char*>(newline) - start) + 1 : available;
        line.append(start, take);
        m_pendingPos += take;
        if (line.size() > MaxHeadLine)
            return false;
        if (newline) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            return true;
        }
    }
}

bool HttpClient::readHead()
{
    std::string line;
    if (!readLine(line) || line.compare(0, 5, "HTTP/") != 0)
        return fail(m_readFailure.empty() ? DataText : m_readFailure);
    const std::size_t space = line.find(' ');
    const std::string status = space == std::string::npos ? std::string() : line.substr(space + 1, 3);
    m_http_response = std::atoi(status.c_str());

    ClearHeaders();
    std::size_t headSize = line.size();
    while (true) {
        if (!readLine(line) || (headSize += line.size()) > MaxHead)
            return fail(m_readFailure.empty() ? DataText : m_readFailure);
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        wxString value = wxString::From8BitData(line.data() + colon + 1, line.size() - colon - 1);
        m_headers[wxString::From8BitData(line.data(), colon)] = value.Trim(true).Trim(false);
    }
    m_read = true;
    // Informational, success and redirection answers are returned; redirections
    // are followed by the callers that want to.
    if (status.empty() || status[0] < '1' || status[0] > '3')
        return fail(DataText);
    return true;
}

bool HttpClient::readBody(wxInputStream* stream, std::size_t limit, std::string& bytes)
{
    std::unique_ptr<wxInputStream> owned(stream);
    bytes.clear();
    char chunk[ReadChunk];
    while (bytes.size() <= limit) {
        const std::size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        owned->Read(chunk, want);
        bytes.append(chunk, owned->LastRead());
        if (owned->GetLastError() == wxSTREAM_EOF)
            return true;
        if (owned->GetLastError() != wxSTREAM_NO_ERROR)
            return fail(m_readFailure.empty() ? DataText : m_readFailure);
    }
    return true;
}

bool HttpClient::getText(wxString& text, const wxString& path, const wxMBConv& conv)
{
    // A character takes at most four bytes: a body longer than that many bytes
    // for the longest text allowed cannot decode to an allowed text.
    const std::size_t maxBytes = 4 * MaxTextLength;
    std::string bytes;
    wxInputStream* stream = open(path);
    if (!stream || !readBody(stream, maxBytes, bytes))
        return false;
    if (bytes.size() > maxBytes)
        return fail(TooLargeText);
    const wxString decoded(bytes.data(), conv, bytes.size());
    if (decoded.empty() && !bytes.empty())
        return fail(DataText);
    if (decoded.length() > MaxTextLength)
        return fail(TooLargeText);
    text = decoded;
    return true;
}

bool HttpClient::getXml(wxXmlDocument& document, const wxString& path)
{
    std::string bytes;
    wxInputStream* stream = open(path);
    if (!stream || !readBody(stream, MaxXmlBytes, bytes))
        return false;
    if (bytes.size() > MaxXmlBytes)
        return fail(TooLargeText);
    if (!XmlAnswer::Load(document, bytes.data(), bytes.size()))
        return fail(ParseText);
    return true;
}

bool HttpClient::getImage(Cover& picture, const wxString& path, wxString& contentType, int* size,
                          std::uint64_t maxPixels)
{
    wxInputStream* stream = open(path);
    if (!stream)
        return false;
    std::unique_ptr<wxInputStream> owned(stream);
    const wxString lengthText = GetHeader("Content-Length");
    if (lengthText.empty())
        return fail(DataText);
    unsigned long long length = 0;
    if (parseLength(lengthText, length)) {
        if (length > MaxPictureSize)
            return fail(PictureTooBigText);
        if (size)
            *size = int(length);
    }
    contentType = GetHeader("Content-Type");
    if (contentType != "image/jpeg" && contentType != "image/png")
        return fail(PictureFormatText);

    std::string bytes;
    if (!readBody(owned.release(), MaxPictureSize, bytes))
        return false;
    // A length that is not a number says nothing: the body itself is bounded.
    if (bytes.size() > MaxPictureSize)
        return fail(PictureTooBigText);
    // The picture is checked by decoding it once, and kept as its bytes: the
    // pixels are decoded again only to be shown, so a hundred small files that
    // each decode to a huge picture cost their bytes, not their pixels.
    const PictureHeader header =
        PictureHeader::Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (header.isOk() && header.pixels <= Cover::MaxDecodedPixels && header.pixels > maxPixels)
        return fail(PictureTooBigText);
    Cover received = Cover::FromPictureData(bytes.data(), bytes.size(), contentType);
    PictureHeader checked;
    if (!received.previewImage(std::min<std::uint64_t>(maxPixels, Cover::MaxDecodedPixels), checked))
        return fail(PictureIncorrectText);
    picture = received;
    return true;
}
