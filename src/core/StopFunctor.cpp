/*
 * Gives StopFunctor and the two web client classes out-of-line defaulted destructors.
 */
#include "core/StopFunctor.h"
#include "core/WebReach.h"

StopFunctor::~StopFunctor() = default;

StoppableWebClient::~StoppableWebClient() = default;

BatchWebClient::~BatchWebClient() = default;
