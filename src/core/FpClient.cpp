/*
 * Builds FpClient objects through one replaceable factory function kept at file scope; Create
 * gives null until SetFactory installs one.
 */
#include "core/FpClient.h"

namespace {

FpClient::Factory s_factory = nullptr;

} // namespace

FpClient::~FpClient() = default;

FpClient::Factory FpClient::SetFactory(Factory factory)
{
    const Factory previous = s_factory;
    s_factory = factory;
    return previous;
}

std::unique_ptr<FpClient> FpClient::Create()
{
    return s_factory ? s_factory() : nullptr;
}
