// What hostile web answers cost the web clients: each case runs in a child
// process of its own against the local test server, and the client's time
// (from its call to its answer) and the child's peak memory (its maximum
// resident set, about 15 MB of it the process itself) are printed.
//
//   HostileAnswerBench            every case
//   HostileAnswerBench FILTER     the cases whose name holds FILTER
//
// Cases, for the XML readers (the cover-product search, the Discogs XML
// release, the common XML fetch of AcoustID and LyricWiki) and the JSON
// readers (the Discogs search and JSON release): elements nested 200,000
// deep, the same gzip-encoded, a 200 MB body; and a Discogs release of 100
// pictures of about 58 KB that each decode to 4096x4096. A drip of one byte
// per second needs a server that drips: not measured here.
//
// Wide answers (tests/web/WideAnswers.h: one element of many attributes or
// namespace declarations, a text of many pieces), each as large as its
// reader's bound lets through: the common XML fetch (2 MB), the Discogs XML
// release as gzip (512 K characters) and a MusicBrainz release (16 MB).

#include "app/WxImageDecoder.h"
#include "core/Utilities.h"
#include "web/AmazonClient.h"
#include "web/CacheFolder.h"
#include "web/DiscogsClient.h"
#include "web/HttpClient.h"
#include "web/LyricsHtml.h"
#include "web/MusicBrainzRequest.h"
#include "web/RequestSpacing.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"
#include "WideAnswers.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// When the client was called: what comes before (the server's routes, the
// pictures made) is not the client's time.
std::chrono::steady_clock::time_point clientStart;

void clientStarts()
{
    clientStart = std::chrono::steady_clock::now();
}

struct Case {
    std::string name;
    std::function<std::string(WebTestServer&)> run; // what the client said
};

// A PNG of side x side in one colour: small, large when decoded.
std::string plainPng(int side)
{
    wxImage image(side, side);
    image.SetRGB(wxRect(0, 0, side, side), 40, 90, 160);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

WebTestServer::Answer nested(const char* contentType, const char* open, long long levels, bool gzip)
{
    WebTestServer::Answer answer = WebTestServer::Answer().header("Content-Type", contentType).repeat(open, levels);
    if (gzip)
        answer.encoding("gzip");
    return answer;
}

WebTestServer::Answer huge(const char* contentType)
{
    return WebTestServer::Answer().header("Content-Type", contentType).repeat("<a>x</a>", 200LL * 1000 * 1000 / 8);
}

std::string amazonSearch(WebTestServer& server, const WebTestServer::Answer& answer)
{
    server.route("/onca/xml", answer);
    clientStarts();
    AmazonClient client;
    return client.search("Band", "Album") ? "found" : client.errorText().utf8_string();
}

std::string discogsRelease(WebTestServer& server, const WebTestServer::Answer& answer)
{
    server.route("/releases/9", answer);
    clientStarts();
    DiscogsClient client;
    if (!client.release("http://x/releases/9"))
        return client.errorText().utf8_string();
    return std::to_string(client.covers().size()) + " pictures";
}

std::string discogsSearch(WebTestServer& server, const WebTestServer::Answer& answer)
{
    server.route("/database/search", answer);
    clientStarts();
    DiscogsClient client;
    return client.search("Band", "Album") ? "found" : client.errorText().utf8_string();
}

std::string getXml(WebTestServer& server, const WebTestServer::Answer& answer)
{
    server.route("/xml", answer);
    clientStarts();
    HttpClient client(wxString::FromUTF8(server.host()));
    wxXmlDocument document;
    return client.getXml(document, "/xml") ? "parsed" : client.errorText().utf8_string();
}

std::string musicBrainzRelease(WebTestServer& server, const std::string& body)
{
    server.route("/ws/2/release/x", WebTestServer::Answer().header("Content-Type", "application/xml").body(body));
    clientStarts();
    MusicBrainzRequest request;
    const MusicBrainzRequest::Outcome outcome =
        request.run(wxString::FromUTF8(server.host()), "Bench-1.0", "release", "x", MusicBrainzRequest::Params());
    return outcome == MusicBrainzRequest::Answered ? "read" : request.errorText().utf8_string();
}

// Each answer is made in the case's own process, so that the others' do not
// count in its memory.
void addWideCases(std::vector<Case>& all)
{
    const WideFrame getXmlFrame{"<r", "<t>", "</t>", "</r>"};
    const WideFrame discogsFrame{"<resp stat='ok'", "<release><notes>", "</notes></release>", "</resp>"};
    const WideFrame musicBrainzFrame{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\"",
                                     "<release id=\"x\"><title>", "</title></release>", "</metadata>"};
    for (int shape = 0; shape < WideShapes; ++shape) {
        // The names alone, from answers of a few bytes.
        const std::string name = wideAnswer(shape, getXmlFrame, 256).name;
        all.push_back({"AcoustID/LyricWiki getXml, wide: " + name, [=](WebTestServer& s) {
                           const std::string body = wideAnswer(shape, getXmlFrame, HttpClient::MaxXmlBytes).body;
                           return getXml(s, WebTestServer::Answer().header("Content-Type", "text/xml").body(body));
                       }});
        all.push_back({"Discogs release XML gzip, wide: " + name, [=](WebTestServer& s) {
                           const std::string body = wideAnswer(shape, discogsFrame, HttpClient::MaxTextLength).body;
                           return discogsRelease(
                               s, WebTestServer::Answer().header("Content-Type", "text/xml").body(body).encoding("gzip"));
                       }});
        all.push_back({"MusicBrainz release, wide: " + name, [=](WebTestServer& s) {
                           return musicBrainzRelease(
                               s, wideAnswer(shape, musicBrainzFrame, MusicBrainzRequest::MaxAnswerBytes).body);
                       }});
    }
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const bool gzip : {false, true}) {
        const std::string how = gzip ? "nested 200,000 gzip" : "nested 200,000";
        all.push_back({"cover-product search XML, " + how,
                       [=](WebTestServer& s) { return amazonSearch(s, nested("text/xml", "<a>", 200000, gzip)); }});
        all.push_back({"Discogs release XML, " + how + " (170,000: the text bound)",
                       [=](WebTestServer& s) { return discogsRelease(s, nested("text/xml", "<a>", 170000, gzip)); }});
        all.push_back({"AcoustID/LyricWiki getXml, " + how,
                       [=](WebTestServer& s) { return getXml(s, nested("text/xml", "<a>", 200000, gzip)); }});
        all.push_back({"Discogs release JSON, " + how,
                       [=](WebTestServer& s) { return discogsRelease(s, nested("application/json", "[", 200000, gzip)); }});
        all.push_back({"Discogs search JSON, " + how,
                       [=](WebTestServer& s) { return discogsSearch(s, nested("application/json", "[", 200000, gzip)); }});
    }
    all.push_back({"cover-product search XML, 200 MB", [](WebTestServer& s) { return amazonSearch(s, huge("text/xml")); }});
    all.push_back({"Discogs release XML, 200 MB", [](WebTestServer& s) { return discogsRelease(s, huge("text/xml")); }});
    all.push_back({"AcoustID/LyricWiki getXml, 200 MB", [](WebTestServer& s) { return getXml(s, huge("text/xml")); }});
    all.push_back({"Discogs search JSON, 200 MB",
                   [](WebTestServer& s) { return discogsSearch(s, huge("application/json")); }});
    all.push_back({"Discogs release, 100 pictures 4096x4096", [](WebTestServer& s) {
                       const std::string png = plainPng(4096);
                       std::string images;
                       for (int i = 0; i < 100; ++i) {
                           const std::string path = "/img/" + std::to_string(i) + ".png";
                           s.route(path, WebTestServer::Answer().header("Content-Type", "image/png").bodyBytes(png));
                           images += std::string(i ? "," : "") + "{\"type\":\"secondary\",\"uri\":\"http://" +
                                     s.host() + path + "\",\"width\":500,\"height\":500}";
                       }
                       const std::string json = "{\"images\":[" + images + "]}";
                       return discogsRelease(
                                  s, WebTestServer::Answer().header("Content-Type", "application/json").body(json)) +
                              " (PNG of " + std::to_string(png.size() / 1024) + " KB)";
                   }});
    addWideCases(all);
    // The text work on answers: the name normaliser and the search-site
    // table finder.
    all.push_back({"NormalizeForMatching of \"a the \" x 80,000", [](WebTestServer&) {
                       wxString text;
                       for (int i = 0; i < 80000; ++i)
                           text += "a the ";
                       clientStarts();
                       return "key of " + std::to_string(NormalizeForMatching(text).length()) + " characters";
                   }});
    all.push_back({"table finder on 518 KB of <table>", [](WebTestServer&) {
                       wxString page;
                       for (int i = 0; i < 74000; ++i)
                           page += "<table>";
                       clientStarts();
                       return "table of " + std::to_string(LyricsHtml::TitledTable(page, "Search Results").length()) +
                              " characters";
                   }});
    return all;
}

void runCase(const Case& c)
{
    WebTestServer server;
    if (!server.isRunning()) {
        std::printf("no test server\n");
        std::exit(3);
    }
    WebConfig config;
    config.setValue(WebConfig::TimeoutSeconds, "10");
    config.setValue(WebConfig::AmazonHost, wxString::FromUTF8(server.host()));
    config.setValue(WebConfig::DiscogsHost, wxString::FromUTF8(server.host()));
    ScopedWebConfig scoped(config);
    char folder[] = "/tmp/hostile-bench-XXXXXX";
    if (mkdtemp(folder))
        CacheFolder::SetForTests(folder);
    const std::string said = c.run(server);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clientStart).count();
    std::printf("%.2f\t%s", seconds, said.c_str());
    std::fflush(stdout);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-66s %9s %11s  %s\n", "case", "time s", "peak RSS MB", "answer");
    for (const Case& c : cases()) {
        if (!filter.empty() && c.name.find(filter) == std::string::npos)
            continue;
        std::fflush(stdout);
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            wxInitializer init;
            wxInitAllImageHandlers();
            WxImageDecoder::Install();
            runCase(c);
            _exit(0);
        }
        close(pipeFds[1]);
        std::string said;
        char buffer[512];
        ssize_t got;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, std::size_t(got));
        close(pipeFds[0]);
        int status = 0;
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        double seconds = -1;
        const std::size_t tab = said.find('\t');
        if (tab != std::string::npos) {
            seconds = std::atof(said.substr(0, tab).c_str());
            said.erase(0, tab + 1);
        }
        if (WIFSIGNALED(status))
            said += " [killed by signal " + std::to_string(WTERMSIG(status)) + "]";
        std::printf("%-66s %9.2f %11.1f  %s\n", c.name.c_str(), seconds, usage.ru_maxrss / 1024.0, said.c_str());
    }
    return 0;
}
