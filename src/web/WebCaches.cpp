/*
 * Applies one operation, save() or write(), to each of the five web caches in a fixed order: cover
 * ids, images, the two search caches, then lyrics.
 */
#include "web/WebCaches.h"

#include "web/CoverIdCache.h"
#include "web/ImageCache.h"
#include "web/LyricsCache.h"
#include "web/SearchCache.h"

void WebCaches::SaveAll()
{
    CoverIdCache::Get().save();
    ImageCache::Get().save();
    SearchCache::Amazon().save();
    SearchCache::Discogs().save();
    LyricsCache::Get().save();
}

void WebCaches::WriteAll()
{
    CoverIdCache::Get().write();
    ImageCache::Get().write();
    SearchCache::Amazon().write();
    SearchCache::Discogs().write();
    LyricsCache::Get().write();
}
