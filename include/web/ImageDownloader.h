#pragma once

#include "tags/Cover.h"
#include "web/OwnedHttpClient.h"

#include <wx/string.h>

// Fetches one picture by its full address (the picture a fingerprint answer
// named). Only an http or https address of a plain host is asked for; the
// picture is bounded and checked like every picture the web clients fetch.
class ImageDownloader {
public:
    // The header the picture hosts are sent.
    static const char* const UserAgent;

    ImageDownloader();
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // True when a JPEG or PNG picture came; it keeps the byte count received.
    bool download(const wxString& url);
    // Ends a download that is waiting (from a handler that runs during the
    // wait): it fails.
    void stop();

    const Cover& cover() const { return m_cover; }
    // Why the last download failed; empty when the address was not usable.
    const wxString& errorText() const { return m_errorText; }

private:
    OwnedHttpClient m_http;
    wxString m_errorText;
    Cover m_cover;
};
