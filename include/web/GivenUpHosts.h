#pragma once

#include "web/WebFailure.h"
#include "web/WebHost.h"

// The hosts a batch of look-ups gave up on. In a batch, every file asks the
// same services: a host that refused the connection or did not answer in time
// would cost the same wait again for every file. While a Scope lives, such a
// host is asked once; its later requests fail at once with its first failure
// (WebTransfer). Outside a scope nothing is remembered: a look-up the user
// starts again asks again.
class GivenUpHosts {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Whether host was given up in the running scope; failure is then its
    // first failure.
    static bool IsGivenUp(const WebHost& host, WebFailure& failure);
    // Gives host up when a scope runs and failure shows it unreachable.
    static void Note(const WebHost& host, const WebFailure& failure);
};
