/*
 * Caches artist-and-album searches in named files, with one shared instance each for Amazon and
 * Discogs, keyed by the normalized artist and album joined with a dash. Each entry keeps the text
 * as given plus a result: the found id, or Miss for a search that found nothing.
 */
#include "web/SearchCache.h"

#include "core/Utilities.h"
#include "web/CacheFile.h"

const wxString SearchCacheEntry::Miss = "-";

bool SearchCacheEntry::Read(CacheFile& file, SearchCacheEntry& entry)
{
    // Reads the three fields in the order write puts them, and returns false as soon as one is
    // missing.
    return file.next(entry.artist) && file.next(entry.album) && file.next(entry.result);
}

void SearchCacheEntry::write(std::string& out) const
{
    CacheFile::Put(out, artist);
    CacheFile::Put(out, album);
    CacheFile::Put(out, result);
}

SearchCache& SearchCache::Amazon()
{
    static SearchCache cache("afr.cache");
    return cache;
}

SearchCache& SearchCache::Discogs()
{
    static SearchCache cache("dfr.cache");
    return cache;
}

wxString SearchCache::MakeKey(const wxString& artist, const wxString& albumOrTitle)
{
    const wxString first = NormalizeForMatching(artist);
    const wxString second = NormalizeForMatching(albumOrTitle);
    // An empty key results when either part normalizes to nothing.
    if (first.empty() || second.empty())
        return wxString();
    return first + "-" + second;
}

bool SearchCache::exist(const wxString& artist, const wxString& albumOrTitle) const
{
    return m_records.exist(MakeKey(artist, albumOrTitle));
}

SearchCacheEntry SearchCache::get(const wxString& artist, const wxString& albumOrTitle)
{
    return m_records.get(MakeKey(artist, albumOrTitle));
}

void SearchCache::set(const wxString& artist, const wxString& albumOrTitle, SearchAnswer answer, const wxString& id)
{
    // Failed searches and finds without an id are left out; any other answer that is not Found is
    // stored as Miss.
    if (answer == SearchAnswer::Failed || (answer == SearchAnswer::Found && id.empty()))
        return;
    const wxString result = answer == SearchAnswer::Found ? id : SearchCacheEntry::Miss;
    m_records.set(MakeKey(artist, albumOrTitle), SearchCacheEntry{artist, albumOrTitle, result});
}

void SearchCache::remove(const wxString& artist, const wxString& albumOrTitle)
{
    m_records.remove(MakeKey(artist, albumOrTitle));
}
