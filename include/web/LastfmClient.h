#pragma once

#include "web/FpMatchClient.h"
#include "web/ToolRunner.h"

#include <wx/string.h>

#include <cstdint>

class wxXmlDocument;

// Identifies a file through the last.fm fingerprint tool of the web settings,
// which talks to its service itself and prints the service's XML answer. The
// match is the first track with a name; its artist and picture address (the
// last http or https one) come with it. There is no release identifier on
// this route.
//
// A file's match is kept in the per-file cache until the next folder load.
// errorText is always empty: the tool reports no reasons.
class LastfmClient : public FpMatchClient {
public:
    // The tool's answer is read up to this many bytes.
    static constexpr std::size_t ToolOutputLimit = 0x200000;

    LastfmClient();
    ~LastfmClient() override;

    bool identify(std::int32_t fnum) override;
    // Sends the terminate signal to a running tool.
    void stop() override;
    const wxString& imageUrl() const { return m_imageUrl; }

    // Takes the match from the tool's answer; false (and every result empty)
    // without one.
    bool parseAnswer(const wxXmlDocument& answer);

private:
    void clear();

    ToolRunner m_process;
    wxString m_imageUrl;
};

// Whether the last.fm fingerprint tool of the settings is there: run without
// arguments, it names itself on its first line. Asked once per process for
// each tool setting.
bool isLastfmClientAvailable();
