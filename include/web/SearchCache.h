#pragma once

#include "web/RecordCache.h"

#include <wx/string.h>

#include <string>

class CacheFile;

// What a web search ended with. Only an answer of the service that found
// nothing is remembered as a miss; a failure (no connection, an unreadable
// answer, Stop) is not remembered at all, so the search is made again.
enum class SearchAnswer { Found, NotFound, Failed };

// Value of the search caches: the artist and album (or title) as the caller
// gave them and the result: the id found, or "-" for a remembered miss.
struct SearchCacheEntry {
    wxString artist;
    wxString album;
    wxString result;

    static bool Read(CacheFile& file, SearchCacheEntry& entry);
    void write(std::string& out) const;
    bool keep() const { return !album.empty() && !result.empty(); }
    bool isMiss() const { return result == Miss; }

    static const wxString Miss;
};

// The search answers of one service, by artist and album (or title): the
// cover-product searches (Amazon(), "afr.cache") and the Discogs searches
// (Discogs(), "dfr.cache"), 2000 entries each.
class SearchCache {
public:
    static SearchCache& Amazon();
    static SearchCache& Discogs();

    // NormalizeForMatching of the artist, "-", the same of the album; empty
    // (no key, nothing cached or matched) when either part normalises to
    // nothing.
    static wxString MakeKey(const wxString& artist, const wxString& albumOrTitle);

    void load() { m_records.load(); }
    void ensureLoaded() { m_records.ensureLoaded(); }
    void save() { m_records.save(); }
    void write() const { m_records.write(); }

    bool exist(const wxString& artist, const wxString& albumOrTitle) const;
    SearchCacheEntry get(const wxString& artist, const wxString& albumOrTitle);
    // Found stores id (nothing when it is empty), NotFound stores "-", Failed
    // stores nothing.
    void set(const wxString& artist, const wxString& albumOrTitle, SearchAnswer answer, const wxString& id = {});
    void remove(const wxString& artist, const wxString& albumOrTitle);

    const RecordCache<SearchCacheEntry>& records() const { return m_records; }

    static constexpr std::size_t Limit = 2000;

    explicit SearchCache(const wxString& fileName) : m_records(fileName, Limit) {}

private:
    RecordCache<SearchCacheEntry> m_records;
};
