#include "WebTestServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace {

// Without the macro, the script is looked for relative to the current folder.
std::string sourceDir()
{
#ifdef MIVOLT_SOURCE_DIR
    return MIVOLT_SOURCE_DIR;
#else
    return ".";
#endif
}

std::string python()
{
    // Falls back to the bare name, which posix_spawnp then searches for in PATH.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The first line the server prints: its port. Waits at most a few seconds.
int readPort(int fd)
{
    // Reads byte by byte until the newline; only idle polls of 100 ms count, so the limit is 100
    // of them, about ten seconds. EOF, a read error or the limit gives 0, as does a line that is
    // not a number; "43127\n" gives 43127.
    std::string line;
    for (int waited = 0; waited < 100;) {
        pollfd p{fd, POLLIN, 0};
        // A failed poll counts as an idle one.
        if (poll(&p, 1, 100) <= 0) {
            ++waited;
            continue;
        }
        char c;
        if (read(fd, &c, 1) != 1)
            return 0;
        if (c == '\n')
            return std::atoi(line.c_str());
        line += c;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- answers

WebTestServer::Answer& WebTestServer::Answer::status(int code, const std::string& reason)
{
    // An empty reason leaves any earlier reason in the object.
    m_json["status"] = code;
    if (!reason.empty())
        m_json["reason"] = reason;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::header(const std::string& name, const std::string& value)
{
    // Appended as [name, value] pairs, so repeated names are all kept, in the order given.
    m_json["headers"].push_back({name, value});
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::body(const std::string& text)
{
    // Each body setter writes its own key, so calling two of them leaves both in the object.
    m_json["body"] = text;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::bodyBytes(const std::string& bytes)
{
    // Standard base64. For "Hi": n = 2, value = 0x486900, giving the six-bit groups 18, 6, 36 and
    // then padding: "SGk=".
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k)
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            encoded += k <= n ? alphabet[(value >> (18 - 6 * k)) & 63] : '=';
    }
    m_json["bodyBase64"] = encoded;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::bodyFile(const std::string& path)
{
    m_json["bodyFile"] = path;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::rawFile(const std::string& path)
{
    m_json["raw"] = path;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::repeat(const std::string& text, long long count)
{
    m_json["repeat"] = {{"text", text}, {"count", count}};
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::encoding(const std::string& name)
{
    m_json["encoding"] = name;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::contentLength(const std::string& value)
{
    m_json["contentLength"] = value;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::delay(double seconds)
{
    m_json["delay"] = seconds;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::closeAfter(long long bodyBytes)
{
    m_json["closeAfter"] = bodyBytes;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::stall(double seconds)
{
    m_json["stall"] = seconds;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::closeWithoutAnswer()
{
    m_json["close"] = true;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::reset()
{
    m_json["reset"] = true;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::drip(int ms)
{
    m_json["drip"] = ms;
    return *this;
}

WebTestServer::Answer& WebTestServer::Answer::signedWith(const std::string& secret)
{
    m_json["signed"] = {{"secret", secret}};
    return *this;
}

// ---------------------------------------------------------------- requests

std::string WebTestServer::Request::header(const std::string& name) const
{
    // Case-insensitive, first match wins; an absent header and an empty one both give "", which
    // hasHeader tells apart.
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return std::string();
}

bool WebTestServer::Request::hasHeader(const std::string& name) const
{
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- server

namespace {

// Runs a program found through PATH with its output thrown away; true when it
// ran and exited with 0.
bool runQuietly(const std::vector<std::string>& args)
{
    // The pointers stay valid while args lives; posix_spawnp does not write through them, hence
    // the const_cast.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is inherited, unlike RunQuietly in QuietRun.h, which also sends it to
    // /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A program ended by a signal, or one that could not be reaped, counts as failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A self-signed certificate for 127.0.0.1 (or for another name) and its key,
// in folder.
bool makeCertificate(const std::string& folder, bool otherName)
{
    const std::string key = folder + "/key.pem";
    const std::string cert = folder + "/cert.pem";
    const char* subject = otherName ? "/CN=other.test" : "/CN=127.0.0.1";
    const char* altName = otherName ? "subjectAltName=DNS:other.test" : "subjectAltName=IP:127.0.0.1";
    // -nodes leaves the key unencrypted, so the server loads it without a passphrase.
    if (!runQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", subject,
                     "-addext", altName, "-keyout", key, "-out", cert}))
        return false;
    // Also requires both files to be there and readable, whatever openssl's exit status.
    return access(cert.c_str(), R_OK) == 0 && access(key.c_str(), R_OK) == 0;
}

// A certificate for 127.0.0.1 that expired in 2020, signed by a test CA of
// today (ca.pem) in folder: "openssl req" makes only certificates valid from
// now, "openssl ca" takes any dates.
bool makeExpiredCertificate(const std::string& folder)
{
    const std::string ca = folder + "/ca.pem";
    const std::string caKey = folder + "/ca-key.pem";
    const std::string config = folder + "/ca.cnf";
    {
        std::ofstream out(config);
        // The minimal configuration "openssl ca" needs: its index and serial files, a policy that
        // takes the supplied commonName, and an IP subjectAltName for the leaf.
        out << "[ca]\ndefault_ca = test\n[test]\ndatabase = " << folder << "/index.txt\nnew_certs_dir = " << folder
            << "\nserial = " << folder << "/serial\ndefault_md = sha256\npolicy = any\nx509_extensions = leaf\n"
            << "[any]\ncommonName = supplied\n[leaf]\nsubjectAltName = IP:127.0.0.1\n";
        // The index must exist, even empty, and the serial must hold a first number before
        // signing.
        std::ofstream(folder + "/index.txt").flush();
        std::ofstream(folder + "/serial") << "01\n";
    }
    const std::string key = folder + "/key.pem";
    const std::string request = folder + "/leaf.csr";
    const std::string cert = folder + "/cert.pem";
    // Each step runs only when the one before succeeded: the CA, then a request for the leaf, then
    // the leaf signed by the CA with the fixed window given by -startdate and -enddate.
    return runQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=Mivolt test CA", "-keyout", caKey, "-out", ca}) &&
           runQuietly({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", key,
                       "-out", request}) &&
           runQuietly({"openssl", "ca", "-batch", "-config", config, "-cert", ca, "-keyfile", caKey, "-in", request,
                       "-out", cert, "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-notext"}) &&
           access(cert.c_str(), R_OK) == 0 && access(key.c_str(), R_OK) == 0;
}

} // namespace

// Every mode but Plain uses TLS; only TlsExpired uses a separate CA.
WebTestServer::WebTestServer(Mode mode) : m_tls(mode != Plain), m_expired(mode == TlsExpired)
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the name must be a writable array.
    char folder[] = "/tmp/mivolt-webserver-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot make the web server's folder");
    m_folder = folder;
    // Written before the script starts, so that its first read finds a file.
    writeRoutes();
    // When a certificate cannot be made, the server is not started.
    if (mode == TlsExpired ? !makeExpiredCertificate(m_folder)
                           : m_tls && !makeCertificate(m_folder, mode == TlsOtherName))
        return;

    int toChild[2], fromChild[2];
    // Close-on-exec: other programs a test starts must not hold the server's
    // input open, or it would outlive the test.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the web server's pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto 0 and 1 gives the child copies without close-on-exec, so they survive the exec
    // while the originals close.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    const std::string interpreter = python();
    const std::string script = sourceDir() + "/tests/support/web_test_server.py";
    const std::string source = sourceDir();
    // TlsWithoutCommonVersion passes the script a different TLS flag.
    const std::string tlsFlag = mode == TlsWithoutCommonVersion ? "--tls-1.0" : "--tls";
    // For Plain the fifth entry is nullptr, which ends the argument list there.
    char* argv[] = {const_cast<char*>(interpreter.c_str()), const_cast<char*>(script.c_str()),
                    const_cast<char*>(m_folder.c_str()), const_cast<char*>(source.c_str()),
                    m_tls ? const_cast<char*>(tlsFlag.c_str()) : nullptr, nullptr};
    const int spawned = posix_spawnp(&m_pid, interpreter.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, so reading the port sees EOF if the script dies, and
    // closing m_stdin later is the script's only open writer.
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    // m_pid = -1 keeps the destructor from signalling or waiting on a process that never started.
    if (spawned != 0) {
        m_pid = -1;
        close(fromChild[0]);
        return;
    }
    // Blocks until the script prints its port or readPort gives up.
    m_port = readPort(fromChild[0]);
    close(fromChild[0]);
}

WebTestServer::~WebTestServer()
{
    // Closes the script's input first, then SIGTERM; waitpid reaps it so no zombie is left.
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    std::error_code ignored;
    // The error_code overload does not throw from a destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

std::string WebTestServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string WebTestServer::address() const
{
    // Only the TLS address carries a scheme; the plain one is host:port alone.
    return m_tls ? "https://" + host() : host();
}

std::string WebTestServer::caFile() const
{
    // The expired leaf is checked against the CA that signed it; the self-signed certificate is
    // its own CA; plain HTTP has none.
    if (m_expired)
        return m_folder + "/ca.pem";
    return m_tls ? m_folder + "/cert.pem" : std::string();
}

void WebTestServer::route(const std::string& target, const Answer& answer)
{
    // A second answer for the same target replaces the first.
    m_routes[target] = answer.json();
    writeRoutes();
}

void WebTestServer::clearRoutes()
{
    m_routes = nlohmann::json::object();
    writeRoutes();
}

void WebTestServer::writeRoutes() const
{
    // Renamed into place, so that the server never reads half a file.
    const std::string path = m_folder + "/routes.json";
    {
        std::ofstream out(path + ".new", std::ios::trunc);
        out << m_routes.dump();
    }
    // rename replaces the old file in one step, on the same file system.
    std::rename((path + ".new").c_str(), path.c_str());
}

std::vector<WebTestServer::Request> WebTestServer::requests() const
{
    std::vector<Request> result;
    std::ifstream in(m_folder + "/requests.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions turns a bad line, such as a half-written last one, into a
        // discarded value that is skipped.
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_discarded())
            continue;
        Request request;
        // A record without "line" gives an empty line.
        request.line = record.value("line", "");
        for (const auto& h : record["headers"])
            request.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
        result.push_back(std::move(request));
    }
    return result;
}

void WebTestServer::clearRequests()
{
    // Once the file is gone, requests() opens nothing and returns an empty list.
    std::remove((m_folder + "/requests.jsonl").c_str());
}
