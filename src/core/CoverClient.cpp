/*
 * Keeps one swappable factory for cover clients: Create gives null until SetFactory installs one,
 * and SetFactory returns the factory it replaced.
 */
#include "core/CoverClient.h"

namespace {

CoverClient::Factory s_factory = nullptr;

} // namespace

CoverClient::~CoverClient() = default;

CoverClient::Factory CoverClient::SetFactory(Factory factory)
{
    const Factory previous = s_factory;
    s_factory = factory;
    return previous;
}

std::unique_ptr<CoverClient> CoverClient::Create()
{
    return s_factory ? s_factory() : nullptr;
}
