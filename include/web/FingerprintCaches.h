#pragma once

#include "core/PerFileCache.h"

#include <cstddef>
#include <cstdint>

// Reading and filling the per-file caches of the fingerprint look-ups. An
// entry counts as present when its key text is not empty; a file number the
// loaded folder does not have (or no folder at all) has no entry and stores
// nothing.
namespace fpcache {

template <class Cache>
bool has(std::int32_t fnum, std::size_t key)
{
    if (!Cache::Exists() || fnum < 0)
        return false;
    const auto& entries = *Cache::Instance();
    return std::size_t(fnum) < entries.size() && !entries[std::size_t(fnum)][key].empty();
}

template <class Cache>
typename Cache::Entry get(std::int32_t fnum)
{
    return (*Cache::Instance())[std::size_t(fnum)];
}

template <class Cache>
void set(std::int32_t fnum, const typename Cache::Entry& entry)
{
    if (!Cache::Exists() || fnum < 0)
        return;
    auto& entries = *Cache::Instance();
    if (std::size_t(fnum) < entries.size())
        entries[std::size_t(fnum)] = entry;
}

// The slots of each entry.
enum AidSlot { AidTitle, AidArtist, AidRelease };
enum FingerprintSlot { FpDuration, FpFingerprint };
enum LastfmSlot { LastfmTitle, LastfmArtist, LastfmImageUrl };

} // namespace fpcache
