// Time and peak memory of web requests that meet hostile answers: a body of
// 200 MB, one that drips a byte a second past the deadline, and a small gzip
// body that inflates to gigabytes, for the common HTTP client and the
// MusicBrainz request. Each row ends at its bound; this prints how soon and
// how much memory it took on the way.
//
//   HostileTransportBench [--timeout SECONDS]

#include "web/HttpClient.h"
#include "web/MusicBrainzRequest.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"

#include <wx/init.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Reads /proc/self/status and returns the number after the first line that begins with field, in
// kB as the kernel reports it; atoll skips the spaces after the label, and -1 means no such line.
long long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::string(field).size());
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void row(const char* name, const std::function<wxString()>& request)
{
    // Resetting first lets VmHWM measure only this request, so a large earlier row does not hide a
    // smaller later one.
    resetPeak();
    const long long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const wxString error = request();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long peak = statusKb("VmHWM:");
    // Peak minus the resident size before gives the growth; for example, 20480 kB before and 30720
    // kB at peak prints +10.0 MB.
    std::printf("%-38s %8.2f s  peak +%7.1f MB  %s\n", name, seconds, (peak - before) / 1024.0,
                static_cast<const char*>(error.utf8_str()));
}

} // namespace

int main(int argc, char** argv)
{
    int timeout = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--timeout" && i + 1 < argc) {
            // A deadline below one second, or text that atoi cannot read, becomes 1.
            timeout = std::max(1, std::atoi(argv[++i]));
        } else {
            // Any other argument, or --timeout without a value, stops with exit code 2.
            std::fprintf(stderr, "usage: %s [--timeout SECONDS]\n", argv[0]);
            return 2;
        }
    }
    wxInitializer initializer;
    // With the proxy variables gone, the clients connect straight to the local servers.
    unsetenv("http_proxy");
    unsetenv("https_proxy");

    WebTestServer server;
    WebTestServer tls(WebTestServer::Tls);
    if (!server.isRunning() || !tls.isRunning()) {
        std::fprintf(stderr, "the local test server did not start\n");
        return 1;
    }
    // 200 << 20 is 209,715,200 bytes.
    const long long mb200 = 200LL << 20;
    for (WebTestServer* s : {&server, &tls}) {
        s->route("/big", WebTestServer::Answer().repeat("a", mb200));
        s->route("/drip", WebTestServer::Answer().repeat("a", 1000).drip(1000));
        // The 4 GiB of one repeated byte is sent gzip-encoded, so the wire carries far less than
        // the client would inflate it to.
        s->route("/bomb", WebTestServer::Answer().repeat("a", 4LL << 30).encoding("gzip"));
        // Each "<a>" is three bytes, so mb200 / 3 repeats keep the XML body near 200 MB.
        s->route("/ws/2/discid/big", WebTestServer::Answer().repeat("<a>", mb200 / 3));
        s->route("/ws/2/discid/drip", WebTestServer::Answer().repeat("a", 1000).drip(1000));
    }
    WebConfig config;
    config.setValue(WebConfig::TimeoutSeconds, wxString::Format("%d", timeout));
    // The TLS server's CA file is what lets the TLS rows get past the handshake to the hostile
    // body.
    config.setValue(WebConfig::CaFile, tls.caFile());
    ScopedWebConfig scoped(config);

    std::printf("deadline %d s; resident before: %.1f MB\n", timeout, statusKb("VmRSS:") / 1024.0);
    for (WebTestServer* s : {&server, &tls}) {
        const wxString host = wxString::FromUTF8(s->address());
        const std::string over = s == &tls ? " (TLS)" : "";
        // Each factory returns a closure that copies host and path, so every row builds a fresh
        // client inside the timed call.
        auto text = [&](const char* path, bool gzip) {
            return [=] {
                HttpClient client(host);
                // Only the gzip row asks for compressed content, so only /bomb is inflated.
                if (gzip)
                    client.SetHeader("Accept-Encoding", "gzip");
                wxString got;
                client.getText(got, path, wxConvUTF8);
                return client.errorText();
            };
        };
        auto xml = [&](const char* path) {
            return [=] {
                HttpClient client(host);
                wxXmlDocument document;
                client.getXml(document, path);
                return client.errorText();
            };
        };
        auto musicBrainz = [&](const char* id) {
            return [=] {
                MusicBrainzRequest request;
                request.run(host, "ZUB-1.8", "discid", id, {});
                return request.errorText();
            };
        };
        // Each server gets the same six rows in the same order, so plain and TLS results line up.
        row(("text, 200 MB" + over).c_str(), text("/big", false));
        row(("XML, 200 MB" + over).c_str(), xml("/big"));
        row(("MusicBrainz, 200 MB" + over).c_str(), musicBrainz("big"));
        row(("text, gzip to 4 GB asked for" + over).c_str(), text("/bomb", true));
        row(("text, a byte a second" + over).c_str(), text("/drip", false));
        row(("MusicBrainz, a byte a second" + over).c_str(), musicBrainz("drip"));
    }
    return 0;
}
