/*
 * Owns one read response per disc row; resize drops every response and makes empty slots, and get
 * yields null for an empty or out-of-range slot.
 */
#include "web/ui/ReadResponseCache.h"

#include "web/ReadResponse.h"

#include <wx/debug.h>

void ReadResponseCache::clear()
{
    m_cache.clear();
}

void ReadResponseCache::resize(std::size_t n)
{
    clear();
    m_cache.resize(n);
}

void ReadResponseCache::set(std::size_t i, ReadResponse* response)
{
    // The response is owned before the check, so one given with a bad index is deleted.
    std::unique_ptr<ReadResponse> owned(response);
    wxCHECK_RET(i < m_cache.size(), "i < m_cache.size()");
    m_cache[i] = std::move(owned);
}

const ReadResponse* ReadResponseCache::get(std::size_t i) const
{
    return i < m_cache.size() ? m_cache[i].get() : nullptr;
}
