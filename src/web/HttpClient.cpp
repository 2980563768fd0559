#include "web/HttpClient.h"

#include "tags/Cover.h"
#include "tags/PictureHeader.h"
#include "web/WebConfig.h"
#include "web/WebHost.h"
#include "web/XmlAnswer.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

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

// The default identification, as the clients always sent it.
const std::string DefaultUserAgent = std::string(wxString(wxVERSION_STRING).utf8_str());

bool parseLength(const wxString& text, unsigned long long& value)
{
    if (text.empty() || !text.IsNumber())
        return false;
    return text.ToULongLong(&value);
}

} // namespace

wxString HttpClient::HostName(const wxString& host)
{
    WebHost parsed;
    return WebHost::Parse(host, parsed) ? parsed.authority : host;
}

wxString HttpClient::WithHost(const wxString& text, const wxString& host, const WebFailure& failure)
{
    const wxString name = HostName(host);
    const wxString what = failure.text();
    if (name.empty() && what.empty())
        return text;
    if (name.empty() || what.empty())
        return text + " (" + name + what + ")";
    return text + " (" + name + ": " + what + ")";
}

HttpClient::HttpClient(const wxString& host) : m_host(host) {}

HttpClient::~HttpClient() = default;

void HttpClient::setHost(const wxString& host)
{
    m_host = host;
}

wxString HttpClient::origin() const
{
    WebHost parsed;
    return WebHost::Parse(m_host, parsed) ? parsed.origin() : wxString();
}

void HttpClient::stop()
{
    if (m_busy)
        m_stopped = true;
    m_transfer.stop();
}

void HttpClient::Close()
{
    if (m_busy)
        m_closed = true;
    m_transfer.stop();
}

void HttpClient::Destroy()
{
    if (m_busy) {
        m_destroyWhenDone = true;
        stop();
        return;
    }
    delete this;
}

void HttpClient::SetHeader(const wxString& name, const wxString& value)
{
    for (auto& header : m_requestHeaders) {
        if (header.first.CmpNoCase(name) == 0) {
            header.second = value;
            return;
        }
    }
    m_requestHeaders.emplace_back(name, value);
}

wxString HttpClient::GetHeader(const wxString& name) const
{
    return wxString::From8BitData(m_answer.header(std::string(name.utf8_str())).c_str());
}

bool HttpClient::fail(const wxString& text)
{
    m_error = true;
    m_errorText = text;
    return false;
}

bool HttpClient::failWithHost(const wxString& text, const WebFailure& failure)
{
    return fail(WithHost(text, m_host, failure));
}

WebTransfer::Outcome HttpClient::transfer(const wxString& path, std::size_t maxBytes, WebTransfer::Reader reader)
{
    if (m_busy) {
        // A second request from a handler that runs during the first one's
        // wait: the first keeps its connection and its state.
        return WebTransfer::Busy;
    }
    m_error = false;
    m_errorText.clear();
    m_transferFailure = WebFailure();
    m_stopped = false;
    m_closed = false;
    m_answer = WebTransfer::Answer();
    // The headers set for this request go out with it alone, whatever becomes
    // of it.
    std::vector<std::pair<wxString, wxString>> headers;
    headers.swap(m_requestHeaders);

    WebTransfer::Request request;
    if (!WebHost::Parse(m_host, request.host))
        return WebTransfer::ConnectFailed;
    request.target = WebTransfer::Target(std::string(path.utf8_str()));
    bool userAgent = false;
    for (const auto& header : headers) {
        const std::string name = WebTransfer::HeaderValue(std::string(header.first.utf8_str()));
        if (name.empty() || name.find(':') != std::string::npos || header.first.CmpNoCase("Host") == 0)
            continue;
        request.headers.push_back(name + ": " + WebTransfer::HeaderValue(std::string(header.second.utf8_str())));
        userAgent = userAgent || header.first.CmpNoCase("User-Agent") == 0;
        if (header.first.CmpNoCase("Accept-Encoding") == 0 && header.second.Lower().Contains("gzip"))
            request.gzip = true;
    }
    if (!userAgent)
        request.headers.push_back("User-Agent: " + DefaultUserAgent);
    request.http10 = true;
    request.maxBytes = maxBytes;
    request.timeoutMs = WebConfig::Get().timeoutSeconds() * 1000;

    if (reader) {
        reader = [read = std::move(reader)](const WebTransfer::Answer& answer) {
            if (HasHead(answer))
                read(answer);
        };
    }
    m_busy = true;
    const WebTransfer::Outcome outcome = m_transfer.run(request, m_answer, std::move(reader));
    m_busy = false;
    m_transferFailure = m_transfer.failure();
    if (m_stopped)
        return WebTransfer::Stopped;
    return outcome;
}

bool HttpClient::failed(WebTransfer::Outcome outcome)
{
    const WebFailure failure = m_transferFailure;
    switch (outcome) {
    case WebTransfer::Complete:
        // Informational, success and redirection answers are returned;
        // redirections are followed by the callers that want to.
        return failWithHost(DataText,
                            m_answer.status >= 400 ? WebFailure(WebFailure::Status, m_answer.status)
                                                   : WebFailure(WebFailure::Unreadable));
    case WebTransfer::ConnectFailed:
        return failWithHost(ConnectText, failure);
    case WebTransfer::TimedOut:
        return failWithHost(TimeoutText, failure);
    case WebTransfer::TooLarge:
        return failWithHost(TooLargeText, WebFailure());
    case WebTransfer::Stopped:
        return fail(m_closed && !m_stopped ? WithHost(DataText, m_host) : StoppedText);
    case WebTransfer::Busy:
        m_error = true;
        return false;
    case WebTransfer::Failed:
        break;
    }
    return failWithHost(DataText, failure.failed() ? failure : WebFailure(WebFailure::Unreadable));
}

wxInputStream* HttpClient::open(const wxString& path)
{
    const WebTransfer::Outcome outcome = transfer(path, MaxXmlBytes);
    if (m_destroyWhenDone) {
        delete this;
        return nullptr;
    }
    if (outcome == WebTransfer::Busy)
        return nullptr;
    if (outcome != WebTransfer::Complete || !hasHead()) {
        failed(outcome);
        return nullptr;
    }
    auto* stream = new wxMemoryOutputStream;
    stream->Write(m_answer.body.data(), m_answer.body.size());
    wxInputStream* input = new wxMemoryInputStream(*stream);
    delete stream;
    return input;
}

namespace {

// A text answer decoded on the transfer's worker. It is shared with the
// worker: after a stop the worker still owns it and deletes it when the
// reading ends.
struct ReadText {
    enum Result { NotRead, Decoded, Unreadable, TooLong };
    Result result = NotRead;
    wxString text;
};

} // namespace

bool HttpClient::getText(wxString& text, const wxString& path, const wxMBConv& conv, const TextReader& read)
{
    auto readText = std::make_shared<ReadText>();
    // The converter is the caller's, which may be gone when a stopped
    // worker decodes.
    std::shared_ptr<const wxMBConv> ownConv(conv.Clone());
    // A character takes at most four bytes: a body longer than that many bytes
    // for the longest text allowed cannot decode to an allowed text.
    const WebTransfer::Outcome outcome =
        transfer(path, 4 * MaxTextLength, [readText, ownConv, read](const WebTransfer::Answer& answer) {
            const std::string& bytes = answer.body;
            readText->text = wxString(bytes.data(), *ownConv, bytes.size());
            if (readText->text.empty() && !bytes.empty()) {
                readText->result = ReadText::Unreadable;
            } else if (readText->text.length() > MaxTextLength) {
                readText->result = ReadText::TooLong;
            } else {
                readText->result = ReadText::Decoded;
                if (read)
                    read(readText->text, wxString::From8BitData(answer.header("Content-Type").c_str()));
            }
        });
    if (m_destroyWhenDone) {
        delete this;
        return false;
    }
    if (outcome == WebTransfer::Busy)
        return false;
    if (outcome != WebTransfer::Complete || !hasHead())
        return failed(outcome);
    switch (readText->result) {
    case ReadText::Decoded:
        break;
    case ReadText::TooLong:
        return failWithHost(TooLargeText, WebFailure());
    case ReadText::NotRead:
    case ReadText::Unreadable:
        return failWithHost(DataText, WebFailure::Unreadable);
    }
    text.swap(readText->text);
    return true;
}

namespace {

// An XML answer read on the transfer's worker, shared with it as ReadText is.
struct ReadXml {
    wxXmlDocument document;
    bool read = false;
};

} // namespace

bool HttpClient::getXml(wxXmlDocument& document, const wxString& path)
{
    auto readXml = std::make_shared<ReadXml>();
    // Nesting is measured on the bytes before a tree is built: the document's
    // nodes free their children recursively. The answer is read on the
    // worker, where no window waits for it.
    const WebTransfer::Outcome outcome = transfer(path, MaxXmlBytes, [readXml](const WebTransfer::Answer& answer) {
        readXml->read = XmlAnswer::Load(readXml->document, answer.body.data(), answer.body.size());
    });
    if (m_destroyWhenDone) {
        delete this;
        return false;
    }
    if (outcome == WebTransfer::Busy)
        return false;
    if (outcome != WebTransfer::Complete || !hasHead())
        return failed(outcome);
    // The text says what failed: no cause is added beside the server.
    if (!readXml->read)
        return failWithHost(ParseText, WebFailure());
    document.SetVersion(readXml->document.GetVersion());
    document.SetFileEncoding(readXml->document.GetFileEncoding());
    document.SetDoctype(readXml->document.GetDoctype());
    document.SetDocumentNode(readXml->document.DetachDocumentNode());
    return true;
}

bool HttpClient::getImage(Cover& picture, const wxString& path, wxString& contentType, int* size,
                          std::uint64_t maxPixels)
{
    const WebTransfer::Outcome outcome = transfer(path, MaxPictureSize);
    if (m_destroyWhenDone) {
        delete this;
        return false;
    }
    if (outcome == WebTransfer::Busy)
        return false;
    // The head's checks come first, as they did when the body was read after
    // them; a Content-Length over the bound ends the transfer in the head.
    if (outcome == WebTransfer::TooLarge && m_answer.body.empty())
        return fail(PictureTooBigText);
    if (!hasHead() || (outcome != WebTransfer::Complete && outcome != WebTransfer::TooLarge &&
                       outcome != WebTransfer::Failed))
        return failed(outcome == WebTransfer::Complete ? WebTransfer::Failed : outcome);
    const wxString lengthText = GetHeader("Content-Length");
    if (lengthText.empty())
        return failWithHost(DataText, WebFailure::Unreadable);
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
    if (outcome == WebTransfer::TooLarge)
        return fail(PictureTooBigText);
    if (outcome != WebTransfer::Complete)
        return failed(outcome);
    const std::string& bytes = m_answer.body;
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
