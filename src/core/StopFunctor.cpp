#include "core/StopFunctor.h"

StopFunctor::~StopFunctor() = default;

StoppableWebClient::~StoppableWebClient() = default;
