#pragma once

#include "core/StopFunctor.h"
#include "core/WebReach.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

// The lyrics look-up of one file, as the lyrics web batch uses it. The web
// look-ups implement it and install a factory.
class LyricClient : public BatchWebClient {
public:
    ~LyricClient() override;

    // The lyrics found for the file; empty when none was found (or the
    // look-up failed or was stopped).
    virtual wxString getLyrics(std::int32_t fnum) = 0;
    // Why the last network request failed; empty when it did not.
    virtual wxString errorText() const = 0;
    // stop (StoppableWebClient): interrupts the running request.

    using Factory = std::unique_ptr<LyricClient> (*)();
    // Installs the factory (null removes it); returns the previous one.
    static Factory SetFactory(Factory factory);
    // A new client; null when no factory is installed.
    static std::unique_ptr<LyricClient> Create();
};
