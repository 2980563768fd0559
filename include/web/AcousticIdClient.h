#pragma once

#include "web/FpMatchClient.h"
#include "web/OwnedHttpClient.h"
#include "web/ToolRunner.h"

#include <wx/string.h>

#include <cstdint>

class RequestSpacing;
class wxXmlDocument;

// Identifies a file of the open folder by its sound: the fingerprint tool of
// the web settings gives the duration and acoustic fingerprint, and the
// AcoustID service of the settings' host names the recording. The match is
// the first track with a title, walked in the answer's order; its title and
// artist and the identifier of the release holding it are the result.
//
// A file's fingerprint and its match are kept in the per-file caches until
// the next folder load, so a file runs the tool and the request at most once.
// Requests of the whole process start at least 340 ms apart, as the service
// asks of its clients.
//
// After a failed identify every result is empty: no identifier of a release
// that did not match is ever handed on.
class AcousticIdClient : public FpMatchClient {
public:
    static constexpr std::size_t ToolOutputLimit = 0x10000;
    static constexpr std::uint32_t SpacingMs = 340;

    AcousticIdClient();
    ~AcousticIdClient() override;

    bool identify(std::int32_t fnum) override;
    // Ends a running look-up: the request's connection is closed and a running
    // fingerprint tool is ended.
    void stop() override;
    const wxString& recordingId() const { return m_recordingId; }
    const wxString& acoustId() const { return m_acoustId; }

    // The request target of the look-up of a fingerprint; every value is
    // percent-encoded.
    static wxString LookupPath(const wxString& key, const wxString& duration, const wxString& fingerprint);
    // The duration and fingerprint from the tool's output lines (a later
    // line replaces an earlier one); false without both.
    static bool ParseToolOutput(const wxArrayString& lines, wxString& duration, wxString& fingerprint);
    // The spacing of the requests of every client of the process.
    static RequestSpacing& Spacing();

    // Takes the match from an answer of the service; false (and every result
    // empty) without one.
    bool parseAnswer(const wxXmlDocument& answer);

private:
    void clear();
    bool getFingerprint(std::int32_t fnum, wxString& duration, wxString& fingerprint);

    OwnedHttpClient m_http;
    wxString m_recordingId;
    wxString m_acoustId;

    ToolRunner m_tool;
    bool m_stopped = false;
};

// The name the cover finder knows the client by.
using AcoustIdClient = AcousticIdClient;
