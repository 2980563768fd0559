/*
 * Reads and writes a cover-id entry as two successive cache-file fields, the product item id and
 * then the Discogs release, and holds one shared cache.
 */
#include "web/CoverIdCache.h"

#include "web/CacheFile.h"

bool CoverIdEntry::Read(CacheFile& file, CoverIdEntry& entry)
{
    return file.next(entry.productItemId) && file.next(entry.discogsRelease);
}

void CoverIdEntry::write(std::string& out) const
{
    CacheFile::Put(out, productItemId);
    CacheFile::Put(out, discogsRelease);
}

CoverIdCache& CoverIdCache::Get()
{
    static CoverIdCache cache;
    return cache;
}
