#pragma once

#include "web/HttpClient.h"

#include <memory>

// An HTTP client owned by a web client. Its request may still be inside a wait
// when its owner goes (a Stop that ended the look-up): it is deleted once the
// events of that wait are over.
struct HttpClientDestroyer {
    void operator()(HttpClient* http) const
    {
        if (http)
            http->Destroy();
    }
};
using OwnedHttpClient = std::unique_ptr<HttpClient, HttpClientDestroyer>;
