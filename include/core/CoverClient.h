#pragma once

#include "core/StopFunctor.h"
#include "core/WebReach.h"
#include "tags/Cover.h"

#include <cstdint>
#include <memory>
#include <vector>

// The picture look-up of one file, as the picture web batch uses it. The web
// look-ups implement it and install a factory.
class CoverClient : public BatchWebClient {
public:
    ~CoverClient() override;

    // True when at least one picture was found for the file.
    virtual bool find(std::int32_t fnum) = 0;
    // The pictures of the last successful find.
    virtual std::vector<Cover> covers() const = 0;

    using Factory = std::unique_ptr<CoverClient> (*)();
    // Installs the factory (null removes it); returns the previous one.
    static Factory SetFactory(Factory factory);
    // A new client; null when no factory is installed.
    static std::unique_ptr<CoverClient> Create();
};
