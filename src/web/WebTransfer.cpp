#include "web/WebTransfer.h"

#include "web/GivenUpHosts.h"
#include "web/WebConfig.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <zlib.h>

#include <wx/evtloop.h>
#include <wx/thread.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How often the waiting window thread looks for the result between two rounds
// of events.
constexpr std::chrono::milliseconds PollInterval(20);
// How long a stopped run() waits for its worker to close the connection; the
// worker is woken at once and needs far less.
constexpr std::chrono::seconds StopGrace(5);

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct WebTransfer::Shared {
    std::mutex mutex;
    std::condition_variable done;
    // The connection is closed: a stopped run() waits for no more than this.
    bool closed = false;
    // The answer was read too, when there was something to read.
    bool finished = false;
    std::atomic<bool> stopped{false};
    // The worker's multi handle while it runs, for stop() to wake it.
    CURLM* multi = nullptr;

    Outcome outcome = Failed;
    WebFailure failure;
    Answer answer;

    // Written by the worker alone while it runs.
    std::size_t maxBytes = 0;
    bool gzip = false;
    bool bodyStarted = false;
    bool inflating = false;
    bool inflateEnded = false;
    bool inflateFailed = false;
    bool tooLarge = false;
    z_stream zstream{};

    ~Shared()
    {
        if (inflating)
            inflateEnd(&zstream);
    }

    // Appends up to the bound; false once the bound is passed.
    bool keep(const char* data, std::size_t size)
    {
        const std::size_t room = maxBytes + 1 - std::min(answer.body.size(), maxBytes + 1);
        answer.body.append(data, std::min(size, room));
        if (answer.body.size() > maxBytes) {
            tooLarge = true;
            return false;
        }
        return true;
    }

    bool write(const char* data, std::size_t size)
    {
        if (!bodyStarted) {
            bodyStarted = true;
            // As the clients always did: any Content-Encoding naming gzip.
            if (gzip && answer.header("Content-Encoding").find("gzip") != std::string::npos) {
                inflating = true;
                if (inflateInit2(&zstream, 15 + 16) != Z_OK) {
                    inflating = false;
                    inflateFailed = true;
                    return false;
                }
            }
        }
        if (!inflating)
            return keep(data, size);
        if (inflateEnded)
            return true; // bytes after the gzip stream's end are not the body
        zstream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zstream.avail_in = uInt(size);
        char out[65536];
        while (zstream.avail_in > 0 || zstream.avail_out == 0) {
            zstream.next_out = reinterpret_cast<Bytef*>(out);
            zstream.avail_out = sizeof out;
            const int result = inflate(&zstream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                inflateFailed = true;
                return false;
            }
            if (!keep(out, sizeof out - zstream.avail_out))
                return false;
            if (result == Z_STREAM_END) {
                inflateEnded = true;
                break;
            }
            if (result == Z_BUF_ERROR)
                break;
        }
        return true;
    }

    void header(const char* data, std::size_t size)
    {
        const std::string line(data, size);
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new head (after an interim 1xx answer): the last one counts.
            answer.headers.clear();
            return;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return;
        answer.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
};

namespace {

size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* shared = static_cast<WebTransfer::Shared*>(user);
    const std::size_t bytes = size * count;
    // A short count ends the transfer.
    return shared->write(data, bytes) ? bytes : 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    static_cast<WebTransfer::Shared*>(user)->header(data, size * count);
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<WebTransfer::Shared*>(user)->stopped ? 1 : 0;
}

WebTransfer::Outcome classify(CURLcode code, const WebTransfer::Shared& shared)
{
    if (shared.stopped || code == CURLE_ABORTED_BY_CALLBACK)
        return WebTransfer::Stopped;
    if (shared.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return WebTransfer::TooLarge;
    switch (code) {
    case CURLE_OK:
        return shared.inflating && !shared.inflateEnded ? WebTransfer::Failed : WebTransfer::Complete;
    case CURLE_OPERATION_TIMEDOUT:
        return WebTransfer::TimedOut;
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CIPHER:
        return WebTransfer::ConnectFailed;
    default:
        return WebTransfer::Failed;
    }
}

// What the user is told of a failed transfer. osErrno is the system's error of
// the connection, verifyResult the certificate check's.
WebFailure failureOf(CURLcode code, long osErrno, long verifyResult, long status, const WebTransfer::Shared& shared)
{
    if (shared.stopped || shared.tooLarge)
        return WebFailure();
    switch (code) {
    case CURLE_OK:
        return shared.inflating && !shared.inflateEnded ? WebFailure(WebFailure::Unreadable) : WebFailure();
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_FILESIZE_EXCEEDED:
        return WebFailure();
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return WebFailure::NameNotFound;
    case CURLE_COULDNT_CONNECT:
        return osErrno == ECONNREFUSED ? WebFailure::Refused : WebFailure::Unreachable;
    case CURLE_URL_MALFORMAT:
        return WebFailure::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return WebFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
        // The name is checked by curl once the chain was trusted, which it
        // records as an unspecified failure; OpenSSL names its own check.
        if (verifyResult == X509_V_OK || verifyResult == X509_V_ERR_UNSPECIFIED ||
            verifyResult == X509_V_ERR_HOSTNAME_MISMATCH || verifyResult == X509_V_ERR_IP_ADDRESS_MISMATCH)
            return WebFailure::CertificateName;
        // OpenSSL looks at the dates only once the chain reached a trusted
        // authority: an expired certificate of an unknown one reads as untrusted.
        if (verifyResult == X509_V_ERR_CERT_HAS_EXPIRED || verifyResult == X509_V_ERR_CERT_NOT_YET_VALID)
            return WebFailure::CertificateExpired;
        return WebFailure::CertificateUntrusted;
    case CURLE_SSL_CACERT_BADFILE:
        return WebFailure::CaFileUnreadable;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CIPHER:
        return WebFailure::Handshake;
    case CURLE_HTTP_RETURNED_ERROR:
        return WebFailure(WebFailure::Status, status);
    case CURLE_GOT_NOTHING:
        return WebFailure::NoAnswer;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // A server that aborts the connection is told apart from one whose
        // answer was read and found wrong.
        return osErrno == ECONNRESET ? WebFailure::ConnectionReset : WebFailure::Unreadable;
    default:
        return WebFailure::Unreadable;
    }
}

struct Job {
    std::string url;
    std::string target; // set when the target is not a path of url
    std::vector<std::string> headers;
    bool http10 = true;
    bool failOnError = true;
    long timeoutMs = 60000;
    std::string caFile;
};

std::atomic<int> readingPauseMs{0};
std::atomic<int> readingsStarted{0};
std::atomic<int> readingsRunning{0};

// The tests' stand-in for a slow parse: the reading starts late, and a stop
// meanwhile skips it as a stop before any reading does.
void pauseBeforeReading(const WebTransfer::Shared& shared)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(readingPauseMs.load());
    while (!shared.stopped && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Runs the reader on a complete answer that nobody stopped. A reader that
// throws has read nothing: its result stays as the caller made it.
void read(WebTransfer::Reader& reader, const WebTransfer::Shared& shared)
{
    try {
        reader(shared.answer);
    } catch (const std::exception&) {
    }
}

void Work(const Job& job, const std::shared_ptr<WebTransfer::Shared>& shared, WebTransfer::Reader reader)
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers)
        headers = curl_slist_append(headers, line.c_str());
    CURLcode result = CURLE_FAILED_INIT;
    if (easy && multi) {
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        if (!job.target.empty())
            curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, job.target.c_str());
        curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                         job.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // Bodies are inflated here, and only when gzip was asked for.
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, job.failOnError ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(shared->maxBytes));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        if (!job.caFile.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, job.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, shared.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, shared.get());
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, shared.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_multi_add_handle(multi, easy);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->multi = multi;
        }
        while (!shared->stopped) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE)
                        result = message->data.result;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->multi = nullptr;
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        shared->answer.status = status;
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        long verifyResult = 0;
        curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        shared->failure = failureOf(result, osErrno, verifyResult, status, *shared);
        // Removing the handle and cleaning up closes its connection.
        curl_multi_remove_handle(multi, easy);
    }
    if (easy)
        curl_easy_cleanup(easy);
    if (multi)
        curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->outcome = classify(result, *shared);
    shared->closed = true;
    if (reader && shared->outcome == WebTransfer::Complete && !shared->stopped) {
        // Read without the lock: the waiting thread goes on dispatching
        // events, and a stop leaves this to finish unwatched.
        shared->done.notify_all();
        lock.unlock();
        ++readingsRunning;
        ++readingsStarted;
        pauseBeforeReading(*shared);
        if (!shared->stopped)
            read(reader, *shared);
        // What the reader kept goes here, on this thread, when the caller
        // gave it up.
        reader = nullptr;
        --readingsRunning;
        lock.lock();
    }
    shared->finished = true;
    shared->done.notify_all();
}

} // namespace

std::string WebTransfer::Answer::header(const std::string& name) const
{
    for (const auto& header : headers)
        if (sameName(header.first, name))
            return header.second;
    return std::string();
}

bool WebTransfer::Answer::hasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (sameName(header.first, name))
            return true;
    return false;
}

WebTransfer::WebTransfer() = default;

WebTransfer::~WebTransfer()
{
    // A worker still running (its run() gave up waiting) holds the shared
    // state alone and ends by itself.
    if (m_shared)
        m_shared->stopped = true;
}

std::string WebTransfer::HeaderValue(const std::string& text)
{
    std::string value = text;
    value.erase(std::remove_if(value.begin(), value.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
                value.end());
    return value;
}

std::string WebTransfer::Target(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string target;
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '#') {
            target += '%';
            target += hex[byte >> 4];
            target += hex[byte & 15];
        } else {
            target += c;
        }
    }
    return target.empty() ? std::string("/") : target;
}

WebTransfer::Outcome WebTransfer::run(const Request& request, Answer& answer, Reader reader)
{
    if (m_running)
        return Busy;
    globalInit();
    answer = Answer();
    m_stopped = false;
    m_failure = WebFailure();
    if (GivenUpHosts::IsGivenUp(request.host, m_failure))
        return m_failure.kind == WebFailure::TimedOut ? TimedOut : ConnectFailed;

    Job job;
    job.url = std::string(request.host.origin().utf8_str());
    if (!request.target.empty() && request.target[0] == '/')
        job.url += request.target;
    else
        job.target = request.target.empty() ? std::string("/") : request.target;
    job.headers.push_back("Host: " + HeaderValue(std::string(request.host.authority.utf8_str())));
    bool accept = false;
    for (const std::string& line : request.headers) {
        const std::string name = line.substr(0, line.find(':'));
        if (sameName(name, "Host"))
            job.headers.front() = HeaderValue(line);
        else
            job.headers.push_back(HeaderValue(line));
        accept = accept || sameName(name, "Accept");
    }
    if (!accept)
        job.headers.push_back("Accept:");
    job.http10 = request.http10;
    job.failOnError = request.failOnError;
    job.timeoutMs = std::max(1, request.timeoutMs);
    job.caFile = std::string(WebConfig::Get().value(WebConfig::CaFile).utf8_str());

    auto shared = std::make_shared<Shared>();
    shared->maxBytes = request.maxBytes;
    shared->gzip = request.gzip;
    try {
        std::thread([job, shared, reader = std::move(reader)]() mutable { Work(job, shared, std::move(reader)); })
            .detach();
    } catch (const std::system_error&) {
        return ConnectFailed;
    }
    m_shared = shared;
    m_running = true;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        while (!shared->finished && !m_stopped) {
            wxEventLoopBase* const loop = wxThread::IsMain() ? wxEventLoopBase::GetActive() : nullptr;
            if (!loop) {
                shared->done.wait_for(lock, PollInterval);
                continue;
            }
            // The window's events run (without the lock) between two looks at
            // the result; a handler may call stop(), or start a second run()
            // on this object, which returns Busy.
            lock.unlock();
            loop->DispatchTimeout(int(PollInterval.count()));
            lock.lock();
        }
        if (!shared->finished) {
            // Stopped: the worker was woken and closes its connection now; a
            // reader that already runs is not waited for.
            shared->done.wait_for(lock, StopGrace, [&] { return shared->closed; });
        }
    }
    m_running = false;
    m_shared.reset();
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->finished)
        return Stopped;
    answer = std::move(shared->answer);
    if (m_stopped)
        return Stopped;
    m_failure = shared->failure;
    GivenUpHosts::Note(request.host, m_failure);
    return shared->outcome;
}

void WebTransfer::SetReadingPause(int milliseconds)
{
    readingPauseMs = std::max(0, milliseconds);
}

int WebTransfer::ReadingsStarted()
{
    return readingsStarted;
}

bool WebTransfer::WaitForReadings(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (readingsRunning > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return readingsRunning == 0;
}

void WebTransfer::stop()
{
    if (!m_running || !m_shared)
        return;
    m_stopped = true;
    m_shared->stopped = true;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->multi)
        curl_multi_wakeup(m_shared->multi);
}
