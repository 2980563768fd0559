#pragma once

#include "core/WebReach.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

// A look-up of one file by its acoustic fingerprint. The web look-ups
// implement it and install a factory; the tag command by fingerprint makes its
// client through it. Between beginBatch and endBatch (BatchWebClient) a
// service that could not be reached is not asked again for the next file.
class FpClient : public BatchWebClient {
public:
    ~FpClient() override;

    // Fingerprints the file and looks it up; true when a match was found.
    virtual bool identify(std::int32_t fnum) = 0;
    // Why the last identify failed; empty when it did not.
    virtual wxString errorText() const = 0;
    // stop (StoppableWebClient): ends a running look-up at once.
    // The match of the last successful identify.
    virtual wxString releaseId() const = 0;
    virtual wxString title() const = 0;
    virtual wxString artist() const = 0;

    using Factory = std::unique_ptr<FpClient> (*)();
    // Installs the factory (null removes it); returns the previous one.
    static Factory SetFactory(Factory factory);
    // A new client; null when no factory is installed.
    static std::unique_ptr<FpClient> Create();
};
