#pragma once

// What the tests of the cover clients share: a cache folder of their own, the
// header-only picture decoder, the local server named as the service's host in
// the web settings, and process-wide caches emptied before and after.

#include "web/CacheFolder.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include "HeaderDecoder.h"
#include "Mp3Builder.h"
#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace webtest {

class CoverClientFixture : public ::testing::Test {
protected:
    // With mode Tls the server speaks HTTPS, trusted through the CA file
    // setting.
    explicit CoverClientFixture(WebConfig::Item hostItem, WebTestServer::Mode mode = WebTestServer::Plain)
        : server(mode)
    {
        PictureDecoder::Install(&decoder);
        config.setValue(WebConfig::TimeoutSeconds, "5");
        config.setValue(hostItem, server.address());
        config.setValue(WebConfig::CaFile, server.caFile());
        scoped = std::make_unique<ScopedWebConfig>(config);
        resetCaches();
    }
    ~CoverClientFixture() override
    {
        resetCaches();
        CacheFolder::Reset();
        PictureDecoder::Install(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    // Empties the process-wide caches without writing their files.
    void resetCaches()
    {
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
        CacheFolder::SetForTests(folder);
    }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return lstat(dir.path(name).c_str(), &st) == 0;
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& r : server.requests())
            result.push_back(r.line);
        return result;
    }
    // "http://127.0.0.1:PORT" + path ("https://" for a TLS server).
    std::string url(const std::string& path) const
    {
        return (server.caFile().empty() ? "http://" : "https://") + server.host() + path;
    }
    void picture(const std::string& path, const std::string& bytes)
    {
        server.route(path, WebTestServer::Answer().header("Content-Type", "image/jpeg").bodyBytes(bytes));
    }

    HeaderDecoder decoder;
    fixture::TempDir dir;
    wxString folder = wxString::FromUTF8(dir.path());
    WebTestServer server;
    WebConfig config;
    std::unique_ptr<ScopedWebConfig> scoped;
};

} // namespace webtest
