/*
 * Builds LyricClient objects through one replaceable factory kept at file scope; Create gives null
 * until SetFactory installs one.
 */
#include "core/LyricClient.h"

namespace {

LyricClient::Factory s_factory = nullptr;

} // namespace

LyricClient::~LyricClient() = default;

LyricClient::Factory LyricClient::SetFactory(Factory factory)
{
    const Factory previous = s_factory;
    s_factory = factory;
    return previous;
}

std::unique_ptr<LyricClient> LyricClient::Create()
{
    return s_factory ? s_factory() : nullptr;
}
