/*
 * Keeps one process-wide table, keyed by lower-cased origin, of the failures that marked a host
 * unreachable while at least one Scope was alive. Scopes nest by count: Note records only inside a
 * scope, IsGivenUp reports what was stored, and the last Scope to end clears the table. Every
 * access holds the one mutex.
 */
#include "web/GivenUpHosts.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    int scopes = 0;
    // By origin, whose name is compared without regard to case.
    std::map<wxString, WebFailure> hosts;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

wxString keyOf(const WebHost& host)
{
    return host.origin().Lower();
}

} // namespace

GivenUpHosts::Scope::Scope()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.scopes;
}

GivenUpHosts::Scope::~Scope()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (--r.scopes == 0)
        r.hosts.clear();
}

bool GivenUpHosts::IsGivenUp(const WebHost& host, WebFailure& failure)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.hosts.find(keyOf(host));
    if (it == r.hosts.end())
        return false;
    failure = it->second;
    return true;
}

void GivenUpHosts::Note(const WebHost& host, const WebFailure& failure)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.scopes > 0 && failure.unreachable())
        r.hosts.emplace(keyOf(host), failure);
}
