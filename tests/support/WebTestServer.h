#pragma once

// A local web server for the tests of the web clients.
//
//     WebTestServer server;                        // 127.0.0.1, a free port
//     server.route("/path", WebTestServer::Answer().body("text"));
//     server.route("/cddb.cgi?cmd=x", WebTestServer::Answer().bodyFile("web/answers/x.txt"));
//     server.route("/slow", WebTestServer::Answer().delay(5));
//     HttpClient client(server.host());            // "127.0.0.1:PORT"
//     ...
//     server.requests()[0].line                    // "GET /path HTTP/1.0"
//     server.requests()[0].header("User-Agent")
//
// It runs tests/support/web_test_server.py (Python's standard library) in a
// folder of its own; the script's top comment lists every kind of answer.
// Recorded answers are files under tests/ (bodyFile, raw). Routes are matched
// by the whole request target, then by the path, then by "prefix*". A request
// with no route gets a 404. The server listens on 127.0.0.1 only, is stopped by
// the destructor and stops by itself when the test program ends. Two instances
// are two independent servers.
//
//     WebTestServer tls(WebTestServer::Tls);       // HTTPS with a certificate for 127.0.0.1
//     config.setValue(WebConfig::CaFile, tls.caFile());
//     HttpClient client(tls.address());            // "https://127.0.0.1:PORT"
//
// The TLS server's certificate is made for the server when it starts (with the
// openssl command); caFile() is the file a client trusts it through. Two TLS
// servers fail on purpose: TlsOtherName's certificate is made out for
// "other.test", and TlsWithoutCommonVersion speaks no TLS version above 1.0, so
// that its handshake with a client of today fails. TlsExpired's certificate
// expired in 2020; caFile() is the CA that signed it, valid today.

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class WebTestServer {
public:
    class Answer {
    public:
        Answer& status(int code, const std::string& reason = std::string());
        Answer& header(const std::string& name, const std::string& value);
        Answer& body(const std::string& text);
        // Any bytes (a picture).
        Answer& bodyBytes(const std::string& bytes);
        // A file relative to tests/.
        Answer& bodyFile(const std::string& path);
        Answer& rawFile(const std::string& path);
        // text repeated count times, generated while it is sent.
        Answer& repeat(const std::string& text, long long count);
        // "gzip" or "x-gzip": compressed while sent, Content-Encoding added.
        Answer& encoding(const std::string& name);
        // A Content-Length sent as it is ("none" sends none).
        Answer& contentLength(const std::string& value);
        Answer& delay(double seconds);
        Answer& closeAfter(long long bodyBytes);
        // Keeps the connection open and silent after the body.
        Answer& stall(double seconds);
        // Closes the connection without answering.
        Answer& closeWithoutAnswer();
        // Resets the connection (SO_LINGER 0) after reading the request,
        // without a byte of answer.
        Answer& reset();
        // Sends the body one byte every ms milliseconds (after the head, which
        // goes at once).
        Answer& drip(int ms);
        // Answers only a request whose query is signed with secret (HMAC-SHA256
        // over the method, the Host header, the path and the query); a 403
        // otherwise.
        Answer& signedWith(const std::string& secret);

        const nlohmann::json& json() const { return m_json; }

    private:
        nlohmann::json m_json = nlohmann::json::object();
    };

    struct Request {
        std::string line;
        std::vector<std::pair<std::string, std::string>> headers;
        // The first header of that name (any case); empty when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    enum Mode { Plain, Tls, TlsOtherName, TlsWithoutCommonVersion, TlsExpired };

    explicit WebTestServer(Mode mode = Plain);
    ~WebTestServer();
    WebTestServer(const WebTestServer&) = delete;
    WebTestServer& operator=(const WebTestServer&) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "127.0.0.1:PORT", the host text the clients are given.
    std::string host() const;
    // The host setting that reaches the server: host() for a plain server,
    // "https://" + host() for a TLS one.
    std::string address() const;
    // The CA file of a TLS server's certificate; "" for a plain server.
    std::string caFile() const;

    // Routes take effect at the next request.
    void route(const std::string& target, const Answer& answer);
    void clearRoutes();

    // Every request received so far, in order.
    std::vector<Request> requests() const;
    void clearRequests();

private:
    void writeRoutes() const;

    std::string m_folder;
    nlohmann::json m_routes = nlohmann::json::object();
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    bool m_tls = false;
    bool m_expired = false;
};
